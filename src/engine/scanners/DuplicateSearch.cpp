#include "engine/scanners/DuplicateSearch.h"

#include "engine/scanners/ContentWalk.h"
#include "engine/scanners/FolderReads.h"
#include "platform/PathText.h"
#include "shared/FileSystem.h"
#include "shared/FolderTree.h"
#include "shared/IoThreads.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace harborlite {

namespace {

using Node = FS::FolderTree::Node;
using Verdict = DuplicateCandidate::Verdict;

// The most files hashed in full at once.
constexpr int kFullHashThreads = 4;

bool isPruned(std::string_view name)
{
    return std::any_of(DuplicateSearch::prunedNames.begin(), DuplicateSearch::prunedNames.end(),
                       [name](std::string_view pruned) { return name == pruned; });
}

double held(double fraction)
{
    return std::clamp(fraction, 0.0, 1.0);
}

// Runs work(begin, end) on the I/O threads for the indices below `count`,
// `chunk` of them per call.
template <typename Work>
void inChunks(std::size_t count, std::size_t chunk, Work work)
{
    IoThreads::forEach((count + chunk - 1) / chunk,
                       [&](std::size_t k) { work(k * chunk, std::min(count, (k + 1) * chunk)); });
}

// The members of each group regrouped by `key` (a digest, when the file has
// one), each new group keeping its members' order; groups of one are dropped.
template <typename KeyOf>
std::vector<std::vector<DuplicateCandidate*>> regroup(const std::vector<std::vector<DuplicateCandidate*>>& groups,
                                                      KeyOf keyOf)
{
    std::vector<std::vector<DuplicateCandidate*>> result;
    for (const std::vector<DuplicateCandidate*>& group : groups) {
        std::vector<DuplicateCandidate*> keyed;
        for (DuplicateCandidate* file : group) {
            if (keyOf(*file)) {
                keyed.push_back(file);
            }
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const DuplicateCandidate* a, const DuplicateCandidate* b) {
            return *keyOf(*a) < *keyOf(*b);
        });
        for (std::size_t begin = 0; begin < keyed.size();) {
            std::size_t end = begin + 1;
            while (end < keyed.size() && *keyOf(*keyed[end]) == *keyOf(*keyed[begin])) {
                ++end;
            }
            if (end - begin >= 2) {
                result.emplace_back(keyed.begin() + qsizetype(begin), keyed.begin() + qsizetype(end));
            }
            begin = end;
        }
    }
    return result;
}

