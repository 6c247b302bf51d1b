/*
 * Loads and saves the host's placed widgets as a JSON object whose placements array holds an id,
 * kind, family and optional x and y for each entry. load() reads the file with a size cap and,
 * when the document is not an object with a placements array, parses it again through
 * DamagedJsonFile::readable. It then filters the entries. When anything was repaired, the
 * DamagedFileKeeper moves the original aside before save() rewrites it. save() refuses to write
 * after an unreadable load, asks the keeper for clearance, then replaces the file through
 * QSaveFile.
 */
#include "widgets/host/PlacementStore.h"

#include "platform/ErrorDescription.h"
#include "platform/files/RegularFile.h"
#include "platform/machine/XdgConfigHome.h"
#include "shared/DamagedJsonFile.h"
#include "widgets/kit/WidgetsLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <set>

namespace harborlite {

namespace {

const QString kPlacementsKey = QStringLiteral("placements");
const QString kIdKey = QStringLiteral("id");
const QString kKindKey = QStringLiteral("kind");
const QString kFamilyKey = QStringLiteral("family");
const QString kXKey = QStringLiteral("x");
const QString kYKey = QStringLiteral("y");

// Accepts only finite JSON numbers within ±2^20 (1048576), rounded to the nearest int: 12.6 gives
// 13, while 2e6, NaN or a string give nullopt. The bound keeps the conversion well inside int.
std::optional<int> coordinate(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    constexpr double limit = 1 << 20;
    if (!std::isfinite(number) || std::abs(number) > limit) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(number));
}

// Why a file that is there was not read.
QString unreadableReason(const platform::RegularFile& file)
{
    // Only notAFile and tooLarge have their own wording; every other status falls through to the
    // description of file.error.
    switch (file.status) {
    case platform::RegularFile::Status::notAFile:
        return QStringLiteral("it is not a regular file");
    case platform::RegularFile::Status::tooLarge:
        return QStringLiteral("it is larger than %1 bytes").arg(PlacementStore::kLargestFile);
    case platform::RegularFile::Status::read:
    case platform::RegularFile::Status::missing:
    case platform::RegularFile::Status::unreadable:
        break;
    }
    return platform::errorDescription(file.error);
}

} // namespace

PlacementStore::PlacementStore(QString filePath)
    : filePath_(std::move(filePath))
    , damaged_(filePath_)
{
}

QString PlacementStore::standardFilePath()
{
    return platform::xdgConfigHome().get() + QStringLiteral("/harborlite-widget-host/placements.json");
}

