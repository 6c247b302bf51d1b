// What the application costs with its window minimised and the tray monitor
// off, where no view shows a reading, beside htop refreshing once a second in
// a terminal of its own; for one build or several (the builds before and
// after a change, to compare them). Each program runs on an X server of its
// own over a home of its own (the tray monitor off, a sample a second, the
// Smart Scan screen, no update check) and shows its window, which is then
// minimised as a window manager minimises one: its WM_STATE becomes Iconic
// and it is unmapped (Xvfb runs no window manager). Every round measures every
// contender over the same seconds, so a burst of load on a shared machine
// falls on all of them alike: processor use in % of one core (the scheduler's
// time of every thread, to the nanosecond; the rounds begin once idle pool
// threads have ended) and resident memory, as min/median/max over the rounds;
// each program's ratio to htop round by round and of the medians; the load
// average as the rounds start and end. The X servers' own shares are printed
// beside them. scripts/bootstrap installs htop.
//
//   minimised_window [rounds=5] [seconds per round=30] [program...]
//
// PROGRAM defaults to build/release/src/app/harborlite.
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

struct Contender {
    QString name;
    qint64 pid = 0;
    std::vector<double> percent;
    std::vector<double> megabytes;
};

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

// The mapped top-level window of process `pid`, once there is one.
std::optional<xcb_window_t> windowOf(xcb_connection_t* connection, xcb_window_t root, qint64 pid)
{
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    const QDeadlineTimer deadline(kWaitSeconds * 1000);
    while (!deadline.hasExpired()) {
        const Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); ++i) {
            const Owned<xcb_get_property_reply_t> owner(
                xcb_get_property_reply(connection,
                                       xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                                       nullptr),
                &std::free);
            const Owned<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]),
                                                nullptr),
                &std::free);
            if (owner && xcb_get_property_value_length(owner.get()) == 4 && attributes
                && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && *static_cast<const quint32*>(xcb_get_property_value(owner.get())) == quint32(pid)) {
                return children[i];
            }
        }
        QThread::msleep(100);
    }
    return std::nullopt;
}