// The file's own status (a link is not followed), by its path in one call
// when that fits PATH_MAX; only a deeper one is looked at through `chain`,
// whose folders each take a descriptor from the table all the search's
// threads share.
bool lookAt(const IndexedFile& entry, FolderChain& chain, struct stat& st)
{
    const std::string path = FS::FolderTree::path(*entry.folder, entry.nameView());
    if (path.size() < PATH_MAX) {
        return ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    const int folder = chain.open(FS::FolderTree::path(*entry.folder));
    return folder >= 0 && ::fstatat(folder, entry.name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

DuplicateSearch::DuplicateSearch(qint64 minimumSize, const ProgressCallback& progress,
                                 const CancelPredicate& isCancelled)
    : minimumSize_(minimumSize)
    , progress_(progress)
    , cancelled_(isCancelled)
    , context_(SafetyGuard::context())
{
}

std::vector<DuplicateSearch::CopySet> DuplicateSearch::run(const QStringList& roots)
{
    index(roots);
    std::vector<Group> bySize = sizeBuckets(distinctFiles());
    judgeBuckets(bySize);
    std::vector<CopySet> sets = checkedSets(compareContents(compareSignatures(std::move(bySize))));
    release();
    return sets;
}

// Pass 1: every file of at least the minimum size, found by the parallel
// walk. Each root is walked once: one lying inside an earlier root is
// that root's already, and an earlier root lying inside a later one is
// set aside by the later one's walk.
void DuplicateSearch::index(const QStringList& roots)
{
    walker_.emplace([this] { return cancelled_(); });
    for (const QString& named : roots) {
        Root root{named, {}, false};
        if (char* real = ::realpath(platform::pathBytes(named).constData(), nullptr)) {
            root.real = real;
            std::free(real);
        }
        struct stat st { };
        const QString realText = platform::pathText(root.real);
        root.walked = !root.real.isEmpty() && ::stat(root.real.constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && std::none_of(roots_.begin(), roots_.end(), [&](const Root& earlier) {
                   return earlier.walked && FS::isBelow(realText, platform::pathText(earlier.real));
               });
        if (root.walked) {
            walker_->setAside(st.st_dev, st.st_ino);
        }
        roots_.push_back(std::move(root));
    }

    // Each walk thread keeps its own files, in blocks that never move.
    found_.resize(FS::TreeWalker::kMaxThreads);
    names_.resize(FS::TreeWalker::kMaxThreads);
    FS::TreeWalker::Indexing indexing;
    indexing.skipHidden = true;
    indexing.entersFolder = [](std::string_view name) { return !isPruned(name) && !ContentWalk::isPackage(name); };
    indexing.file = [this](int worker, const Node& folder, std::string_view name, const struct stat& st) {
        if (st.st_size >= minimumSize_) {
            found_[std::size_t(worker)].push_back(IndexedFile{&folder, names_[std::size_t(worker)].add(name),
                                                              qint64(st.st_size), st.st_dev, st.st_ino,
                                                              IndexedFile::nanoseconds(st.st_mtim)});
        }
    };
    const qsizetype rootCount = qsizetype(roots_.size());
    for (qsizetype i = 0; i < rootCount; ++i) {
        if (cancelled_()) {
            break;
        }
        const Root& root = roots_[std::size_t(i)];
        CategoryScanner::report(progress_,
                                {held(0.35 * double(i) / double(std::max<qsizetype>(rootCount, 1))),
                                 QCoreApplication::translate("DuplicatesScanner", "Indexing %1\u2026")
                                     .arg(FS::lastPathComponent(root.named)),
                                 0});
        if (root.walked && !walker_->index(root.real, std::size_t(i), indexing) && cancelled_()) {
            break;
        }
    }
}

// The files indexed, smallest first. Further names of one file (hard
// links, or a folder a mount shows again) are that file, not copies of
// it: its first name in walk order stands for it.
std::vector<IndexedFile*> DuplicateSearch::distinctFiles()
{
    std::vector<IndexedFile*> entries;
    {
        std::size_t count = 0;
        for (const std::deque<IndexedFile>& list : found_) {
            count += list.size();
        }
        entries.reserve(count);
    }
    for (std::deque<IndexedFile>& list : found_) {
        for (IndexedFile& entry : list) {
            entries.push_back(&entry);
        }
    }
    std::sort(entries.begin(), entries.end(), [](const IndexedFile* a, const IndexedFile* b) {
        return std::tie(a->device, a->inode) < std::tie(b->device, b->inode);
    });
    for (std::size_t begin = 0; begin < entries.size();) {
        std::size_t end = begin + 1;
        while (end < entries.size() && entries[end]->device == entries[begin]->device
               && entries[end]->inode == entries[begin]->inode) {
            ++end;
        }
        if (end - begin > 1) {
            IndexedFile* first =
                *std::min_element(entries.begin() + qsizetype(begin), entries.begin() + qsizetype(end),
                                  [](const IndexedFile* a, const IndexedFile* b) { return a->before(*b); });
            for (std::size_t k = begin; k < end; ++k) {
                if (entries[k] != first) {
                    entries[k]->folder = nullptr;
                }
            }
        }
        begin = end;
    }
    std::erase_if(entries, [](const IndexedFile* entry) { return entry->folder == nullptr; });
    std::sort(entries.begin(), entries.end(),
              [](const IndexedFile* a, const IndexedFile* b) { return a->size < b->size; });
    return entries;
}

// The size buckets: files that share their size with another, made the
// search's candidates.
std::vector<DuplicateSearch::Group> DuplicateSearch::sizeBuckets(std::vector<IndexedFile*> entries)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t bucketed = 0;
    for (std::size_t begin = 0; begin < entries.size();) {
        std::size_t end = begin + 1;
        while (end < entries.size() && entries[end]->size == entries[begin]->size) {
            ++end;
        }
        if (end - begin >= 2) {
            runs.emplace_back(begin, end);
            bucketed += end - begin;
        }
        begin = end;
    }
    candidates_.reserve(bucketed);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    ranges.reserve(runs.size());
    for (const auto& [begin, end] : runs) {
        ranges.emplace_back(candidates_.size(), candidates_.size() + (end - begin));
        for (std::size_t k = begin; k < end; ++k) {
            candidates_.push_back({entries[k]});
        }
    }
    runs = {};
    entries = {};
    std::vector<Group> bySize;
    bySize.reserve(ranges.size());
    for (const auto& [begin, end] : ranges) {
        Group bucket;
        for (std::size_t k = begin; k < end; ++k) {
            bucket.push_back(&candidates_[k]);
        }
        bySize.push_back(std::move(bucket));
    }
    return bySize;
}

// Progress `done` steps of `count` into a pass that fills 0.3 of the bar
// from `start`.
void DuplicateSearch::reportStep(double start, size_t done, size_t count, const QString& text) const
{
    const double fraction = start + 0.3 * double(done) / double(std::max<size_t>(count, 1));
    CategoryScanner::report(progress_, {held(fraction), text, 0});
}

// Each file judged where the walk found it, a path without links.
void DuplicateSearch::judge(DuplicateCandidate& file) const
{
    const std::string path = FS::FolderTree::path(*file.entry->folder, file.entry->nameView());
    file.verdict = SafetyGuard::verdictOfRealPath(platform::pathText(path), true, context_).allowed ? Verdict::allowed
                                                                                                    : Verdict::refused;
}

// A refused file can neither keep a bucket alive nor be kept or reported.
// A bucket asks the guard only until two of its files are allowed; the
// others are asked once their signature matches another's.
void DuplicateSearch::judgeBuckets(std::vector<Group>& bySize)
{
    if (!cancelled_()) {
        IoThreads::forEach(bySize.size(), [&](std::size_t k) {
            int allowed = 0;
            for (DuplicateCandidate* file : bySize[k]) {
                if (allowed == 2 || cancelled_()) {
                    break;
                }
                judge(*file);
                allowed += file->verdict == Verdict::allowed ? 1 : 0;
            }
        });
    }
    for (Group& bucket : bySize) {
        std::erase_if(bucket, [](const DuplicateCandidate* file) { return file->verdict == Verdict::refused; });
    }
    std::erase_if(bySize, [](const Group& bucket) {
        return std::count_if(bucket.begin(), bucket.end(),
                             [](const DuplicateCandidate* file) { return file->verdict == Verdict::allowed; })
            < 2;
    });
}

// Pass 2: signatures of every file left in a bucket, then the comparison.
// The files whose signature matches another's are judged now; the groups
// left share size and signature, every member allowed.
std::vector<DuplicateSearch::Group> DuplicateSearch::compareSignatures(std::vector<Group> bySize)
{
    if (!cancelled_()) {
        Group toSign;
        for (const Group& bucket : bySize) {
            toSign.insert(toSign.end(), bucket.begin(), bucket.end());
        }
        const auto signatureBytes = [](const DuplicateCandidate& file) {
            constexpr qint64 block = DuplicatesScanner::signatureBlock;
            const qint64 size = file.entry->size;
            return std::min(size, block) + (size > 2 * block ? block : 0);
        };
        const auto sign = [this](int folder, DuplicateCandidate& file, ReadBuffer& scratch) {
            if (!cancelled_()) {
                const std::optional<FileDigests::Digest> signature =
                    FileDigests::signature(folder, *file.entry, scratch);
                file.signed_ = signature.has_value();
                file.digest = signature.value_or(FileDigests::Digest{});
            }
        };
        FolderReads::forEach(toSign, IoThreads::budget(), signatureBytes, sign);
    }
    const size_t sizeMatches = bySize.size();
    size_t compared = 0;
    for (; compared < sizeMatches; ++compared) {
        if (cancelled_()) {
            break;
        }
        reportStep(0.35, compared, sizeMatches,
                   QCoreApplication::translate("DuplicatesScanner", "Comparing %1 size matches\u2026")
                       .arg(QString::number(sizeMatches - compared)));
    }
    bySize.resize(compared);
    std::vector<Group> bySignature = regroup(bySize, [](const DuplicateCandidate& file) {
        return file.signed_ ? std::optional(file.digest) : std::nullopt;
    });
    bySize = {};
    if (!cancelled_()) {
        Group unasked;
        for (const Group& group : bySignature) {
            std::copy_if(group.begin(), group.end(), std::back_inserter(unasked),
                         [](const DuplicateCandidate* file) { return file->verdict == Verdict::unasked; });
        }
        inChunks(unasked.size(), 32, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                judge(*unasked[i]);
            }
        });
        for (Group& group : bySignature) {
            std::erase_if(group, [](const DuplicateCandidate* file) { return file->verdict != Verdict::allowed; });
        }
        std::erase_if(bySignature, [](const Group& group) { return group.size() < 2; });
    }
    return bySignature;
}

// Pass 3: full hashes of the files that share size and signature, then
// the groups that share their content. A file no larger than one
// signature block was hashed whole by its signature.
std::vector<DuplicateSearch::Group> DuplicateSearch::compareContents(std::vector<Group> bySignature)
{
    Group toHash;
    const size_t count = bySignature.size();
    for (size_t i = 0; i < count; ++i) {
        if (cancelled_()) {
            break;
        }
        reportStep(0.65, i, count,
                   QCoreApplication::translate("DuplicatesScanner", "Verifying %1 possible duplicates\u2026")
                       .arg(QString::number(count - i)));
        for (DuplicateCandidate* file : bySignature[i]) {
            if (cancelled_()) {
                break;
            }
            if (file->entry->size <= DuplicatesScanner::signatureBlock) {
                file->hashed = true;
            } else {
                toHash.push_back(file);
            }
        }
    }
    // Each full hash holds up to a block of memory while it reads: a few
    // at once keep the scan's peak down, and spare a spinning disk.
    const auto hash = [this](int folder, DuplicateCandidate& file, ReadBuffer& scratch) {
        const std::optional<FileDigests::Digest> content =
            FileDigests::contentHash(folder, *file.entry, scratch, cancelled_);
        file.hashed = content.has_value();
        file.digest = content.value_or(FileDigests::Digest{});
    };
    FolderReads::forEach(
        toHash, kFullHashThreads, [](const DuplicateCandidate& file) { return file.entry->size; }, hash);
    return regroup(bySignature, [](const DuplicateCandidate& file) {
        return file.hashed ? std::optional(file.digest) : std::nullopt;
    });
}

// The members of one group still as indexed, dated, the oldest first
// (equal dates keep the order found) and kept; none when fewer than two
// are left. A file gone or changed meanwhile leaves its set: keeping a
// copy that is no longer there would have the others removed with
// nothing kept. A member deeper than PATH_MAX is looked at in its folder,
// reached through `chain` as when it was read.
std::optional<DuplicateSearch::CopySet> DuplicateSearch::checkedSet(Group members, FolderChain& chain) const
{
    // The order a walk in name order would have met them.
    std::sort(members.begin(), members.end(),
              [](const DuplicateCandidate* a, const DuplicateCandidate* b) { return a->entry->before(*b->entry); });
    CopySet set;
    std::vector<std::pair<const IndexedFile*, qint64>> blocks;
    for (const DuplicateCandidate* file : members) {
        const IndexedFile& entry = *file->entry;
        // Still the file indexed, as it was then: one replaced or changed
        // since (before, while or after it was read) is no copy.
        struct stat st { };
        if (!lookAt(entry, chain, st) || !S_ISREG(st.st_mode) || st.st_dev != entry.device || st.st_ino != entry.inode
            || st.st_size != entry.size || IndexedFile::nanoseconds(st.st_mtim) != entry.modifiedNs) {
            continue;
        }
        const Root& root = roots_[entry.folder->root];
        QString path = FS::join(FS::path(root.named),
                                platform::pathText(FS::FolderTree::relativePath(*entry.folder, entry.nameView())));
        set.members.push_back({std::move(path),
                               qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                               {platform::identityOf(st), entry.size, entry.modifiedNs}});
        blocks.emplace_back(&entry, qint64(st.st_blocks) * 512);
    }
    if (set.members.size() < 2) {
        return std::nullopt;
    }
    std::vector<std::size_t> order(set.members.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return set.members[a].modified < set.members[b].modified; });
    std::vector<CopySet::Member> dated;
    for (const std::size_t i : order) {
        dated.push_back(std::move(set.members[i]));
    }
    set.members = std::move(dated);
    set.kept = blocks[order.front()].first;
    set.size = blocks[order.front()].second;
    set.sum = set.size * qint64(set.members.size() - 1);
    return set;
}

