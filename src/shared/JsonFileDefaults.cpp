#include "shared/JsonFileDefaults.h"

#include "platform/ErrorDescription.h"
#include "platform/files/RegularFile.h"
#include "shared/DamagedJsonFile.h"
#include "shared/SharedLog.h"
#include "shared/ThreadHandOff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace harborlite {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("JsonFileDefaults", text);
}

QByteArray fileBytes(const QJsonObject& values)
{
    return QJsonDocument(values).toJson(QJsonDocument::Indented);
}

// Why a file that is there could not be read.
QString unreadableReason(const platform::RegularFile& file)
{
    if (file.status == platform::RegularFile::Status::notAFile) {
        return tr("It is not a regular file");
    }
    return platform::errorDescription(file.error);
}

} // namespace

// Writes the newest file on a thread of its own, started with the first write.
// A change is taken up at once; the ones that arrive while it is being written
// wait for it, and only the newest of them is written next, until nothing is
// left. Nothing waits for more changes to come: a change made just before the
// application ends is already on its way to the disk. The thread is handed the
// file's bytes, its own, never an object the store goes on changing.
class JsonFileDefaults::Writer {
public:
    Writer(JsonFileDefaults& store, Settings settings)
        : store_(store)
        , settings_(std::move(settings))
        , alive_(std::make_shared<bool>(true))
    {
    }

    // Writes what is pending first.
    ~Writer()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void write(QByteArray bytes)
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(bytes);
        if (!thread_.joinable()) {
            thread_ = std::thread([this, path = store_.filePath(), alive = std::weak_ptr<bool>(alive_)] {
                writeWhileAsked(path, alive);
            });
        }
        changed_.notify_all();
    }

    void flush()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pending_ && !writing_; });
    }

private:
    void writeWhileAsked(const QString& path, const std::weak_ptr<bool>& alive)
    {
        // A failure is said once, until a write succeeds again.
        bool failing = false;
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return pending_ || stopping_; });
            if (!pending_) {
                return;
            }
            const QByteArray bytes = *std::exchange(pending_, std::nullopt);
            writing_ = true;
            lock.unlock();
            const std::optional<QString> error = settings_.writeFile(path, bytes);
            if (error && !failing) {
                qCWarning(sharedLog).noquote() << "The settings could not be written to" << path << ":" << *error
                                               << "- changes last until the application quits.";
                report(alive,
                       {tr("Settings could not be saved"),
                        *error + QLatin1String(". ") + tr("Changes last until Harborlite quits.")});
            }
            failing = error.has_value();
            lock.lock();
            writing_ = false;
            changed_.notify_all();
        }
    }

    // Tells the store on the GUI thread, unless it is gone by then.
    void report(const std::weak_ptr<bool>& alive, const Trouble& trouble)
    {
        if (QCoreApplication::instance() == nullptr) {
            return;
        }
        ThreadHandOff::post(QCoreApplication::instance(), [alive, store = &store_, trouble] {
            if (alive.lock()) {
                store->reportTrouble(trouble);
            }
        });
    }

    JsonFileDefaults& store_;
    const Settings settings_;
    std::shared_ptr<bool> alive_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<QByteArray> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

JsonFileDefaults::JsonFileDefaults(QString filePath)
    : JsonFileDefaults(std::move(filePath), Settings{})
{
}

JsonFileDefaults::JsonFileDefaults(QString filePath, Settings settings)
    : filePath_(std::move(filePath))
    , damaged_(filePath_)
    , writer_(std::make_unique<Writer>(*this, std::move(settings)))
{
    load();
}

JsonFileDefaults::~JsonFileDefaults() = default;

void JsonFileDefaults::load()
{
    const platform::RegularFile file =
        platform::RegularFile::read(filePath_, kLargestFile, platform::RegularFile::Links::follow);
    switch (file.status) {
    case platform::RegularFile::Status::missing:
        return;
    case platform::RegularFile::Status::notAFile:
    case platform::RegularFile::Status::unreadable: {
        writable_ = false;
        const QString reason = unreadableReason(file);
        qCWarning(sharedLog).noquote() << "The settings file" << filePath_ << "cannot be read:" << reason
                                       << "- the defaults are used, changes last until the application quits"
                                       << "and the file is left as it is.";
        reportTrouble({tr("Settings could not be read"),
                       reason + QLatin1String(". ")
                           + tr("Harborlite starts with its default settings; changes last until it quits, "
                                "and the file is left as it is.")});
        return;
    }
    case platform::RegularFile::Status::tooLarge:
    case platform::RegularFile::Status::read:
        break;
    }
    const QByteArray& bytes = file.bytes;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (file.status == platform::RegularFile::Status::read && (document.isObject() || bytes.trimmed().isEmpty())) {
        values_ = document.object();
        return;
    }
    // A damaged file is kept beside under a name of its own, and what it still
    // holds is written back; each value is then read by its setting's own rules.
    values_ = DamagedJsonFile::readable(bytes).object();
    const QString kept = damaged_.keepAside();
    if (kept.isEmpty()) {
        qCWarning(sharedLog).noquote() << "The settings file" << filePath_ << "is damaged and could not be kept aside ("
                                       << damaged_.failure() << "); it is read as" << values_.size()
                                       << "setting(s) and left as it is until it can be kept.";
        reportTrouble({tr("Settings could not be repaired"),
                       damaged_.failure() + QLatin1String(". ")
                           + tr("The damaged settings file could not be renamed to keep it, so it is left as it "
                                "is and changes are not saved until it can be.")});
        return;
    }
    writer_->write(fileBytes(values_));
    qCWarning(sharedLog).noquote() << "The settings file" << filePath_ << "was damaged: it is kept as" << kept
                                   << "and the" << values_.size() << "setting(s) that could be read were kept.";
}

QString JsonFileDefaults::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/defaults.json");
}

std::optional<QString> JsonFileDefaults::saveFile(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return tr("The folder %1 could not be made").arg(folder);
    }
    // QSaveFile never falls back to writing the target in place unless asked;
    // a crash before commit() leaves the old file untouched. A link at the
    // path stays and its target is replaced.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

std::optional<QJsonValue> JsonFileDefaults::object(const QString& key) const
{
    return lookup(values_, key);
}

void JsonFileDefaults::setValue(const QString& key, const QJsonValue& value)
{
    values_.insert(key, value);
    if (writable_) {
        save();
    }
}

void JsonFileDefaults::save()
{
    const DamagedFileKeeper::Clearance clearance = damaged_.beforeWrite();
    heldBack_ = !clearance.mayWrite;
    if (heldBack_) {
        return;
    }
    if (!clearance.keptNow.isEmpty()) {
        qCWarning(sharedLog).noquote() << "The damaged settings file" << filePath_ << "is now kept as"
                                       << clearance.keptNow << "and written anew.";
    }
    writer_->write(fileBytes(values_));
}

void JsonFileDefaults::flush()
{
    if (heldBack_) {
        save();
    }
    writer_->flush();
}

} // namespace harborlite
