// The clean of many small cache files, one item each, against `rm -rf` and
// `gio trash` of the same files: permanent mode against rm, Trash mode
// against gio.
//
//   removal_peers [rounds=5] [items=50000] [mounts=120]
//
// The files lie in a home of their own under SCRATCH (default /tmp), 1,000 to
// a cache folder, 1 to 4,096 bytes each. Each side gets a fresh copy of the
// tree, written and synced before the clock starts, and the sides take turns
// round by round, the order turning each round, so a burst of load on a
// shared machine falls on all of them alike. Ours runs in this process: the
// plan is made when the tree is (a scan makes it, long before the clean) and
// the clock covers Remover::remove alone. The peers run as child processes,
// their start-up included; rm is given the cache folders, gio the files
// themselves, as many to a call as the kernel takes.
//
// Run as root, the table is made again in a mount namespace of the
// benchmark's own with `mounts` more file systems mounted (a desktop with
// many snaps), which nothing else sees and which ends with the benchmark.
#include "engine/removal/Remover.h"
#include "platform/PathText.h"
#include "platform/files/PlannedLocation.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/XdgDataHome.h"

#include "PeerProgram.h"
#include "RoundStats.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace harborlite;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFilesPerFolder = 1000;
// Room left for the environment below the kernel's limit on arguments.
constexpr std::size_t kArgumentBytes = 1 << 20;

struct World {
    QString home;
    QString cache;
    QStringList folders;
    QStringList files;
};

void writeFile(const QByteArray& path, std::size_t size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string bytes(size, 'c');
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        std::perror(path.constData());
        std::exit(1);
    }
    ::close(fd);
}

// The cache folders and their files, the Trash emptied; synced, so no
// write-back of the set-up falls into a side's time.
void makeTree(const World& world, int items)
{
    QDir(world.cache).removeRecursively();
    QDir(world.home + QStringLiteral("/.local/share/Trash")).removeRecursively();
    for (int i = 0; i < items; ++i) {
        const QString& folder = world.folders[i / kFilesPerFolder];
        if (i % kFilesPerFolder == 0) {
            QDir().mkpath(folder);
        }
        writeFile(platform::pathBytes(world.files[i]), std::size_t(i * 37 % 4096 + 1));
    }
    ::sync();
}

World worldAt(const QString& root, int items)
{
    World world;
    world.home = root + QStringLiteral("/home");
    world.cache = world.home + QStringLiteral("/.cache");
    for (int i = 0; i < items; ++i) {
        if (i % kFilesPerFolder == 0) {
            world.folders.append(world.cache + QStringLiteral("/app") + QString::number(i / kFilesPerFolder));
        }
        world.files.append(world.folders.last() + QStringLiteral("/entry-") + QString::number(i)
                           + QStringLiteral(".cache"));
    }
    return world;
}

bool filesGone(const World& world)
{
    struct stat st { };
    for (const QString& file : world.files) {
        if (::lstat(platform::pathBytes(file).constData(), &st) == 0) {
            return false;
        }
    }
    return true;
}

struct Side {
    const char* label;
    // Times one act on a fresh tree; false when it failed.
    std::function<bool(double& seconds)> act;
    std::vector<double> seconds;
    bool ok = true;
};

// Ours: plan the files, then time the removal.
Side ours(const char* label, RemovalMode mode, const World& world, int items, std::vector<double>& planning)
{
    return {label,
            [mode, &world, items, &planning](double& seconds) {
                makeTree(world, items);
                const auto planStart = Clock::now();
                const QList<platform::PlannedLocation> planned = platform::planLocations(world.files);
                planning.push_back(std::chrono::duration<double>(Clock::now() - planStart).count());
                const auto start = Clock::now();
                const CleanupReport report = Remover(mode).remove(planned, false);
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                if (!report.failures.isEmpty()) {
                    std::fprintf(stderr, "%s\n", qPrintable(report.failures.first().reason));
                }
                return report.removed == items && report.failures.isEmpty() && filesGone(world);
            },
            {}};
}

// Splits the paths into as few commands `head` + paths as the kernel takes.
std::vector<std::vector<std::string>> batched(const std::vector<std::string>& head, const QStringList& paths)
{
    std::vector<std::vector<std::string>> commands;
    std::size_t bytes = kArgumentBytes;
    for (const QString& path : paths) {
        const std::string argument = platform::pathBytes(path).toStdString();
        if (bytes + argument.size() + 1 + sizeof(char*) > kArgumentBytes) {
            commands.push_back(head);
            bytes = 0;
        }
        bytes += argument.size() + 1 + sizeof(char*);
        commands.back().push_back(argument);
    }
    return commands;
}

// A peer: `head` given the paths, in as few commands as the kernel takes,
// run one after the other.
Side peer(const char* label, const std::vector<std::string>& head, const QStringList& paths, const World& world,
          int items)
{
    return {label,
            [commands = batched(head, paths), &world, items](double& seconds) {
                makeTree(world, items);
                bool ok = true;
                seconds = 0;
                for (const std::vector<std::string>& command : commands) {
                    const bench::Run run = bench::runProgram(command);
                    seconds += run.seconds;
                    ok = ok && run.ok;
                }
                return ok && filesGone(world);
            },
            {}};
}