// Every group checked on the I/O threads; largest first, equal sums in
// the order their kept copies were found.
std::vector<DuplicateSearch::CopySet> DuplicateSearch::checkedSets(const std::vector<Group>& byContent) const
{
    std::vector<std::optional<CopySet>> checked(byContent.size());
    inChunks(byContent.size(), 64, [&](std::size_t begin, std::size_t end) {
        FolderChain chain;
        for (std::size_t i = begin; i < end; ++i) {
            checked[i] = checkedSet(byContent[i], chain);
        }
    });
    std::vector<CopySet> sets;
    for (std::optional<CopySet>& set : checked) {
        if (set) {
            sets.push_back(std::move(*set));
        }
    }
    checked = {};
    std::sort(sets.begin(), sets.end(), [](const CopySet& a, const CopySet& b) {
        if (a.sum != b.sum) {
            return a.sum > b.sum;
        }
        return a.kept->before(*b.kept);
    });
    return sets;
}

// What the search held goes before the result is built. The walk's
// threads held it in memory pools of their own, which the result, built
// on the scan's thread, would not reuse: give it back instead, on an I/O
// thread when one is free, since handing back many pages takes a busy
// machine tens of milliseconds the result need not wait for.
void DuplicateSearch::release()
{
    candidates_ = {};
    found_ = {};
    std::vector<NameStore>().swap(names_);
    walker_.reset();
    if (!IoThreads::tryStart([] { ::malloc_trim(0); })) {
        ::malloc_trim(0);
    }
}

} // namespace harborlite
