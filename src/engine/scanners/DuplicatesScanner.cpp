/*
 * Runs one DuplicateSearch over the search roots and turns each set of identical files it returns
 * into an opt-in group listing the extra copies, in the order the search gave the sets. The sets'
 * sums are added up and reported with the final progress step, whose text tells whether any
 * duplicates were found.
 */
#include "engine/scanners/DuplicatesScanner.h"

#include "engine/scanners/ContentWalk.h"
#include "engine/scanners/DuplicateSearch.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"

#include <QCoreApplication>

#include <string_view>
#include <vector>

namespace harborlite {

namespace {

// The opt-in group listing a set's copies, all but the kept one.
ScanGroup groupOf(const DuplicateSearch::CopySet& set)
{
    // Members hold the kept copy first, so it names the group and every item's detail, and the
    // loop below starts at index 1.
    const QString& kept = set.members.front().path;
    const QString keptText = FS::abbreviatingHome(kept);
    const QString detail = QCoreApplication::translate("DuplicatesScanner", "Copy of %1").arg(keptText);
    ScanGroup group;
    group.title = FS::lastPathComponent(kept);
    group.symbol = QStringLiteral("doc.on.doc");
    group.isOptIn = true;
    group.isExpanded = false;
    for (std::size_t i = 1; i < set.members.size(); ++i) {
        const DuplicateSearch::CopySet::Member& copy = set.members[i];
        ScanItem item;
        item.url = copy.path;
        item.displayName = FS::lastPathComponent(copy.path);
        item.origin = FS::abbreviatingHome(FS::parentPath(copy.path));
        // Every copy is as large as the set, so each item carries set.size.
        item.size = set.size;
        item.modified = QDateTime::fromMSecsSinceEpoch(copy.modified, Qt::UTC);
        item.requiresReview = true;
        item.detail = detail;
        item.isSelected = false;
        // The copy is removed only while it still holds what was compared.
        item.planned.seen = copy.seen;
        group.items.append(std::move(item));
    }
    // For a set of three members two items were added, giving "2 extra copies"; the singular text
    // is chosen only for exactly one.
    const qsizetype copies = group.items.size();
    group.subtitle =
        (copies == 1 ? QCoreApplication::translate("DuplicatesScanner", "%1 extra copy \u00b7 keeping %2")
                     : QCoreApplication::translate("DuplicatesScanner", "%1 extra copies \u00b7 keeping %2"))
            .arg(QString::number(copies), keptText);
    return group;
}

} // namespace

DuplicatesScanner::DuplicatesScanner(qint64 minimumSize, std::optional<QStringList> roots)
    : minimumSize_(minimumSize)
    , roots_(std::move(roots))
{
}

const QSet<QString>& DuplicatesScanner::prunedDirectories()
{
    // Built once on the first call, as a function-local static whose initialisation C++ makes
    // thread-safe; the names are plain ASCII, so reading them as Latin-1 keeps them unchanged.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const std::string_view name : DuplicateSearch::prunedNames) {
            set.insert(QString::fromLatin1(name.data(), qsizetype(name.size())));
        }
        return set;
    }();
    return names;
}

QStringList DuplicatesScanner::searchRoots() const
{
    return ContentWalk::existingRoots(roots_, ContentWalk::contentFolders());
}

CategoryResult DuplicatesScanner::scan(const ProgressCallback& progress, const CancelPredicate& isCancelled) const
{
    // The search keeps a reference to progress, so it must not outlive this call; here it ends
    // with the scope.
    DuplicateSearch search(minimumSize_, progress, isCancelled);
    const std::vector<DuplicateSearch::CopySet> sets = search.run(searchRoots());

    CategoryResult result;
    result.category = category();
    qint64 total = 0;
    for (const DuplicateSearch::CopySet& set : sets) {
        result.groups.append(groupOf(set));
        total += set.sum;
    }
    report(progress,
           {1.0,
            result.groups.isEmpty() ? QCoreApplication::translate("DuplicatesScanner", "No duplicates found")
                                    : QCoreApplication::translate("DuplicatesScanner", "Duplicate scan complete"),
            total});
    result.scannedAt = platform::now();
    return result;
}

} // namespace harborlite
