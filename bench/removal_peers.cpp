// The clean of many cache items against `rm -rf` and `gio trash` of the same
// items: permanent mode against rm, Trash mode against gio.
//
//   removal_peers [rounds=5] [items=50000] [mounts=120]
//
// Three kinds of items, each timed on its own: 50,000 empty files and 50,000
// files of 1 to 4,096 bytes, one item each, 1,000 to a cache folder (empty
// files show the work itself: on a disk mounted with `discard` every freed
// block costs both sides alike and hides it), and 500 folders of 100 such
// files, one item each. Each kind is timed on the disk, in a home of its own
// under SCRATCH (default /var/tmp), then on a tmpfs mounted in a mount
// namespace of the benchmark's own (where no disk hides the work), then on
// that tmpfs again with `mounts` more file systems mounted (a desktop with
// many snaps), which nothing else sees and which end with the benchmark.
//
// Each side gets a fresh copy of the tree, written and synced before the
// clock starts, and the sides take turns round by round, the order turning
// each round, so a burst of load on a shared machine falls on all of them
// alike. Ours runs in this process: the plan is made when the tree is (a
// scan makes it, long before the clean, and measures the folders it lists)
// and the clock covers Remover::remove alone. The peers run as child
// processes, their start-up included; rm is given the cache folders, gio the
// items themselves, as many to a call as the kernel takes.
#include "engine/removal/Remover.h"
#include "platform/PathText.h"
#include "platform/files/PlannedLocation.h"
#include "platform/machine/HomeFolder.h"
#include "platform/machine/XdgDataHome.h"
#include "shared/FileSystem.h"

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

// Room left for the environment below the kernel's limit on arguments.
constexpr std::size_t kArgumentBytes = 1 << 20;

struct Kind {
    const char* name;
    int filesPerFolder;
    bool empty; // files of 0 bytes, else 1 to 4,096
    bool foldersAreItems; // each folder is one item, else each file
};

