/*
 * Keeps the Shredder's targets in one map ordered by an ever-growing place, with hashes from path
 * and from item id back to that place. add creates pending entries and returns the paths to
 * measure. measured turns a pending entry into a listed ScanItem or drops it, and removeAll drops
 * listed ones by id. erase is the one step that unlinks an entry from every index and keeps
 * pending_ in step.
 */
#include "ui/cleaning/ShredderTargets.h"

#include "shared/FileSystem.h"
#include "shared/SaturatingAdd.h"

#include <algorithm>

namespace harborlite {

QString ShredderTargets::normalized(const QString& path)
{
    QString result;
    result.reserve(path.size());
    for (const QChar c : path) {
        // Only a slash that follows another slash is skipped, so "/a//b" becomes "/a/b" before
        // FS::path is applied.
        if (c == QLatin1Char('/') && result.endsWith(QLatin1Char('/'))) {
            continue;
        }
        result.append(c);
    }
    return FS::path(result);
}

QStringList ShredderTargets::add(const QStringList& paths)
{
    QStringList toMeasure;
    for (const QString& given : paths) {
        const QString path = normalized(given);
        // The check runs on the normalized path against placeOfPath_, which this loop fills as it
        // goes. That catches repeats within the same batch as well as earlier ones.
        if (!path.startsWith(QLatin1Char('/')) || placeOfPath_.contains(path)) {
            continue;
        }
        // Places only grow, so each later add sorts after every earlier one in entries_, whatever
        // order measurements arrive in.
        const quint64 place = nextPlace_++;
        entries_.emplace(place, Entry{path, std::nullopt});
        placeOfPath_.insert(path, place);
        ++pending_;
        toMeasure << path;
    }
    return toMeasure;
}

std::optional<ShredderTargets::Listed> ShredderTargets::measured(const QString& path,
                                                                 const std::optional<Measurement>& measurement)
{
    const auto known = placeOfPath_.constFind(path);
    if (known == placeOfPath_.constEnd()) {
        return std::nullopt;
    }
    const auto entry = entries_.find(*known);
    // An entry that already holds an item was measured before, so a second measurement for it
    // changes nothing.
    if (entry == entries_.end() || entry->second.item) {
        return std::nullopt;
    }
    // No measurement means the location is gone. erase drops the entry and lowers pending_.
    if (!measurement) {
        erase(entry);
        return std::nullopt;
    }
    ScanItem item;
    item.url = path;
    item.displayName = FS::lastPathComponent(path);
    item.origin = FS::abbreviatingHome(FS::parentPath(path));
    item.size = measurement->size;
    item.modified = measurement->modified;
    item.requiresReview = false;
    item.isSelected = true;
    item.planned = measurement->planned;
    entry->second.item = item;
    // The id index is filled only here, so remove and removeAll reach listed entries only. Pending
    // entries leave only through a missing measurement.
    placeOfId_.insert(item.id, entry->first);
    if (measurement->copiesMayRemain) {
        keepingCopies_.insert(item.id);
    }
    --pending_;
    // The total grows one item at a time here; saturatingAdd holds it at the maximum instead of
    // wrapping.
    total_ = saturatingAdd(total_, item.size);
    return Listed{std::move(item), entry->first};
}

QList<ScanItem> ShredderTargets::listed() const
{
    QList<ScanItem> items;
    // listedCount is the number of known paths minus the pending ones.
    items.reserve(listedCount());
    for (const auto& [place, entry] : entries_) {
        if (entry.item) {
            items.append(*entry.item);
        }
    }
    return items;
}

qsizetype ShredderTargets::keepingCopies(const QList<ScanItem>& targets) const
{
    return std::count_if(targets.begin(), targets.end(),
                         [this](const ScanItem& target) { return keepingCopies_.contains(target.id); });
}

void ShredderTargets::remove(const QUuid& id)
{
    removeAll({id});
}

void ShredderTargets::removeAll(const QSet<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        const auto known = placeOfId_.constFind(id);
        if (known != placeOfId_.constEnd()) {
            // Ids that aren't listed are skipped, so ids already removed by hand cost nothing.
            erase(entries_.find(*known));
        }
    }
    // The total is summed again over what remains instead of subtracting each size, because a sum
    // that hit the maximum cannot be undone by subtraction.
    addUpTotal();
}

void ShredderTargets::erase(std::map<quint64, Entry>::iterator entry)
{
    placeOfPath_.remove(entry->second.path);
    if (entry->second.item) {
        placeOfId_.remove(entry->second.item->id);
        keepingCopies_.remove(entry->second.item->id);
    } else {
        // An entry without an item is still pending, so removing it lowers the pending count.
        --pending_;
    }
    entries_.erase(entry);
}

void ShredderTargets::addUpTotal()
{
    total_ = 0;
    for (const auto& [place, entry] : entries_) {
        if (entry.item) {
            total_ = saturatingAdd(total_, entry.item->size);
        }
    }
}

} // namespace harborlite
