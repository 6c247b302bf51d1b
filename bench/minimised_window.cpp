// What the application costs with its window minimised and the tray monitor
// off, where no view shows a reading, beside htop refreshing once a second in
// a terminal of its own; for one build or several (the builds before and
// after a change, to compare them). Each copy runs on an X server of its own
// over a home of its own (the tray monitor off, a sample a second, the Smart
// Scan screen, no update check), under strace, which counts its readings (the
// sampler asks for the home's free space with statfs once a sample). All the
// copies start at once, and each is minimised at each of several delays
// after its window first shows (0, 0.5, 1 and 2 s), as a window manager
// minimises one: without a window manager, its WM_STATE made Iconic and the
// window unmapped; under openbox, asked of openbox (WM_CHANGE_STATE), which
// does the same. Each minimise is read back from the server before the
// copy counts as minimised. Every round measures every copy over the same
// seconds, so a burst of load on a shared machine falls on all of them
// alike: processor use in % of one core (the scheduler's time of every
// thread, to the nanosecond; the rounds begin once idle pool threads have
// ended), resident memory and the readings taken; its X server's share
// beside it; each copy's ratio to htop of the medians; the load average as
// the rounds start and end. After the rounds, whether each window is still
// minimised (Iconic and unmapped), and of one that is not, how long after its
// minimise it was mapped again, or that the minimise never read back. A copy
// that samples or shows itself again is a fault. scripts/bootstrap test installs htop, strace and openbox.
//
//   minimised_window [rounds=3] [seconds per round=20] [program...]
//
// Each PROGRAM is one copy at each delay, with and without a window manager;
// without any, eight copies of build/release/src/app/harborlite.
#include "PeerProgram.h"
#include "RoundStats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <signal.h>
#include <vector>

using namespace harborlite;

namespace {

using harborlite::bench::stats;

constexpr int kWaitSeconds = 60;
// Longer than the 30 s after which idle pool threads end, so no thread's time
// leaves the count during the rounds.
constexpr int kSettleSeconds = 35;

QTextStream out(stdout);

// Each copy is minimised this long after its window first shows.
constexpr double kDelays[] = {0, 0.5, 1, 2};
constexpr int kDefaultCopies = 8;
// How long a minimise may take to read back.
constexpr int kConfirmMilliseconds = 5000;
// ICCCM's window states.
constexpr quint32 kIconicState = 3;

// The first line of a /proc file of `pid`, or nothing once the process is gone.
QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Nanoseconds on a processor of each thread of `pid`, by thread id, as the
// scheduler counts them.
std::map<QString, double> threadNanoseconds(qint64 pid)
{
    std::map<QString, double> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (file.open(QIODevice::ReadOnly)) {
            threads[task] = file.readAll().split(' ').value(0).toDouble();
        }
    }
    return threads;
}

// The time the threads of `after` spent since `before` (a thread started
// since counts whole).
double spentSince(const std::map<QString, double>& before, const std::map<QString, double>& after)
{
    double spent = 0;
    for (const auto& [thread, nanoseconds] : after) {
        const auto found = before.find(thread);
        spent += nanoseconds - (found != before.end() ? found->second : 0);
    }
    return spent;
}

