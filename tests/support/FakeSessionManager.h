#pragma once

#include <QString>

#include <memory>

namespace harborlite::test {

// An X session manager of the test's own (XSMP over ICE, on local sockets
// only), run on a thread of its own since a program blocks at its start until
// the manager has registered it. A program started with address() in
// SESSION_MANAGER registers here; the test then ends the session as a logout
// does, by asking the program to save itself before it is shut down. One at a
// time per process: the library's handlers are the process's.
class FakeSessionManager {
public:
    FakeSessionManager();
    ~FakeSessionManager();
    FakeSessionManager(const FakeSessionManager&) = delete;
    FakeSessionManager& operator=(const FakeSessionManager&) = delete;

    // The value of SESSION_MANAGER for a program; empty when it does not listen.
    QString address() const;

    // Waits until a program has registered; false when none did in time.
    bool waitForClient();

    // Asks the registered program to save its data for the end of the session
    // (a shutdown, without interaction) and waits until it says it has.
    bool endSession();

private:
    class Manager;
    std::unique_ptr<Manager> manager_;
};

} // namespace harborlite::test