void printRatios(const Side& ourSide, const Side& peerSide)
{
    if (!ourSide.ok || !peerSide.ok || ourSide.seconds.size() != peerSide.seconds.size()) {
        return;
    }
    std::vector<double> ratios;
    for (std::size_t r = 0; r < ourSide.seconds.size(); ++r) {
        ratios.push_back(ourSide.seconds[r] / peerSide.seconds[r]);
    }
    const bench::Stats ratio = bench::stats(ratios);
    std::printf("%s takes %.2fx the time of %s (rounds: min %.2fx median %.2fx max %.2fx)\n", ourSide.label,
                bench::stats(ourSide.seconds).median / bench::stats(peerSide.seconds).median, peerSide.label, ratio.min,
                ratio.median, ratio.max);
}

int mountCount()
{
    int lines = 0;
    if (std::FILE* file = std::fopen("/proc/self/mountinfo", "r")) {
        for (int c; (c = std::fgetc(file)) != EOF;) {
            lines += c == '\n' ? 1 : 0;
        }
        std::fclose(file);
    }
    return lines;
}

void compare(const World& world, int items, int rounds, const char* title)
{
    std::vector<double> planning;
    std::vector<Side> sides = {
        ours("Remover permanent", RemovalMode::permanent, world, items, planning),
        peer("rm -rf", {"rm", "-rf", "--"}, world.folders, world, items),
        ours("Remover trash", RemovalMode::trash, world, items, planning),
        peer("gio trash", {"gio", "trash", "--"}, world.files, world, items),
    };
    std::vector<double> loads;
    for (int round = -1; round < rounds; ++round) {
        if (round >= 0) {
            loads.push_back(bench::loadAverage());
        }
        for (std::size_t k = 0; k < sides.size(); ++k) {
            Side& side = sides[(k + std::size_t(round + 1)) % sides.size()];
            double seconds = 0;
            if (side.ok && !side.act(seconds)) {
                side.ok = false;
            }
            if (side.ok && round >= 0) {
                side.seconds.push_back(seconds);
            }
        }
    }
    const bench::Stats load = bench::stats(loads);
    std::printf("\n== %s: %d files, one item each, %d in a folder; %d mounts; %d rounds after one warm-up\n", title,
                items, kFilesPerFolder, mountCount(), rounds);
    std::printf("load average (1 min) at each round: min %.2f median %.2f max %.2f on %ld processors\n", load.min,
                load.median, load.max, ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-18s %8s %8s %8s %10s\n", "", "min s", "median s", "max s", "us/item");
    for (const Side& side : sides) {
        if (!side.ok || side.seconds.empty()) {
            std::printf("%-18s (failed or not available)\n", side.label);
            continue;
        }
        const bench::Stats t = bench::stats(side.seconds);
        std::printf("%-18s %8.3f %8.3f %8.3f %10.1f\n", side.label, t.min, t.median, t.max, t.median * 1e6 / items);
    }
    const bench::Stats plan = bench::stats(planning);
    std::printf("(the plans, made before each of our runs: min %.3f median %.3f max %.3f s)\n", plan.min, plan.median,
                plan.max);
    printRatios(sides[0], sides[1]);
    printRatios(sides[2], sides[3]);
}

// A mount namespace of our own, its mounts private, with `count` small
// tmpfs mounts below `folder`; false when that is not allowed.
bool addMounts(const QString& folder, int count)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::perror("mount namespace");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray point = platform::pathBytes(folder + QStringLiteral("/m") + QString::number(i));
        if (::mkdir(point.constData(), 0755) != 0
            || ::mount("bench", point.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
            std::perror(point.constData());
            return false;
        }
    }
    return true;
}

void removeMounts(const QString& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        ::umount2(platform::pathBytes(folder + QStringLiteral("/m") + QString::number(i)).constData(), MNT_DETACH);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int items = argc > 2 ? std::max(kFilesPerFolder, std::atoi(argv[2])) : 50000;
    const int mounts = argc > 3 ? std::max(0, std::atoi(argv[3])) : 120;
    const char* scratch = std::getenv("SCRATCH");
    QTemporaryDir root(QString::fromLocal8Bit(scratch != nullptr ? scratch : "/tmp")
                       + QStringLiteral("/harborlite-removal-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder\n");
        return 1;
    }
    const World world = worldAt(root.path(), items);
    const QString data = world.home + QStringLiteral("/.local/share");
    QDir().mkpath(data);
    platform::Seam<QString>::Override home(platform::homeFolder(), world.home);
    platform::Seam<QString>::Override dataHome(platform::xdgDataHome(), data);
    ::setenv("HOME", platform::pathBytes(world.home).constData(), 1);
    ::setenv("XDG_DATA_HOME", platform::pathBytes(data).constData(), 1);

    compare(world, items, rounds, "the machine's own mounts");
    if (mounts == 0) {
        return 0;
    }
    if (::geteuid() != 0) {
        std::printf("\n(the table with %d more mounts needs root: a mount namespace of its own)\n", mounts);
        return 0;
    }
    const QString mountFolder = root.path() + QStringLiteral("/mounts");
    QDir().mkpath(mountFolder);
    if (addMounts(mountFolder, mounts)) {
        compare(world, items, rounds, "with more mounts");
    }
    removeMounts(mountFolder, mounts);
    return 0;
}