double residentMegabytes(qint64 pid)
{
    for (const QByteArray& line : procFile(pid, "status").split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

// The child of `parent` named `name`, once it runs.
std::optional<qint64> childNamed(qint64 parent, const QByteArray& name)
{
    const QDeadlineTimer deadline(kWaitSeconds * 1000);
    while (!deadline.hasExpired()) {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const qint64 pid = entry.toLongLong();
            const QByteArray stat = procFile(pid, "stat");
            const qsizetype open = stat.indexOf(" (");
            const qsizetype close = stat.lastIndexOf(") ");
            if (pid > 0 && open > 0 && close > open && stat.mid(open + 2, close - open - 2) == name
                && stat.mid(close + 2).split(' ').value(1).toLongLong() == parent) {
                return pid;
            }
        }
        QThread::msleep(100);
    }
    return std::nullopt;
}

struct ConnectionClose {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionClose>;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A round trip: the server has carried out every request sent before. A
// client that leaves at once after its requests may have them dropped: the
// server can see the connection closed before it reads them.
void sync(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool isViewable(xcb_connection_t* connection, xcb_window_t window)
{
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<quint32> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

// Has the display report every window made on it, so that a window is seen
// the moment it maps rather than at the next look.
void followNewWindows(xcb_connection_t* connection, xcb_window_t root)
{
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    sync(connection);
}

// A program's window that mapped since the last call, and the program's
// process, from the display's reports: each new window is followed itself, so
// its mapping is reported also once a window manager has put it in a frame.
// A program's windows name their process; a window manager's frames do not.
struct Mapped {
    xcb_window_t window;
    qint64 pid;
};
std::optional<Mapped> mappedWindow(xcb_connection_t* connection, xcb_atom_t pidAtom)
{
    const auto process = [&](xcb_window_t window) -> std::optional<Mapped> {
        if (const std::optional<quint32> pid = cardinal(connection, window, pidAtom, XCB_ATOM_CARDINAL)) {
            return Mapped{window, qint64(*pid)};
        }
        return std::nullopt;
    };
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const Owned<xcb_generic_event_t> held(event, &std::free);
        const int type = event->response_type & ~0x80;
        if (type == XCB_CREATE_NOTIFY) {
            const xcb_window_t made = reinterpret_cast<const xcb_create_notify_event_t*>(event)->window;
            const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, made, XCB_CW_EVENT_MASK, &mask);
            // Mapped before it was followed.
            if (isViewable(connection, made)) {
                if (const std::optional<Mapped> found = process(made)) {
                    return found;
                }
            }
        } else if (type == XCB_MAP_NOTIFY) {
            if (const std::optional<Mapped> found =
                    process(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

// Whether the window is minimised: WM_STATE Iconic and unmapped.
bool isMinimised(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t state = atom(connection, "WM_STATE");
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    return cardinal(connection, window, state, state) == kIconicState && attributes
        && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
}

// Minimises the window as a window manager does: WM_STATE Iconic, then
// unmapped; or, where one runs, asks it to (ICCCM's WM_CHANGE_STATE).
void minimise(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, bool managed)
{
    if (managed) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(connection, "WM_CHANGE_STATE");
        message.data.data32[0] = kIconicState;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        const xcb_atom_t state = atom(connection, "WM_STATE");
        // ICCCM: the state, then the icon window (none).
        const quint32 iconic[] = {kIconicState, XCB_WINDOW_NONE};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, state, 32, 2, iconic);
        xcb_unmap_window(connection, window);
    }
    sync(connection);
}

// An X server of its own, once it takes connections; its display name.
std::optional<QString> startServer(QProcess& server)
{
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1400x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  QStringLiteral("-noreset")});
    const QDeadlineTimer deadline(kWaitSeconds * 1000);
    while (!server.canReadLine()) {
        if (deadline.hasExpired() || (!server.waitForReadyRead(200) && server.state() != QProcess::Running)) {
            return std::nullopt;
        }
    }
    return QStringLiteral(":") + QString::fromLatin1(server.readLine().trimmed());
}

// A home with the application's settings and a runtime folder of its own.
QProcessEnvironment homeFor(const QString& folder, const QString& display)
{
    QDir().mkpath(folder + QStringLiteral("/home/.config/Harborlite"));
    QDir().mkpath(folder + QStringLiteral("/runtime"));
    QFile::setPermissions(folder + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile defaults(folder + QStringLiteral("/home/.config/Harborlite/defaults.json"));
    if (defaults.open(QIODevice::WriteOnly)) {
        defaults.write(QJsonDocument(QJsonObject{{QStringLiteral("nav.route"), QStringLiteral("smartScan")},
                                                 {QStringLiteral("appearance.theme"), QStringLiteral("light")},
                                                 {QStringLiteral("monitor.refreshInterval"), 1},
                                                 {QStringLiteral("monitor.showMenuBar"), false},
                                                 {QStringLiteral("QuorvaneKit.update.automaticallyChecks"), false}})
                           .toJson());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/home/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/runtime"));
    return environment;
}

QString figures(const std::vector<double>& values)
{
    const bench::Stats s = stats(values);
    return QStringLiteral("%1 / %2 / %3").arg(s.min, 0, 'f', 4).arg(s.median, 0, 'f', 4).arg(s.max, 0, 'f', 4);
}

// One copy of a program on a display of its own, minimised at its delay.
struct Copy {
    int number = 0;
    QString program;
    double delay = 0;
    bool managed = false;
    QString folder;
    QString display;
    QProcess server;
    QProcess manager;
    QProcess tracer;
    Connection connection;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = XCB_ATOM_NONE;
    qint64 pid = 0;
    std::optional<xcb_window_t> window;
    QElapsedTimer shown;
    bool minimised = false;
    // Whether the minimise read back from the server, and when the window
    // was mapped again after it, in seconds: what tells a copy that brought
    // its window back from one that was never minimised.
    bool readBack = false;
    QElapsedTimer sinceMinimise;
    std::optional<double> mappedAgainAfter;
    std::vector<double> percent;
    std::vector<double> megabytes;
    std::vector<double> serverPercent;
    qint64 readings = 0;

    QString traceFile() const { return folder + QStringLiteral("/statfs.trace"); }

    // The statfs calls traced so far: one per reading.
    qint64 statfsCalls() const
    {
        QFile trace(traceFile());
        return trace.open(QIODevice::ReadOnly) ? trace.readAll().count("statfs(") : 0;
    }
};

// Starts the copy's X server and its window manager when it has one, once it
// has taken the display. Says why it failed.
std::optional<QString> startDisplay(Copy& copy)
{
    const std::optional<QString> display = startServer(copy.server);
    if (!display) {
        return QStringLiteral("Xvfb did not start");
    }
    copy.display = *display;
    int screenNumber = 0;
    copy.connection.reset(xcb_connect(display->toLocal8Bit().constData(), &screenNumber));
    if (xcb_connection_has_error(copy.connection.get()) != 0) {
        return QStringLiteral("no connection to ") + *display;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(copy.connection.get()));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    copy.root = screens.data->root;
    copy.pidAtom = atom(copy.connection.get(), "_NET_WM_PID");
    const QProcessEnvironment environment = homeFor(copy.folder, *display);
    if (copy.managed) {
        copy.manager.setProcessEnvironment(environment);
        copy.manager.setStandardOutputFile(QProcess::nullDevice());
        copy.manager.setStandardErrorFile(QProcess::nullDevice());
        copy.manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        const xcb_atom_t check = atom(copy.connection.get(), "_NET_SUPPORTING_WM_CHECK");
        const QDeadlineTimer deadline(kWaitSeconds * 1000);
        while (!cardinal(copy.connection.get(), copy.root, check, XCB_ATOM_WINDOW)) {
            if (deadline.hasExpired() || copy.manager.waitForFinished(100)) {
                return QStringLiteral("openbox did not start (scripts/bootstrap test installs it)");
            }
        }
    }
    followNewWindows(copy.connection.get(), copy.root);
    return std::nullopt;
}

// Starts the program on the copy's display, under strace.
std::optional<QString> startProgram(Copy& copy)
{
    copy.tracer.setProcessEnvironment(homeFor(copy.folder, copy.display));
    copy.tracer.setStandardOutputFile(QProcess::nullDevice());
    copy.tracer.setStandardErrorFile(copy.folder + QStringLiteral("/program.err"));
    copy.tracer.start(QStringLiteral("strace"),
                      {QStringLiteral("-f"), QStringLiteral("--seccomp-bpf"), QStringLiteral("-qq"),
                       QStringLiteral("-e"), QStringLiteral("trace=statfs"), QStringLiteral("-e"),
                       QStringLiteral("signal=none"), QStringLiteral("-o"), copy.traceFile(), copy.program});
    if (!copy.tracer.waitForStarted()) {
        return QStringLiteral("did not start under strace (scripts/bootstrap test installs it)");
    }
    return std::nullopt;
}

// Minimises every copy at its delay after its window first shows, and waits
// until the server reads it as minimised; says why when a window never shows.
std::optional<QString> minimiseAtTheirDelays(std::vector<std::unique_ptr<Copy>>& copies)
{
    const QDeadlineTimer deadline(kWaitSeconds * 1000);
    for (;;) {
        bool done = true;
        for (auto& copy : copies) {
            xcb_connection_t* connection = copy->connection.get();
            if (!copy->window) {
                if (const std::optional<Mapped> mapped = mappedWindow(connection, copy->pidAtom)) {
                    copy->window = mapped->window;
                    copy->pid = mapped->pid;
                    copy->shown.start();
                }
            }
            if (copy->window && !copy->minimised && copy->shown.elapsed() >= copy->delay * 1000) {
                // The reports of the first mapping go, so that a mapping
                // reported from now on is the window coming back.
                while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                    std::free(event);
                }
                minimise(connection, copy->root, *copy->window, copy->managed);
                copy->sinceMinimise.start();
                // A window that comes back at once may never read as
                // minimised here; the end of the rounds tells.
                const QDeadlineTimer confirmed(kConfirmMilliseconds);
                copy->readBack = isMinimised(connection, *copy->window);
                while (!copy->readBack && !confirmed.hasExpired()) {
                    QThread::msleep(10);
                    copy->readBack = isMinimised(connection, *copy->window);
                }
                copy->minimised = true;
            }
            done = done && copy->minimised;
        }
        if (done) {
            return std::nullopt;
        }
        if (deadline.hasExpired()) {
            return QStringLiteral("a copy showed no window");
        }
        QThread::msleep(10);
    }
}

// Waits `seconds`, noting for every copy when its window is first mapped
// again after its minimise.
void waitNotingReturns(std::vector<std::unique_ptr<Copy>>& copies, int seconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < seconds * 1000) {
        for (auto& copy : copies) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(copy->connection.get())) {
                const Owned<xcb_generic_event_t> held(event, &std::free);
                if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY
                    && reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == *copy->window
                    && !copy->mappedAgainAfter) {
                    copy->mappedAgainAfter = double(copy->sinceMinimise.elapsed()) / 1000;
                }
            }
        }
        QThread::msleep(100);
    }
}

