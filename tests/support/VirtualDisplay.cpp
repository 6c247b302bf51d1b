/*
 * Runs a private Xvfb server for a test and drives programs on it through xwininfo and xdotool,
 * plus a direct XCB connection for the ping. The constructor starts the server, reads the display
 * number the server prints on its standard output, and waits until xwininfo reaches it. name_
 * stays empty when any of these steps fails. Every tool runs with DISPLAY set to name_. kill and
 * the destructor end the server.
 */
#include "support/VirtualDisplay.h"

#include "support/EventWait.h"
#include "support/WmPing.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdlib>
#include <memory>

#include <poll.h>
#include <xcb/xcb.h>

namespace harborlite::test {

namespace {

// This is the pause between checks inside each wait, so a wait overshoots its deadline by at most
// about this much.
constexpr int kPollMilliseconds = 200;

// What a tool printed, or nothing when it failed.
std::optional<QString> run(const QString& tool, const QStringList& arguments, const QProcessEnvironment& environment)
{
    // The result is std::nullopt on a timeout, a crash or a nonzero exit; otherwise it is the
    // standard output.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    if (!process.waitForFinished(kWaitLimitMilliseconds) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// With this deleter the XCB connection is closed on every return from ping.
struct ConnectionClose {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionClose>;

} // namespace

bool VirtualDisplay::isInstalled()
{
    // The check stops at the first tool not found on PATH.
    for (const char* tool : {"Xvfb", "xwininfo", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            return false;
        }
    }
    return true;
}

VirtualDisplay::VirtualDisplay()
{
    if (!isInstalled()) {
        return;
    }
    // Without -noreset the server starts afresh each time its last client
    // leaves, and a client connecting then is turned away: the probe below
    // that finds it answering is such a last client.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                   QStringLiteral("-noreset")});
    // When the server cannot start, name_ stays empty, which is how callers see the failure.
    if (!server_.waitForStarted(kWaitLimitMilliseconds)) {
        return;
    }
    const QDeadlineTimer deadline(kWaitLimit);
    // With "-displayfd 1" the server writes its display number and a newline to standard output,
    // and this loop waits for that whole line. It gives up when the deadline passes or the server
    // is no longer running.
    while (!server_.canReadLine()) {
        if (deadline.hasExpired() || server_.state() != QProcess::Running) {
            return;
        }
        server_.waitForReadyRead(kPollMilliseconds);
    }
    // A line of "1" followed by a newline becomes ":1".
    const QString number = QString::fromLatin1(server_.readLine().trimmed());
    // The number may come before the server takes connections.
    name_ = QStringLiteral(":") + number;
    // The same deadline covers both waits. waitForFinished both pauses between probes and reports
    // when the server has exited; either failure clears name_.
    while (!answers()) {
        if (deadline.hasExpired() || server_.waitForFinished(kPollMilliseconds)) {
            name_.clear();
            return;
        }
    }
}

VirtualDisplay::~VirtualDisplay()
{
    kill();
}

QProcessEnvironment VirtualDisplay::environment() const
{
    QProcessEnvironment made = QProcessEnvironment::systemEnvironment();
    made.insert(QStringLiteral("DISPLAY"), name_);
    return made;
}

bool VirtualDisplay::answers() const
{
    // The display counts as reachable when "xwininfo -root" exits with 0.
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}, environment()).has_value();
}

std::optional<std::uint32_t> VirtualDisplay::waitForWindow(const QString& title, QProcess& program) const
{
    // The title is escaped, so its dots and brackets match themselves. It must be followed by a
    // closing quote, a colon and "(". MultilineOption lets ^ match at the start of each line of
    // the tree listing.
    const QRegularExpression line(
        QStringLiteral(R"(^\s*(0x[0-9a-f]+) "%1": \()").arg(QRegularExpression::escape(title)),
        QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(kWaitLimit);
    // waitForFinished both spaces the polls and ends the wait as soon as the program exits.
    while (!deadline.hasExpired() && !program.waitForFinished(kPollMilliseconds)) {
        const QRegularExpressionMatch found = line.match(
            run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}, environment())
                .value_or(QString()));
        if (!found.hasMatch()) {
            continue;
        }
        // Listed as soon as it is made; a click needs it on screen.
        const QString id = found.captured(1);
        if (run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, environment())
                .value_or(QString())
                .contains(QStringLiteral("Map State: IsViewable"))) {
            // The id captured as hexadecimal text is parsed in base 16.
            return id.toUInt(nullptr, 16);
        }
    }
    return std::nullopt;
}

bool VirtualDisplay::click(std::uint32_t window, QPoint at) const
{
    // With --sync, xdotool waits until the pointer has arrived; the coordinates are relative to
    // the window, and button 1 is the left button.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                QString::number(window), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                QStringLiteral("1")},
               environment())
        .has_value();
}

bool VirtualDisplay::drag(std::uint32_t window, QPoint at, QPoint offset) const
{
    // Press, relative move and release run in one xdotool call, so the button is never left down
    // between two processes.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                QString::number(window), QString::number(at.x()), QString::number(at.y()), QStringLiteral("mousedown"),
                QStringLiteral("1"), QStringLiteral("mousemove_relative"), QStringLiteral("--sync"),
                QString::number(offset.x()), QString::number(offset.y()), QStringLiteral("mouseup"),
                QStringLiteral("1")},
               environment())
        .has_value();
}

bool VirtualDisplay::ping(std::uint32_t window) const
{
    int screenNumber = 0;
    // xcb_connect sets screenNumber from the display name; ":1" gives screen 0.
    const Connection connection(xcb_connect(name_.toLocal8Bit().constData(), &screenNumber));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // The iterator is stepped forward to the screen named by the display, stopping early if fewer
    // screens remain.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;
    // The answer goes to the root window, as a window manager would receive it.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // This connection subscribes to the root window's events under this mask; the answer is then
    // looked for among the events it receives.
    xcb_change_window_attributes(connection.get(), root, XCB_CW_EVENT_MASK, &mask);
    const WmPing ping(connection.get(), window);
    ping.send();

    const QDeadlineTimer deadline(kWaitLimit);
    while (!deadline.hasExpired()) {
        // Every queued event is drained, and each one is freed through held on every path;
        // xcb_poll_for_event returns null once the queue is empty.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> held(event, &std::free);
            if (ping.isAnswer(event)) {
                return true;
            }
        }
        // A broken connection ends the wait at once rather than at the deadline.
        if (xcb_connection_has_error(connection.get()) != 0) {
            return false;
        }
        // poll sleeps until the connection is readable or the interval ends, so the loop does not
        // spin.
        pollfd readable{xcb_get_file_descriptor(connection.get()), POLLIN, 0};
        ::poll(&readable, 1, kPollMilliseconds);
    }
    return false;
}

void VirtualDisplay::kill()
{
    // A second call, such as the destructor's after a test's own kill, finds the server not
    // running and does nothing; waitForFinished reaps the killed process.
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(kWaitLimitMilliseconds);
    }
}

} // namespace harborlite::test