// Minimises the window of process `pid` on `display` as a window manager
// does: WM_STATE Iconic, then unmapped.
bool minimise(const QString& display, qint64 pid)
{
    int screenNumber = 0;
    const Connection connection(xcb_connect(display.toLocal8Bit().constData(), &screenNumber));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const std::optional<xcb_window_t> window = windowOf(connection.get(), screens.data->root, pid);
    if (!window) {
        return false;
    }
    const xcb_atom_t wmState = atom(connection.get(), "WM_STATE");
    // ICCCM: the state, then the icon window (none).
    const quint32 iconic[] = {3, XCB_WINDOW_NONE};
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, *window, wmState, wmState, 32, 2, iconic);
    xcb_unmap_window(connection.get(), *window);
    xcb_flush(connection.get());
    return true;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rounds = arguments.size() > 1 ? arguments[1].toInt() : 5;
    const int seconds = arguments.size() > 2 ? arguments[2].toInt() : 30;
    QStringList programs = arguments.mid(3);
    if (programs.isEmpty()) {
        programs.append(QDir::current().absoluteFilePath(QStringLiteral("build/release/src/app/harborlite")));
    }
    if (rounds < 1 || seconds < 1) {
        out << "usage: minimised_window [rounds=5] [seconds per round=30] [program...]\n";
        return 2;
    }

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/harborlite-minimised-bench.XXXXXX"));
    std::vector<std::unique_ptr<QProcess>> servers;
    std::vector<std::unique_ptr<QProcess>> windows;
    std::vector<Contender> contenders;
    std::vector<Contender> serverShares;
    for (qsizetype i = 0; i < programs.size(); ++i) {
        auto& server = servers.emplace_back(std::make_unique<QProcess>());
        const std::optional<QString> display = startServer(*server);
        if (!display) {
            out << "Xvfb did not start\n";
            return 1;
        }
        auto& window = windows.emplace_back(std::make_unique<QProcess>());
        window->setProcessEnvironment(homeFor(work.filePath(QString::number(i)), *display));
        window->setStandardOutputFile(QProcess::nullDevice());
        window->setStandardErrorFile(work.filePath(QStringLiteral("program-%1.err").arg(i)));
        window->start(programs[i], {});
        if (!window->waitForStarted() || !minimise(*display, window->processId())) {
            out << programs[i] << " showed no window\n";
            return 1;
        }
        contenders.push_back({QStringLiteral("harborlite %1, minimised").arg(i + 1), window->processId(), {}, {}});
        serverShares.push_back({QStringLiteral("Xvfb of harborlite %1").arg(i + 1), server->processId(), {}, {}});
    }
    // htop draws into a pseudo-terminal of its own, as in a terminal window,
    // and reads no keys: its input is a pipe held open that nothing writes to.
    QProcess terminal;
    QProcessEnvironment terminalEnvironment = QProcessEnvironment::systemEnvironment();
    terminalEnvironment.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    terminal.setProcessEnvironment(terminalEnvironment);
    terminal.setStandardOutputFile(QProcess::nullDevice());
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qfc"), QStringLiteral("stty rows 50 cols 160; exec htop -d 10"),
                    QStringLiteral("/dev/null")});
    const std::optional<qint64> htop =
        terminal.waitForStarted() ? childNamed(terminal.processId(), "htop") : std::nullopt;
    if (!htop) {
        out << "htop did not start (scripts/bootstrap installs it)\n";
        return 1;
    }
    const std::size_t htopRow = contenders.size();
    contenders.push_back({QStringLiteral("htop (1 s)"), *htop, {}, {}});
    contenders.insert(contenders.end(), serverShares.begin(), serverShares.end());
    QThread::sleep(kSettleSeconds);
    for (qsizetype i = 0; i < programs.size(); ++i) {
        if (windows[std::size_t(i)]->state() != QProcess::Running) {
            out << programs[i] << " ended before the rounds\n";
            return 1;
        }
    }

    const double loadStart = bench::loadAverage();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::map<QString, double>> before;
        for (const Contender& contender : contenders) {
            before.push_back(threadNanoseconds(contender.pid));
        }
        QElapsedTimer elapsed;
        elapsed.start();
        QThread::sleep(seconds);
        const double wall = double(elapsed.nsecsElapsed());
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            contenders[i].percent.push_back(spentSince(before[i], threadNanoseconds(contenders[i].pid)) / wall * 100);
            contenders[i].megabytes.push_back(residentMegabytes(contenders[i].pid));
        }
    }
    const double loadEnd = bench::loadAverage();

    out << rounds << " rounds of " << seconds << " s, every contender over the same seconds, "
        << QThread::idealThreadCount() << " processors; load average " << loadStart << " at the start, " << loadEnd
        << " at the end\n";
    for (qsizetype i = 0; i < programs.size(); ++i) {
        out << "harborlite " << i + 1 << ": " << programs[i] << "\n";
    }
    out << QStringLiteral("%1 %2 %3\n")
               .arg(QString(), -36)
               .arg(QStringLiteral("processor, % of one core"), -28)
               .arg(QStringLiteral("resident, MB"));
    out << QStringLiteral("%1 %2 %3\n")
               .arg(QString(), -36)
               .arg(QStringLiteral("min / median / max"), -28)
               .arg(QStringLiteral("min / median / max"));
    for (const Contender& contender : contenders) {
        out << QStringLiteral("%1 %2 %3\n")
                   .arg(contender.name, -36)
                   .arg(figures(contender.percent), -28)
                   .arg(figures(contender.megabytes));
    }
    const std::vector<double>& htopPercent = contenders[htopRow].percent;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        std::vector<double> ratios;
        QString line;
        for (std::size_t round = 0; round < htopPercent.size(); ++round) {
            ratios.push_back(htopPercent[round] > 0 ? contenders[i].percent[round] / htopPercent[round] : 0);
            line += QStringLiteral(" %1").arg(ratios.back(), 0, 'f', 4);
        }
        const double htopMedian = stats(htopPercent).median;
        out << contenders[i].name << " / htop, round by round:" << line << "\n";
        out << contenders[i].name << " / htop, min / median / max of the rounds: " << figures(ratios) << "\n";
        out << contenders[i].name << " / htop, medians: "
            << QString::number(htopMedian > 0 ? stats(contenders[i].percent).median / htopMedian : 0, 'f', 4) << "\n";
    }
    for (auto& window : windows) {
        window->kill();
        window->waitForFinished();
    }
    ::kill(pid_t(*htop), SIGTERM);
    terminal.kill();
    terminal.waitForFinished();
    for (auto& server : servers) {
        server->kill();
        server->waitForFinished();
    }
    return 0;
}
