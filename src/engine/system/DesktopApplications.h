#pragma once

#include "engine/system/ProcessService.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace harborlite {

// The desktop's applications among the running processes. Linux keeps no list
// of running applications, so a process counts as one when it is the user's
// own and either runs the program of a visible desktop entry (its Exec
// program, found on the search path when it names no folder) or runs inside a
// Flatpak sandbox.
//
// The entries are kept between calls: a folder is listed again only when it
// changed (its identity and times), and then only its new or changed files
// are read; programs are looked up on the search path again when one of its
// folders changed. A file edited in place, which leaves its folder as it was,
// is seen once its folder changes. Calls may come from several threads.
class DesktopApplications {
public:
    struct Locations {
        // Folders of desktop entries; of two entries with one file name the
        // first folder's counts, hidden or not.
        QStringList entryFolders;
        // Where a program named without a folder is looked for.
        QStringList searchPath;

        // <XDG data home>/applications, then "applications" in each folder of
        // $XDG_DATA_DIRS (/usr/local/share and /usr/share when unset); $PATH.
        static Locations standard();
    };

    explicit DesktopApplications(Locations locations = Locations::standard());

    // The applications among the processes with the given pids under the proc
    // root (platform::procRoot), in pid order, named as their entries are;
    // never pid 1 or this process. Another user's process is passed over
    // before its program or sandbox is looked at. Unreadable entries and
    // processes, and pids that name none, add nothing.
    QList<ProcessService::Application> running(QList<qint32> pids) const;

    // How many entry files were read, and how many processes had their
    // program and sandbox looked at, since this was made.
    int entriesRead() const;
    int programsLookedAt() const;

private:
    // What identifies one state of a file or folder: a change of content,
    // name or replacement changes it.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        qint64 modified = 0;
        qint64 changed = 0;

        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        // None for a file that is no visible application.
        std::optional<QString> name;
        QString program;
    };
    struct Folder {
        // When the folder was last listed; none before, or when it changed
        // too recently for its times to tell a later change.
        std::optional<Stamp> listed;
        // By file name, in the order listed.
        std::vector<std::pair<QString, Entry>> entries;
    };
    struct Program {
        QString name;
        QString id;
    };

    static std::optional<Stamp> stampOf(const QString& path);
    // Lists the folder again when it changed since it was listed; whether
    // its entries changed.
    bool relist(Folder& folder, const QString& path) const;
    void rebuild() const;

    Locations locations_;
    mutable QMutex mutex_;
    mutable std::vector<Folder> folders_;
    mutable std::vector<std::optional<Stamp>> searchPathStamps_;
    mutable bool built_ = false;
    mutable QHash<QString, Program> byProgram_;
    mutable QHash<QString, QString> nameById_;
    mutable int entriesRead_ = 0;
    mutable int programsLookedAt_ = 0;
};

} // namespace harborlite
