#pragma once

#include <QProcess>
#include <QString>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace harborlite::test {

// A window manager of the test's own on a display: the programs' requests to
// map their windows and their messages to the manager come to it, and it maps
// and minimises windows as a desktop's manager does when the test says so.
// It announces what Qt looks for in a manager (activation, window states, the
// hidden state), so a program asks it, not the server, to activate a window.
class FakeWindowManager {
public:
    // Manages `display`; isRunning() is false when another manager already does.
    explicit FakeWindowManager(const QString& display);
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    bool isRunning() const { return running_; }

    // The window a program asks to map next; none when `program` ended first
    // or the wait ran out. The window is not mapped yet.
    std::optional<std::uint32_t> waitForMapRequest(QProcess& program);
    // Maps the window as a normal one.
    void map(std::uint32_t window);
    // Minimises the window: WM_STATE Iconic, hidden, then unmapped.
    void minimise(std::uint32_t window);

    // What the window's program asked of the manager for that window.
    struct Asked {
        bool activation = false;
        bool map = false;
    };
    // Sends the program a ping (_NET_WM_PING) and gathers what it asks until
    // it answers; none when it never does. The program handles the display's
    // events in order, so by its answer it has acted on every event sent to
    // it before the ping.
    std::optional<Asked> askedUntilAnswered(std::uint32_t window);

    bool isMapped(std::uint32_t window) const;
    bool isIconic(std::uint32_t window) const;

private:
    std::uint32_t atom(const char* name) const;
    void sync() const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    bool running_ = false;
};

} // namespace harborlite::test
