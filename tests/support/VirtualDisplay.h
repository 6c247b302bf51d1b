#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <optional>

namespace harborlite::test {

// An X display of the test's own (Xvfb, which picks a free number itself), and
// what a test does there as a user would: find a program's window, click in
// it, and know when the program has taken the click.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether Xvfb and the tools used here (xwininfo, xdotool) are installed.
    static bool isInstalled();

    // ":<number>" once the display answers; empty when it did not start.
    const QString& name() const { return name_; }

    // The top-level window whose xwininfo line starts with `title` (quoted),
    // once it is shown; none when `program` ended first or the wait ran out.
    std::optional<std::uint32_t> waitForWindow(const QString& title, QProcess& program) const;

    // Moves the pointer to `at` inside the window and clicks the left button.
    bool click(std::uint32_t window, QPoint at) const;
    // Holds the left button down at `at` inside the window, moves the pointer
    // by `offset` and lets go.
    bool drag(std::uint32_t window, QPoint at, QPoint offset) const;

    // Sends the window's program a ping (_NET_WM_PING) and waits for its
    // answer. The program reads the display's events in order and hands the
    // input among them on to its widgets in the same step as it answers, so
    // once it has, every click made before has reached them.
    bool ping(std::uint32_t window) const;

    // Ends the X server at once, as a crash or a lost connection would.
    void kill();

private:
    // The process environment with this display in DISPLAY.
    QProcessEnvironment environment() const;
    bool answers() const;

    QProcess server_;
    QString name_;
};

} // namespace harborlite::test
