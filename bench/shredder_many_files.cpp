// The Shredder given many files at once, as a user adds a folder's worth
// through the chooser: 300 and 3,000 small files, from `add` to every file
// measured (each on a worker, as the screen does), listed and the screen
// painted, and the peak resident memory of the process that did it. The peer
// is a plain QListWidget that lists the same files as they are measured by
// the same engine on the same workers, with the desktop's file icons. Each
// side runs in a process of its own for each count, so that its peak is its
// own; a process still adding after kLimitSeconds stops and says so. Beside
// the time to add, the longest turn of the event loop meanwhile (how long the
// window stood still at worst); leaving the screen (the rows go with it) is
// timed apart, once the events are handled.
//
//   shredder_many_files [rounds=5]
#include "PeerProgram.h"
#include "RoundStats.h"
#include "model/AppModel.h"
#include "model/AppModelSetup.h"
#include "model/SystemTools.h"
#include "shared/MemoryDefaults.h"
#include "ui/cleaning/ShredderView.h"
#include "ui/desktop/ScreenServices.h"
#include "ui/theme/Symbols.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileIconProvider>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <string>
#include <vector>

using namespace harborlite;

namespace {

using harborlite::bench::Stats;
using harborlite::bench::stats;

constexpr int kLimitSeconds = 300;
const std::vector<int> kCounts = {300, 3000};

QStringList makeFiles(const QString& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/file-%1.txt").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray(100 + i % 900, 'x'));
        }
        paths << path;
    }
    return paths;
}

std::unique_ptr<AppModel> makeModel(MemoryDefaults& defaults)
{
    AppModel::Setup setup;
    setup.updateConfiguration = QuorvaneConfiguration("harborlite", QUrl("http://127.0.0.1:9"));
    setup.bundleInformation = {};
    setup.scheduleTick = [](QObject*, double, std::function<void()>) {};
    return std::make_unique<AppModel>(defaults, std::move(setup));
}

// Handles events until `done`, or false once the limit has passed. `longest`
// gets the longest turn of the event loop in ms: how long a click waited at
// worst.
template <typename Done>
bool waitUntil(const QDeadlineTimer& limit, double& longest, Done done)
{
    QElapsedTimer turn;
    while (!done()) {
        if (limit.hasExpired()) {
            return false;
        }
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        longest = std::max(longest, turn.nsecsElapsed() / 1e6);
    }
    return true;
}

void settle()
{
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::processEvents();
    }
}

struct Round {
    // Until every file is listed and painted.
    double added = 0;
    // Leaving the screen, which takes the rows with it.
    double left = 0;
    // The longest turn of the event loop while adding.
    double longestTurn = 0;
};

// One round of the screen, in milliseconds.
std::optional<Round> screenRound(SystemTools& tools, const ScreenServices& services, const QStringList& paths,
                                 const QDeadlineTimer& limit)
{
    Round round;
    QElapsedTimer timer;
    timer.start();
    auto view = std::make_unique<ShredderView>(tools, services);
    view->resize(1000, 760);
    view->show();
    view->add(paths);
    if (!waitUntil(limit, round.longestTurn,
                   [&] { return view->targets().pendingCount() == 0 && view->rows().size() == paths.size(); })) {
        return std::nullopt;
    }
    view->grab();
    round.added = timer.nsecsElapsed() / 1e6;
    settle();
    timer.start();
    view.reset();
    round.left = timer.nsecsElapsed() / 1e6;
    return round;
}

// One round of the peer: the same files measured by the same engine, each
// listed as its measurement arrives.
std::optional<Round> peerRound(SystemTools& tools, const QStringList& paths, const QDeadlineTimer& limit)
{
    Round round;
    QElapsedTimer timer;
    timer.start();
    auto peer = std::make_unique<QListWidget>();
    peer->setUniformItemSizes(true);
    peer->resize(1000, 760);
    peer->show();
    QFileIconProvider provider;
    qsizetype arrived = 0;
    tools.measureLocations(
        paths, peer.get(), [&](const QString& path, const std::optional<SystemTools::Measurement>& measurement) {
            ++arrived;
            if (measurement) {
                const QFileInfo info(path);
                new QListWidgetItem(provider.icon(info),
                                    info.fileName() + QLatin1Char(' ') + QString::number(measurement->size),
                                    peer.get());
            }
        });
    if (!waitUntil(limit, round.longestTurn, [&] { return arrived == paths.size(); })) {
        return std::nullopt;
    }
    peer->grab();
    round.added = timer.nsecsElapsed() / 1e6;
    settle();
    timer.start();
    peer.reset();
    round.left = timer.nsecsElapsed() / 1e6;
    return round;
}

// The child: one side, one count; prints "min median max" of adding, of the
// longest turn and of leaving, in ms, or "limit".
int measure(int argc, char** argv, const QString& side, int count, int rounds)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Symbols::useIconTheme();
    QTemporaryDir folder;
    const QStringList paths = makeFiles(folder.path(), count);
    MemoryDefaults defaults;
    std::unique_ptr<AppModel> model = makeModel(defaults);
    const ScreenServices services = ScreenServices::real();
    const QDeadlineTimer limit{std::chrono::seconds(kLimitSeconds)};
    std::vector<double> added;
    std::vector<double> turns;
    std::vector<double> left;
    for (int round = 0; round < rounds; ++round) {
        const std::optional<Round> ms = side == QStringLiteral("screen")
            ? screenRound(model->systemTools(), services, paths, limit)
            : peerRound(model->systemTools(), paths, limit);
        if (!ms) {
            QTextStream(stdout) << "limit\n";
            return 0;
        }
        added.push_back(ms->added);
        turns.push_back(ms->longestTurn);
        left.push_back(ms->left);
    }
    QTextStream out(stdout);
    for (const Stats& s : {stats(added), stats(turns), stats(left)}) {
        out << s.min << ' ' << s.median << ' ' << s.max << ' ';
    }
    out << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--side") {
        return measure(argc, argv, QString::fromLatin1(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string self = QFile::decodeName(argv[0]).toStdString();
    QTextStream out(stdout);
    out << "Shredder, files added at once and listed as measured, " << rounds << " rounds (ms: min median max; peak "
        << "resident MiB), load " << bench::loadAverage() << "\n";
    for (const int count : kCounts) {
        double medians[2] = {0, 0};
        int side = 0;
        for (const char* name : {"screen", "peer"}) {
            const bench::Run run =
                bench::runProgram({self, "--side", name, std::to_string(count), std::to_string(rounds)});
            const QStringList figures = QString::fromStdString(run.output).split(QLatin1Char(' '));
            out << "  " << count << " files, " << (side == 0 ? "screen" : "peer QListWidget") << ": ";
            if (!run.ok) {
                out << "failed";
            } else if (figures.size() != 9) {
                out << "still adding after " << kLimitSeconds << " s";
            } else {
                out << "added " << figures.mid(0, 3).join(QLatin1Char(' ')) << ", longest turn "
                    << figures.mid(3, 3).join(QLatin1Char(' ')) << ", left " << figures.mid(6).join(QLatin1Char(' '));
                medians[side] = figures.at(1).toDouble();
            }
            out << ", peak " << run.peakKiB / 1024 << " MiB\n";
            out.flush();
            ++side;
        }
        if (medians[0] > 0 && medians[1] > 0) {
            out << "  " << count << " files, ratio screen / peer of adding (median): " << medians[0] / medians[1]
                << "\n";
        }
    }
    out << "  load at the end " << bench::loadAverage() << "\n";
    return 0;
}