// What became of a copy's window: still minimised, mapped again some time
// after its minimise, or never minimised at all (the minimise never read back
// and no mapping followed it).
QString windowAtTheEnd(const Copy& copy)
{
    if (isMinimised(copy.connection.get(), *copy.window)) {
        return QStringLiteral("minimised");
    }
    if (copy.mappedAgainAfter) {
        return QStringLiteral("SHOWN AGAIN %1 s after the minimise").arg(*copy.mappedAgainAfter, 0, 'f', 1);
    }
    return copy.readBack ? QStringLiteral("SHOWN AGAIN, no mapping seen") : QStringLiteral("NEVER MINIMISED");
}

// Starts htop in a pseudo-terminal of its own, as in a terminal window, where
// it reads no keys: its input is a pipe held open that nothing writes to.
std::optional<qint64> startHtop(QProcess& terminal)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    terminal.setProcessEnvironment(environment);
    terminal.setStandardOutputFile(QProcess::nullDevice());
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qfc"), QStringLiteral("stty rows 50 cols 160; exec htop -d 10"),
                    QStringLiteral("/dev/null")});
    return terminal.waitForStarted() ? childNamed(terminal.processId(), "htop") : std::nullopt;
}

void stop(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

// Every copy of the programs at every delay, with or without a window
// manager, measured over the same rounds beside htop; false when a copy
// could not be started or minimised.
bool measure(const QStringList& programs, bool managed, int rounds, int seconds, const QString& work)
{
    std::vector<std::unique_ptr<Copy>> copies;
    for (qsizetype i = 0; i < programs.size(); ++i) {
        for (const double delay : kDelays) {
            auto& copy = copies.emplace_back(std::make_unique<Copy>());
            copy->number = int(i) + 1;
            copy->program = programs[i];
            copy->delay = delay;
            copy->managed = managed;
            copy->folder = QStringLiteral("%1/%2-%3-%4").arg(work).arg(managed).arg(i).arg(delay);
            if (const std::optional<QString> failed = startDisplay(*copy)) {
                out << programs[i] << ": " << *failed << "\n";
                return false;
            }
        }
    }
    // The programs start together once every display is ready.
    for (auto& copy : copies) {
        if (const std::optional<QString> failed = startProgram(*copy)) {
            out << copy->program << ": " << *failed << "\n";
            return false;
        }
    }
    const auto end = [&] {
        for (auto& copy : copies) {
            stop(copy->tracer);
            stop(copy->manager);
            stop(copy->server);
        }
    };
    if (const std::optional<QString> failed = minimiseAtTheirDelays(copies)) {
        out << *failed << "\n";
        end();
        return false;
    }
    QProcess terminal;
    const std::optional<qint64> htop = startHtop(terminal);
    if (!htop) {
        out << "htop did not start (scripts/bootstrap test installs it)\n";
        end();
        return false;
    }
    waitNotingReturns(copies, kSettleSeconds);

    std::vector<double> htopPercent;
    const double loadStart = bench::loadAverage();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::map<QString, double>> before;
        std::vector<std::map<QString, double>> serversBefore;
        std::vector<qint64> readingsBefore;
        for (const auto& copy : copies) {
            before.push_back(threadNanoseconds(copy->pid));
            serversBefore.push_back(threadNanoseconds(copy->server.processId()));
            readingsBefore.push_back(copy->statfsCalls());
        }
        const std::map<QString, double> htopBefore = threadNanoseconds(*htop);
        QElapsedTimer elapsed;
        elapsed.start();
        waitNotingReturns(copies, seconds);
        const double wall = double(elapsed.nsecsElapsed());
        for (std::size_t i = 0; i < copies.size(); ++i) {
            Copy& copy = *copies[i];
            copy.percent.push_back(spentSince(before[i], threadNanoseconds(copy.pid)) / wall * 100);
            copy.serverPercent.push_back(spentSince(serversBefore[i], threadNanoseconds(copy.server.processId())) / wall
                                         * 100);
            copy.megabytes.push_back(residentMegabytes(copy.pid));
            copy.readings += copy.statfsCalls() - readingsBefore[i];
        }
        htopPercent.push_back(spentSince(htopBefore, threadNanoseconds(*htop)) / wall * 100);
    }
    const double loadEnd = bench::loadAverage();

    out << "\n"
        << (managed ? "Under openbox" : "Without a window manager") << ": " << copies.size() << " copies at once, "
        << rounds << " rounds of " << seconds << " s; load average " << loadStart << " at the start, " << loadEnd
        << " at the end; htop (1 s), % of one core: " << figures(htopPercent) << "\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("copy, minimised after"), -26)
               .arg(QStringLiteral("processor, % of one core"), -28)
               .arg(QStringLiteral("/ htop"), -8)
               .arg(QStringLiteral("resident, MB"), -13)
               .arg(QStringLiteral("its X server, %"), -16)
               .arg(QStringLiteral("readings"), -9)
               .arg(QStringLiteral("window at the end"));
    const double htopMedian = stats(htopPercent).median;
    int faults = 0;
    for (const auto& copy : copies) {
        const QString window = windowAtTheEnd(*copy);
        faults += window == QStringLiteral("minimised") && copy->readings == 0 ? 0 : 1;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(QStringLiteral("harborlite %1, %2 s").arg(copy->number).arg(copy->delay), -26)
                   .arg(figures(copy->percent), -28)
                   .arg(htopMedian > 0 ? stats(copy->percent).median / htopMedian : 0, -8, 'f', 4)
                   .arg(stats(copy->megabytes).median, -13, 'f', 1)
                   .arg(stats(copy->serverPercent).median, -16, 'f', 4)
                   .arg(copy->readings, -9)
                   .arg(window);
    }
    out << faults << " of " << copies.size() << " copies sampled or showed themselves again\n";
    out.flush();
    ::kill(pid_t(*htop), SIGTERM);
    stop(terminal);
    end();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rounds = arguments.size() > 1 ? arguments[1].toInt() : 3;
    const int seconds = arguments.size() > 2 ? arguments[2].toInt() : 20;
    QStringList programs = arguments.mid(3);
    if (programs.isEmpty()) {
        for (int i = 0; i < kDefaultCopies; ++i) {
            programs.append(QDir::current().absoluteFilePath(QStringLiteral("build/release/src/app/harborlite")));
        }
    }
    if (rounds < 1 || seconds < 1) {
        out << "usage: minimised_window [rounds=3] [seconds per round=20] [program...]\n";
        return 2;
    }

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/harborlite-minimised-bench.XXXXXX"));
    out << QThread::idealThreadCount() << " processors\n";
    for (qsizetype i = 0; i < programs.size(); ++i) {
        out << "harborlite " << i + 1 << ": " << programs[i] << "\n";
    }
    out.flush();
    for (const bool managed : {false, true}) {
        if (!measure(programs, managed, rounds, seconds, work.path())) {
            return 1;
        }
    }
    return 0;
}