struct World {
    QString home;
    QString cache;
    QStringList folders;
    QStringList files;
    QStringList items;
    bool empty = false;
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
void makeTree(const World& world)
{
    QDir(world.cache).removeRecursively();
    QDir(world.home + QStringLiteral("/.local/share/Trash")).removeRecursively();
    for (const QString& folder : world.folders) {
        QDir().mkpath(folder);
    }
    for (qsizetype i = 0; i < world.files.size(); ++i) {
        writeFile(platform::pathBytes(world.files[i]), world.empty ? 0 : std::size_t(i * 37 % 4096 + 1));
    }
    ::sync();
}

World worldAt(const QString& root, const Kind& kind, int files)
{
    World world;
    world.home = root + QStringLiteral("/home");
    world.cache = world.home + QStringLiteral("/.cache");
    world.empty = kind.empty;
    for (int i = 0; i < files; ++i) {
        if (i % kind.filesPerFolder == 0) {
            world.folders.append(world.cache + QStringLiteral("/app") + QString::number(i / kind.filesPerFolder));
        }
        world.files.append(world.folders.last() + QStringLiteral("/entry-") + QString::number(i)
                           + QStringLiteral(".cache"));
    }
    world.items = kind.foldersAreItems ? world.folders : world.files;
    return world;
}

bool itemsGone(const World& world)
{
    struct stat st { };
    for (const QString& item : world.items) {
        if (::lstat(platform::pathBytes(item).constData(), &st) == 0) {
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

// Ours: plan the items as a scan lists them (a folder with its size), then
// time the removal.
Side ours(const char* label, RemovalMode mode, const World& world, std::vector<double>& planning)
{
    return {label,
            [mode, &world, &planning](double& seconds) {
                makeTree(world);
                const auto planStart = Clock::now();
                QList<platform::PlannedLocation> planned = platform::planLocations(world.items);
                for (platform::PlannedLocation& location : planned) {
                    if (location.kind == platform::PlannedLocation::Kind::folder) {
                        location.size = FS::size(location.shown);
                    }
                }
                planning.push_back(std::chrono::duration<double>(Clock::now() - planStart).count());
                const auto start = Clock::now();
                const CleanupReport report = Remover(mode).remove(planned, false);
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                if (!report.failures.isEmpty()) {
                    std::fprintf(stderr, "%s\n", qPrintable(report.failures.first().reason));
                }
                return report.removed == world.items.size() && report.failures.isEmpty() && itemsGone(world);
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
Side peer(const char* label, const std::vector<std::string>& head, const QStringList& paths, const World& world)
{
    return {label,
            [commands = batched(head, paths), &world](double& seconds) {
                makeTree(world);
                bool ok = true;
                seconds = 0;
                for (const std::vector<std::string>& command : commands) {
                    const bench::Run run = bench::runProgram(command);
                    seconds += run.seconds;
                    ok = ok && run.ok;
                }
                return ok && itemsGone(world);
            },
            {}};
}

void printRatios(const Side& ourSide, const Side& peerSide)
{
    if (!ourSide.ok || !peerSide.ok || ourSide.seconds.size() != peerSide.seconds.size()) {
        return;
    }
    std::vector<double> ratios;
    std::string rounds;
    for (std::size_t r = 0; r < ourSide.seconds.size(); ++r) {
        ratios.push_back(ourSide.seconds[r] / peerSide.seconds[r]);
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, " %.2f", ratios.back());
        rounds += ratio;
    }
    const bench::Stats ratio = bench::stats(ratios);
    std::printf("%s takes %.2fx the time of %s (rounds: min %.2fx median %.2fx max %.2fx; each:%s)\n", ourSide.label,
                bench::stats(ourSide.seconds).median / bench::stats(peerSide.seconds).median, peerSide.label, ratio.min,
                ratio.median, ratio.max, rounds.c_str());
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

void compare(const QString& root, const Kind& kind, int files, int rounds, const char* place)
{
    const World world = worldAt(root, kind, files);
    std::vector<double> planning;
    std::vector<Side> sides = {
        ours("Remover permanent", RemovalMode::permanent, world, planning),
        peer("rm -rf", {"rm", "-rf", "--"}, world.folders, world),
        ours("Remover trash", RemovalMode::trash, world, planning),
        peer("gio trash", {"gio", "trash", "--"}, world.items, world),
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
    QDir(world.cache).removeRecursively();
    QDir(world.home + QStringLiteral("/.local/share/Trash")).removeRecursively();
    const bench::Stats load = bench::stats(loads);
    std::printf("\n== %s, %s: %lld items (%d files, %d to a folder); %d mounts; %d rounds after one warm-up\n",
                kind.name, place, qlonglong(world.items.size()), files, kind.filesPerFolder, mountCount(), rounds);
    std::printf("load average (1 min) at each round: min %.2f median %.2f max %.2f on %ld processors\n", load.min,
                load.median, load.max, ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-18s %8s %8s %8s %10s\n", "", "min s", "median s", "max s", "us/item");
    for (const Side& side : sides) {
        if (!side.ok || side.seconds.empty()) {
            std::printf("%-18s (failed or not available)\n", side.label);
            continue;
        }
        const bench::Stats t = bench::stats(side.seconds);
        std::printf("%-18s %8.3f %8.3f %8.3f %10.1f\n", side.label, t.min, t.median, t.max,
                    t.median * 1e6 / double(world.items.size()));
    }
    const bench::Stats plan = bench::stats(planning);
    std::printf("(the plans, made before each of our runs: min %.3f median %.3f max %.3f s)\n", plan.min, plan.median,
                plan.max);
    printRatios(sides[0], sides[1]);
    printRatios(sides[2], sides[3]);
}

// The home folder, its data folder and the peers' environment pointed at
// `place`/home while the tables of that place are made.
class HomeAt {
public:
    explicit HomeAt(const QString& place)
        : home_(place + QStringLiteral("/home"))
        , data_(home_ + QStringLiteral("/.local/share"))
        , homeSeam_(platform::homeFolder(), home_)
        , dataSeam_(platform::xdgDataHome(), data_)
    {
        QDir().mkpath(data_);
        ::setenv("HOME", platform::pathBytes(home_).constData(), 1);
        ::setenv("XDG_DATA_HOME", platform::pathBytes(data_).constData(), 1);
    }

private:
    QString home_;
    QString data_;
    platform::Seam<QString>::Override homeSeam_;
    platform::Seam<QString>::Override dataSeam_;
};

void compareKinds(const QString& root, int files, int rounds, const char* place)
{
    const HomeAt home(root);
    const std::vector<Kind> kinds = {
        {"empty files", 1000, true, false},
        {"files of 1-4,096 bytes", 1000, false, false},
        {"folders of 100 files", 100, false, true},
    };
    for (const Kind& kind : kinds) {
        compare(root, kind, files, rounds, place);
    }
}

bool writeProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0) {
        ::close(fd);
    }
    return written;
}

// A mount namespace of our own, its mounts private (and, for a user other
// than root, a user namespace where it is root); false when that is not
// allowed. Entered before any thread starts, so every thread shares it.
bool enterMountNamespace()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            return false;
        }
    } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
               || !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
               || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// `count` small tmpfs mounts below `folder`.
bool addMounts(const QString& folder, int count)
{
    QDir().mkpath(folder);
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

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int files = argc > 2 ? std::max(1000, std::atoi(argv[2]) / 1000 * 1000) : 50000;
    const int mounts = argc > 3 ? std::max(0, std::atoi(argv[3])) : 120;
    const bool ownNamespace = enterMountNamespace();
    const char* scratch = std::getenv("SCRATCH");
    QTemporaryDir root(QString::fromLocal8Bit(scratch != nullptr ? scratch : "/var/tmp")
                       + QStringLiteral("/harborlite-removal-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder\n");
        return 1;
    }
    const QString disk = root.path() + QStringLiteral("/disk");
    const QString memory = root.path() + QStringLiteral("/tmpfs");
    QDir().mkpath(memory);

    compareKinds(disk, files, rounds, "on the disk");
    if (!ownNamespace) {
        std::printf("\n(the tmpfs tables need a mount namespace of the benchmark's own, which this system refused)\n");
        return 0;
    }
    if (::mount("bench", platform::pathBytes(memory).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2g") != 0) {
        std::perror("tmpfs");
        return 1;
    }
    compareKinds(memory, files, rounds, "on a tmpfs");
    if (mounts > 0 && addMounts(root.path() + QStringLiteral("/mounts"), mounts)) {
        compareKinds(memory, files, rounds, "on a tmpfs with more mounts");
    }
    // The scratch folder is removed once the file systems on it are gone.
    ::umount2(platform::pathBytes(memory).constData(), MNT_DETACH);
    for (int i = 0; i < mounts; ++i) {
        ::umount2(platform::pathBytes(root.path() + QStringLiteral("/mounts/m") + QString::number(i)).constData(),
                  MNT_DETACH);
    }
    return 0;
}