PlacementStore::Loaded PlacementStore::load(const Offers& offers)
{
    Loaded loaded;
    const platform::RegularFile file =
        platform::RegularFile::read(filePath_, kLargestFile, platform::RegularFile::Links::follow);
    // A missing file is the first-run case: existed stays false and writable_ stays true, so the
    // first save creates the file.
    if (file.status == platform::RegularFile::Status::missing) {
        return loaded;
    }
    loaded.existed = true;
    if (file.status != platform::RegularFile::Status::read) {
        // The user's file is worth more than this run's layout: it stays as it is.
        loaded.unreadable = true;
        // From here every save() returns false at once, for the rest of this store's life.
        writable_ = false;
        qCWarning(widgetsLog).noquote() << "The widget placements" << filePath_
                                        << "cannot be read:" << unreadableReason(file)
                                        << "- the host starts with none, keeps what is placed until it quits"
                                        << "and leaves the file as it is.";
        return loaded;
    }
    const QByteArray& bytes = file.bytes;
    QJsonDocument document = QJsonDocument::fromJson(bytes);
    // A non-object, or an object without a placements array, marks the load as repaired and is
    // parsed again from the same bytes by the tolerant reader.
    loaded.repaired = !document.isObject() || !document.object().value(kPlacementsKey).isArray();
    if (loaded.repaired) {
        document = DamagedJsonFile::readable(bytes);
    }
    std::set<QUuid> seen;
    int dropped = 0;
    for (const QJsonValue& value : document.object().value(kPlacementsKey).toArray()) {
        const QJsonObject object = value.toObject();
        const QUuid id = QUuid::fromString(object.value(kIdKey).toString());
        const QString kind = object.value(kKindKey).toString();
        const std::optional<WidgetFamily> family = widgetFamilyFromRawValue(object.value(kFamilyKey).toString());
        // value.toObject() gives an empty object for a non-object, whose null id would already
        // drop it. For a repeated id, the first occurrence is kept. offers decides whether the
        // plug-in can show that kind in that family.
        if (!value.isObject() || id.isNull() || seen.count(id) != 0 || !family || !offers(kind, *family)) {
            ++dropped;
            continue;
        }
        seen.insert(id);
        WidgetPlacement placement{id, kind, *family, std::nullopt};
        const std::optional<int> x = coordinate(object.value(kXKey));
        const std::optional<int> y = coordinate(object.value(kYKey));
        // A position needs both coordinates. An entry with only one, or with a rejected one, keeps
        // its widget without a position but still counts as dropped, so the file is rewritten.
        if (x && y) {
            placement.position = QPoint(*x, *y);
        } else if (object.contains(kXKey) || object.contains(kYKey)) {
            ++dropped;
        }
        loaded.placements.push_back(placement);
    }
    loaded.repaired = loaded.repaired || dropped > 0;
    if (loaded.repaired) {
        // The file as it was stays beside the repaired one; until it can be
        // moved aside nothing is written over it.
        const QString kept = damaged_.keepAside();
        // An empty name means the original could not be moved aside: the repaired list is then not
        // saved, and the file on disk stays as it was.
        if (!kept.isEmpty()) {
            save(loaded.placements);
        }
        qCWarning(widgetsLog).noquote()
            << "The widget placements" << filePath_
            << "were damaged or named widgets the plug-in cannot show:" << loaded.placements.size() << "kept,"
            << dropped << "entries or positions dropped;"
            << (kept.isEmpty()
                    ? QStringLiteral("the file could not be kept aside (%1) and is left as it is until it can be.")
                          .arg(damaged_.failure())
                    : QStringLiteral("the file as it was is kept as ") + kept + QLatin1Char('.'));
    }
    return loaded;
}

bool PlacementStore::save(const std::vector<WidgetPlacement>& placements)
{
    if (!writable_) {
        return false;
    }
    // When mayWrite is false, nothing is written and the damaged original stays in place; a
    // non-empty keptNow is only reported here.
    const DamagedFileKeeper::Clearance clearance = damaged_.beforeWrite();
    if (!clearance.mayWrite) {
        return false;
    }
    if (!clearance.keptNow.isEmpty()) {
        qCWarning(widgetsLog).noquote() << "The damaged widget placements" << filePath_ << "are now kept as"
                                        << clearance.keptNow << "and written anew.";
    }
    QJsonArray list;
    for (const WidgetPlacement& placement : placements) {
        QJsonObject object{
            {kIdKey, placement.id.toString(QUuid::WithoutBraces)},
            {kKindKey, placement.kind},
            {kFamilyKey, rawValue(placement.family)},
        };
        if (placement.position) {
            object.insert(kXKey, placement.position->x());
            object.insert(kYKey, placement.position->y());
        }
        list.append(object);
    }
    // The folder is created on demand, since the first save can come before any configuration
    // folder exists.
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(widgetsLog) << "cannot create the folder for the widget placements" << folder;
        return false;
    }
    // QSaveFile writes to a temporary file that commit() renames over the target, so a failed
    // write or commit leaves the old file intact.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(QJsonObject{{kPlacementsKey, list}}).toJson()) < 0
        || !file.commit()) {
        qCWarning(widgetsLog) << "cannot write the widget placements" << filePath_ << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace harborlite
