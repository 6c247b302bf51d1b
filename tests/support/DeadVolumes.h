#pragma once

#include "support/FixtureTree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace harborlite::test {

// What the dead volumes are.
struct DeadVolumeSettings {
    // The file-system type they are mounted as, as the mount table shows it.
    QString type = QStringLiteral("fuse.sshfs");
    // An executable the first volume serves as its one file, "program",
    // until the child sends its server away (DeadVolumes::sendAway): then a
    // process started from it runs from a volume whose server went away.
    QString program = {};
};

// Network volumes whose server went away. Each is a FUSE file system (of type
// "fuse.sshfs" unless told) mounted on a folder of a fixture tree, in a mount
// namespace of a child process's own, and served by this process: it answers
// the kernel's greeting, then takes every request and answers none. A look
// below one (a status, an open, a listing, the status of the mount point
// itself) waits in the kernel beyond any signal, SIGKILL included, until the
// connection is aborted; closing the server's descriptors aborts it, and is
// the clean-up. The child runs the current test again, inside the namespace,
// where inside() gives it the tree's root; it sees the volumes in its own
// mount table.
class DeadVolumes {
public:
    // Mounts a volume on each folder (relative to a fixture tree made here)
    // and starts the child; unavailable() says why when no volume can be
    // mounted on this machine.
    explicit DeadVolumes(const QStringList& mountPoints, const DeadVolumeSettings& settings = {});
    // Aborts the connections and reaps the child, killed if still there.
    ~DeadVolumes();
    DeadVolumes(const DeadVolumes&) = delete;
    DeadVolumes& operator=(const DeadVolumes&) = delete;

    // In the child: the root of the parent's tree, the volumes mounted below it.
    static std::optional<QString> inside();
    // In the child: the server of the volume mounted at `volume`, which
    // served a program until now, goes away; false when it was not there.
    static bool sendAway(const QString& volume);

    const std::optional<QString>& unavailable() const { return unavailable_; }

    // Reads the child's output, learns of its end and of the volumes' looks
    // until `done` holds: false when the child ended first or the limit passed.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Waits for the child to end: false when it is still there at the limit.
    bool waitForEnd(std::chrono::milliseconds limit);
    // The same, and when the child is still there at the limit, aborts the
    // connections that may hold it and waits for it again (false then).
    bool endsWithin(std::chrono::milliseconds limit);
    void signal(int number) const;
    // Aborts every connection: each request waiting on one fails at once, so
    // a child held by one can end.
    void abort();

    const QByteArray& output() const { return output_; }
    // The child's wait status, once it ended.
    int status() const { return status_; }
    // The requests the volumes took after the greeting, and after their
    // server went away for the one serving a program: each one a look below
    // a volume. A file let go of (the end of a process run from one) is none.
    int looks() const { return looks_.load(); }

private:
    void serve();
    // Answers one request to the volume serving the program; false once its
    // server has gone away.
    bool answer(int device, const char* request, std::size_t size);

    FixtureTree tree_;
    std::optional<QString> unavailable_;
    std::vector<int> devices_; // /dev/fuse, one per volume
    int stopper_ = -1; // wakes the server to stop
    int looked_ = -1; // the server says a look came
    std::thread server_;
    std::atomic<int> looks_{0};
    QByteArray program_; // what the first volume serves, while it answers
    bool answering_ = false;
    pid_t child_ = -1;
    int childHandle_ = -1; // a pidfd: readable once the child has ended
    int outputFd_ = -1;
    QByteArray output_;
    bool ended_ = false;
    int status_ = 0;
};

// Runs `body` in a child below dead volumes mounted on `mountPoints` (folders
// of a fixture tree whose root `body` is given). In this process, fails the
// current test when the child fails, when anything looked below a volume, or
// when the child has not ended within the wait limit: then the run hung, and
// it is ended by aborting the volumes' connections. Skips, saying why, where no
// volume can be mounted.
void belowDeadVolumes(const QStringList& mountPoints, const std::function<void(const QString& root)>& body,
                      const DeadVolumeSettings& settings = {});

} // namespace harborlite::test
