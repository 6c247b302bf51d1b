/*
 * Builds a disk map of a folder with one parallel tree walk, and lists a single folder level for
 * later expansion. The walker passes the root's listing and each finished top-level entry to
 * Reports, which serializes them, sends progress in listing order and latches cancellation; the
 * walker's stop test asks Reports. After the walk, buildTree keeps only the top-level entries
 * Reports counted, and nodeFor turns each one into a subtree whose small children are folded into
 * a single node.
 */
#include "engine/scanners/RuvozEzazScanner.h"

#include "engine/models/SizeOrder.h"
#include "platform/PathText.h"
#include "shared/FileSystem.h"
#include "shared/SaturatingAdd.h"
#include "shared/TreeWalker.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>

namespace harborlite {

namespace {

using Entry = FS::TreeWalker::Entry;

// Tells `progress` about the root's entries in listing order, each once the
// ones before it are measured, and decides which entries the map keeps: those
// told about before a cancellation, as a build one entry at a time would.
class Reports {
public:
    Reports(const RuvozEzazScanner::Progress& progress, const RuvozEzazScanner::CancelPredicate& isCancelled)
        : progress_(progress)
        , isCancelled_(isCancelled)
    {
    }

    // True once latched, or as soon as the caller's test answers true. This is the walker's own
    // cancellation test.
    bool stopped() const { return stopped_.load(std::memory_order_relaxed) || (isCancelled_ && isCancelled_()); }

    // Records a name and a done flag for each root entry, then announces entry 0, which has no
    // predecessor to wait for.
    void listed(const Entry& root)
    {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : root.children) {
            names_.append(platform::pathText(entry.name));
        }
        done_.assign(root.children.size(), false);
        advance();
    }

    void finished(std::size_t index)
    {
        std::lock_guard lock(mutex_);
        done_[index] = true;
        advance();
    }

    std::size_t kept() const
    {
        std::lock_guard lock(mutex_);
        return kept_;
    }

private:
    void advance()
    {
        const std::size_t count = done_.size();
        // Entry k is announced once entry k−1 is done. With four entries and 0 and 1 done: 0 at 0,
        // 1 at 0.25, 2 at 0.5, and kept_ ends at 3.
        while (!stopped_ && kept_ < count && (kept_ == 0 || done_[kept_ - 1])) {
            if (stopped()) {
                stopped_ = true;
                return;
            }
            if (progress_) {
                progress_(double(kept_) / double(count), names_[qsizetype(kept_)]);
            }
            // A cancellation seen during the callback leaves kept_ unchanged, so the entry just
            // announced is not kept.
            if (stopped()) {
                stopped_ = true;
                return;
            }
            ++kept_;
        }
    }

    // Held by reference; buildTree keeps Reports on its stack, so it cannot outlive the callbacks.
    const RuvozEzazScanner::Progress& progress_;
    const RuvozEzazScanner::CancelPredicate& isCancelled_;
    mutable std::mutex mutex_;
    std::atomic<bool> stopped_{false};
    QStringList names_;
    std::vector<bool> done_;
    std::size_t kept_ = 0;
};

// A node for a walked entry whose children are folded below `minimumSize`.
// An entry's bytes are its node's size: a listed folder's are its children's
// and its folded files'. Only the nodes kept are made.
DiskNode nodeFor(Entry&& entry, const QString& url, qint64 minimumSize)
{
    DiskNode node{QUuid::createUuid(), url, FS::lastPathComponent(url), entry.bytes, entry.isDirectory, {}};
    if (!entry.isListed) {
        return node;
    }
    // Starts from the walker's own folded small files. With a 10 MB minimum, children of 30, 4 and
    // 3 MB plus 2 MB already folded give a 30 MB child and a 9 MB Smaller items node.
    qint64 folded = entry.folded;
    for (Entry& child : entry.children) {
        if (child.bytes <= 0) {
            continue;
        }
        if (child.bytes < minimumSize) {
            folded = saturatingAdd(folded, child.bytes);
            continue;
        }
        const QString childUrl = FS::join(url, platform::pathText(child.name));
        node.children.push_back(nodeFor(std::move(child), childUrl, minimumSize));
    }
    // With no child kept the folder counts whole, which is what the folded
    // sum already is.
    if (folded > 0 && !node.children.empty()) {
        // Reuses the folder's url and is marked as a directory.
        node.children.push_back({QUuid::createUuid(),
                                 url,
                                 QCoreApplication::translate("RuvozEzazScanner", "Smaller items"),
                                 folded,
                                 true,
                                 {}});
    }
    sortBySize(node.children);
    return node;
}

} // namespace

DiskNode RuvozEzazScanner::buildTree(const QString& at, const Progress& progress,
                                     const CancelPredicate& isCancelled) const
{
    const QString root = FS::path(at);
    DiskNode result{QUuid::createUuid(), root, FS::lastPathComponent(root), 0, true, {}};
    // A root with no last component, such as "/", gets a fixed display name.
    if (result.name.isEmpty()) {
        result.name = QStringLiteral("Macintosh HD");
    }
    Reports reports(progress, isCancelled);
    FS::TreeWalker walker([&reports] { return reports.stopped(); });
    FS::TreeWalker::Levels levels;
    // At least one level, so the root always has its entries listed.
    levels.depth = std::max(maxDepth_, 1);
    levels.smallFile = minimumSize_;
    levels.listed = [&reports](const Entry& listed) { reports.listed(listed); };
    levels.finished = [&reports](std::size_t index) { reports.finished(index); };
    Entry tree = walker.levels(platform::pathBytes(root), levels);

    // Keeps the index within the returned listing if the kept count exceeds it.
    const std::size_t kept = std::min(reports.kept(), tree.children.size());
    for (std::size_t i = 0; i < kept; ++i) {
        Entry& entry = tree.children[i];
        // Every entry of the root stays, however small.
        if (entry.bytes > 0) {
            const QString url = FS::join(root, platform::pathText(entry.name));
            result.size = saturatingAdd(result.size, entry.bytes);
            result.children.push_back(nodeFor(std::move(entry), url, minimumSize_));
        }
    }
    sortBySize(result.children);
    if (progress) {
        progress(1.0, FS::lastPathComponent(root));
    }
    return result;
}

// Walks one level only, without small-file folding, and builds childless nodes for the entries of
// positive size.
std::vector<DiskNode> RuvozEzazScanner::expansion(const QString& folder, const CancelPredicate& isCancelled) const
{
    const QString root = FS::path(folder);
    FS::TreeWalker walker(isCancelled);
    FS::TreeWalker::Levels levels;
    levels.depth = 1;
    Entry tree = walker.levels(platform::pathBytes(root), levels);
    std::vector<DiskNode> nodes;
    nodes.reserve(tree.children.size());
    for (Entry& entry : tree.children) {
        if (entry.bytes > 0) {
            const QString url = FS::join(root, platform::pathText(entry.name));
            nodes.push_back({QUuid::createUuid(), url, FS::lastPathComponent(url), entry.bytes, entry.isDirectory, {}});
        }
    }
    sortBySize(nodes);
    return nodes;
}

} // namespace harborlite
