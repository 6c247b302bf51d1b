#pragma once

#include "shared/DamagedFileKeeper.h"
#include "shared/DefaultsStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace harborlite {

// The user's defaults kept as one flat JSON object in a file. The file is read
// once, when the store is made, and only when it is a regular file (a link to
// one is followed) of at most kLargestFile bytes, opened without blocking: a
// named pipe, a device or an endless file in its place never stalls the start.
// - Missing or empty, it reads as empty.
// - Damaged (truncated, not JSON, not an object, too large), it is renamed to
//   `defaults.json.bad-<time>` beside it, the members that ended before the
//   damage are written back as the new file, and the log says so once. While
//   it cannot be renamed (a folder it may not be renamed in) it is never
//   written over: the store runs on what it could read, each change and the
//   last flush try again to rename it first and write nothing until that
//   works, and one trouble says so.
// - Unreadable (no right to read it, an I/O error, not a regular file), it is
//   never written: the store runs on the defaults in memory, changes last
//   until the application quits, the user's file stays as it was and one
//   trouble says so.
// Changes are written on a thread of the store's own: one made while no write
// is in flight is written at once, and those made while one is are gathered
// and written as one right after it. Each write goes through a temporary file
// that replaces the file in one rename (a link at the path is kept and its
// target replaced), so the file on disk is always either the old or the new
// complete object. A write that fails is logged and reported as a trouble
// once, until one succeeds again. What the store still holds unwritten when
// the application ends is written by `flush()` (called when it quits or the
// session ends) and by the destructor.
// Make one store per file and share it: two stores on one file would each
// write back their own copy and undo the other's changes.
class JsonFileDefaults : public DefaultsStore {
public:
    // Far beyond any settings file, also one edited by hand into lists of
    // thousands, and still small in memory.
    static constexpr qint64 kLargestFile = 16 << 20;

    struct Settings {
        // Replaces the whole file at `path` with `bytes`; the failure's text, if
        // any. Runs on the store's writing thread. Tests count or fail writes.
        std::function<std::optional<QString>(const QString& path, const QByteArray& bytes)> writeFile =
            &JsonFileDefaults::saveFile;
    };

    explicit JsonFileDefaults(QString filePath);
    JsonFileDefaults(QString filePath, Settings settings);
    // Writes what is still pending, waiting for it.
    ~JsonFileDefaults() override;

    JsonFileDefaults(const JsonFileDefaults&) = delete;
    JsonFileDefaults& operator=(const JsonFileDefaults&) = delete;

    // defaults.json in the application's configuration folder
    // ($XDG_CONFIG_HOME/<organisation>/<application>).
    static QString standardFilePath();

    // The real write: QSaveFile, with the folder made first.
    static std::optional<QString> saveFile(const QString& path, const QByteArray& bytes);

    std::optional<QJsonValue> object(const QString& key) const override;
    void setValue(const QString& key, const QJsonValue& value) override;

    // Returns once every change made so far is written or has failed; one
    // held back by a damaged file that could not be kept aside is tried again.
    void flush();

    const QString& filePath() const { return filePath_; }

private:
    class Writer;

    void load();
    // Hands the values to the writer, unless a damaged file still waits to be kept aside.
    void save();

    QString filePath_;
    QJsonObject values_;
    // False when the file could not be read: it is then never written.
    bool writable_ = true;
    DamagedFileKeeper damaged_;
    // Changes held back while the damaged file waits.
    bool heldBack_ = false;
    std::unique_ptr<Writer> writer_;
};

} // namespace harborlite
