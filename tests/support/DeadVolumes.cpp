/*
 * Mounts FUSE volumes in a forked child that enters namespaces of its own, then takes their device
 * descriptors back over a socket pair and serves them from a thread here. The server answers the
 * kernel's greeting on each volume and, when a program is given, the first volume's requests. It
 * counts every other request as a look and leaves it unanswered. The child then re-runs the test
 * with a variable naming the tree root, so in the rerun inside() runs the body below volumes that
 * never answer. The parent waits on the child's output, a process handle and the look counter, and
 * aborts the connections when the run hangs.
 */
#include "support/DeadVolumes.h"

#include "support/EventWait.h"
#include "support/OwnNamespaces.h"
#include "support/TestRerun.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace harborlite::test {

namespace {

// Set in the child's environment to the root of the parent's tree.
constexpr char rootVariable[] = "HARBORLITE_TEST_DEAD_VOLUMES_ROOT";

// At most this many volumes at once, handed over in one message.
constexpr std::size_t kMaxVolumes = 8;

// The steps of the child before it runs the test, as it reports them.
enum Step : int { ready, privateNamespace, userMap, privateMounts, openDevice, mountVolume, handOver, runTest };

// Steps come from the child's report; ready, runTest and any unknown number all read as running
// the test.
const char* stepText(int step)
{
    switch (step) {
    case privateNamespace:
        return "a mount namespace of its own";
    case userMap:
        return "a user namespace mapping root";
    case privateMounts:
        return "private mounts";
    case openDevice:
        return "opening /dev/fuse";
    case mountVolume:
        return "a FUSE mount";
    case handOver:
        return "handing the volumes over";
    default:
        return "running the test";
    }
}

// The kernel's greeting answered: protocol 7.31, small transfers, no features.
void answerGreeting(int device, std::uint64_t unique)
{
    struct {
        fuse_out_header header;
        fuse_init_out init;
    } reply{};
    // Header and init reply go out in one write, since the device takes each reply as a single
    // message.
    reply.header.len = sizeof reply;
    reply.header.unique = unique;
    reply.init.major = FUSE_KERNEL_VERSION;
    reply.init.minor = 31;
    reply.init.max_write = 4096;
    reply.init.max_background = 16;
    reply.init.congestion_threshold = 12;
    [[maybe_unused]] const ssize_t written = ::write(device, &reply, sizeof reply);
}

// The name of the extended attribute whose query sends a serving volume's
// server away.
constexpr char awayAttribute[] = "user.harborlite.away";

// The node of the one file a serving volume holds.
constexpr std::uint64_t programNode = 2;

// Writes a reply: the header, then `size` bytes of `body`.
void reply(int device, std::uint64_t unique, int error, const void* body = nullptr, std::size_t size = 0)
{
    fuse_out_header header{};
    // An error reply carries only the header, so the body counts toward the length only when error
    // is 0.
    header.len = std::uint32_t(sizeof header + (error == 0 ? size : 0));
    // FUSE expects a negated errno in the header.
    header.error = -error;
    header.unique = unique;
    // The body part is left off when it is empty, so a header-only reply is one iovec.
    std::array<iovec, 2> parts{{{&header, sizeof header}, {const_cast<void*>(body), error == 0 ? size : 0}}};
    [[maybe_unused]] const ssize_t written = ::writev(device, parts.data(), parts[1].iov_len > 0 ? 2 : 1);
}

// The attributes of the volume's root folder or of its program.
fuse_attr attributesOf(std::uint64_t node, qint64 programSize)
{
    fuse_attr attr{};
    attr.ino = node;
    attr.uid = 0;
    attr.gid = 0;
    attr.blksize = 4096;
    // Node 1 is the root folder; any other node is described as the program file.
    if (node == FUSE_ROOT_ID) {
        attr.mode = S_IFDIR | 0755;
        attr.nlink = 2;
    } else {
        attr.mode = S_IFREG | 0755;
        attr.nlink = 1;
        attr.size = std::uint64_t(programSize);
        // Blocks are in 512-byte units, rounded up: 1000 bytes gives 2.
        attr.blocks = (attr.size + 511) / 512;
    }
    return attr;
}

} // namespace

DeadVolumes::DeadVolumes(const QStringList& mountPoints, const DeadVolumeSettings& settings)
{
    // With a program to serve, volume 0 answers requests until the away attribute is queried.
    if (!settings.program.isEmpty()) {
        QFile program(settings.program);
        if (!program.open(QIODevice::ReadOnly)) {
            unavailable_ = "no program to serve at " + settings.program;
            return;
        }
        program_ = program.readAll();
        answering_ = true;
    }
    const std::string type = settings.type.toStdString();
    // The variable carries the tree root to the rerun, where inside() finds it.
    const TestRerun rerun({{rootVariable, QFile::encodeName(tree_.root()).toStdString()}});
    // Everything the child needs is made before it is forked: between fork
    // and exec it only makes system calls. It opens the volumes' devices
    // itself, inside its namespaces (the kernel mounts a device only for the
    // user namespace that opened it), and hands them over to be served here.
    std::vector<std::string> targets;
    for (const QString& point : mountPoints) {
        targets.push_back(QFile::encodeName(tree_.folder(point)).toStdString());
    }
    // 1 to 8 volumes, since the descriptor hand-over buffer holds kMaxVolumes descriptors.
    if (targets.empty() || targets.size() > kMaxVolumes) {
        unavailable_ = QStringLiteral("1 to %1 volumes can be mounted").arg(kMaxVolumes);
        return;
    }
    // rootmode=40000 is the octal type of a folder; user 0 and group 0 own the mount. Each
    // volume's text gets its own fd= prefix.
    constexpr std::string_view optionsAfterDevice = ",rootmode=40000,user_id=0,group_id=0";
    // 64 bytes per volume fit "fd=", up to 10 digits, this 36-character tail and the terminator:
    // 50 at most.
    std::vector<std::array<char, 64>> options(targets.size());
    const bool asRoot = ::geteuid() == 0;
    const std::string userMapping = rootMapping(::geteuid());
    const std::string groupMapping = rootMapping(::getegid());
    int channel[2];
    int output[2];
    // SOCK_SEQPACKET keeps each report one message with its descriptors; the pipe gathers the
    // child's stdout and stderr.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        unavailable_ = QStringLiteral("no channel to a child");
        return;
    }
    child_ = ::fork();
    if (child_ == 0) {
        // A report, with the devices once they are mounted.
        const auto tell = [&](int step, const int* devices, std::size_t count) {
            // errno is captured at the time of the report, so a failing step sends the error of
            // the call that failed.
            const int report[2] = {step, errno};
            iovec payload{const_cast<int*>(report), sizeof report};
            alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * kMaxVolumes)> control{};
            msghdr message{};
            message.msg_iov = &payload;
            message.msg_iovlen = 1;
            if (count > 0) {
                message.msg_control = control.data();
                // The control length covers just the descriptors sent, not the whole buffer.
                message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
                cmsghdr* rights = CMSG_FIRSTHDR(&message);
                rights->cmsg_level = SOL_SOCKET;
                rights->cmsg_type = SCM_RIGHTS;
                rights->cmsg_len = CMSG_LEN(sizeof(int) * count);
                std::memcpy(CMSG_DATA(rights), devices, sizeof(int) * count);
            }
            // Succeeds only when the whole 8-byte report was sent.
            return ::sendmsg(channel[1], &message, 0) == ssize_t(sizeof report);
        };
        const auto fail = [&](int step) {
            tell(step, nullptr, 0);
            ::_exit(127);
        };
        // A child held by a volume ends once this process is gone: its end
        // closes the servers' descriptors.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        // !asRoot is passed with both root mappings; the result names the step that failed.
        const NamespaceStep entered = enterOwnNamespaces(!asRoot, userMapping, groupMapping);
        if (entered != NamespaceStep::entered) {
            fail(entered == NamespaceStep::unshare       ? privateNamespace
                     : entered == NamespaceStep::userMap ? userMap
                                                         : privateMounts);
        }
        std::array<int, kMaxVolumes> devices{};
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // Opened non-blocking; serve polls these descriptors and skips reads that give EAGAIN.
            devices[i] = ::open("/dev/fuse", O_RDWR | O_CLOEXEC | O_NONBLOCK);
            if (devices[i] < 0) {
                fail(openDevice);
            }
            char* text = options[i].data();
            text = std::copy_n("fd=", 3, text);
            // The descriptor number goes into the options, telling the kernel which open device
            // serves the mount.
            text = std::to_chars(text, options[i].data() + options[i].size(), devices[i]).ptr;
            *std::copy(optionsAfterDevice.begin(), optionsAfterDevice.end(), text) = '\0';
            if (::mount("me@host:", targets[i].c_str(), type.c_str(), MS_NOSUID | MS_NODEV, options[i].data()) != 0) {
                fail(mountVolume);
            }
        }
        // The ready report carries every device. The child's own copies are close-on-exec, so
        // after execve the parent holds the only server ends.
        if (!tell(ready, devices.data(), targets.size())) {
            fail(handOver);
        }
        ::execve(rerun.program(), rerun.arguments(), rerun.environment());
        // execve returns only when it fails.
        fail(runTest);
    }
    ::close(channel[1]);
    ::close(output[1]);
    // Non-blocking, so waitUntil can drain whatever output is there and go back to polling.
    outputFd_ = output[0];
    ::fcntl(outputFd_, F_SETFL, O_NONBLOCK);
    if (child_ < 0) {
        ::close(channel[0]);
        unavailable_ = QStringLiteral("no child process");
        return;
    }
    // -1 stays when no report arrives, so a child that ended silently is not taken as ready.
    int report[2] = {-1, 0};
    iovec payload{report, sizeof report};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * kMaxVolumes)> control{};
    msghdr message{};
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t got = 0;
    // Retried while interrupted by a signal.
    while ((got = ::recvmsg(channel[0], &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) { }
    ::close(channel[0]);
    for (cmsghdr* rights = CMSG_FIRSTHDR(&message); got > 0 && rights != nullptr;
         rights = CMSG_NXTHDR(&message, rights)) {
        if (rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS) {
            // The count comes from the message length: for 3 descriptors, CMSG_LEN(12) -
            // CMSG_LEN(0) = 12 bytes, 3 ints.
            const std::size_t count = (rights->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            devices_.resize(count);
            std::memcpy(devices_.data(), CMSG_DATA(rights), sizeof(int) * count);
        }
    }
    // The pidfd turns readable when the child ends, so waitUntil can poll for the end beside the
    // output and the looks.
    childHandle_ = int(::syscall(SYS_pidfd_open, child_, 0));
    // Missing readiness, devices or handle: the child is reaped here and the reason is kept for
    // the caller to skip with.
    if (report[0] != ready || devices_.size() != targets.size() || childHandle_ < 0) {
        ::waitpid(child_, &status_, 0);
        ended_ = true;
        unavailable_ = report[0] != ready
            ? QStringLiteral("mounting a network volume is not possible here: %1 failed: %2")
                  .arg(QString::fromUtf8(stepText(report[0])), QString::fromUtf8(std::strerror(report[1])))
            : QStringLiteral("the child's volumes or a process handle (pidfd_open) are missing");
        return;
    }
    // stopper_ wakes the server to stop; looked_ is non-blocking so draining it never stalls
    // waitUntil.
    stopper_ = ::eventfd(0, EFD_CLOEXEC);
    looked_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    server_ = std::thread([this] { serve(); });
}

DeadVolumes::~DeadVolumes()
{
    // abort() stops the server and closes the devices before a child still running is killed and
    // reaped within kWaitLimit.
    abort();
    if (!ended_ && child_ > 0) {
        ::kill(child_, SIGKILL);
        waitForEnd(kWaitLimit);
    }
    for (const int fd : {stopper_, looked_, childHandle_, outputFd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::optional<QString> DeadVolumes::inside()
{
    // Set only in the environment given to the rerun child.
    const char* root = std::getenv(rootVariable);
    return root != nullptr ? std::optional<QString>(QFile::decodeName(root)) : std::nullopt;
}

bool DeadVolumes::sendAway(const QString& volume)
{
    char value = 0;
    // Succeeds when the query fails with ENODATA. That query makes answer() return false, so
    // volume 0 stops answering and its later requests go unanswered.
    return ::getxattr(QFile::encodeName(volume + "/program").constData(), awayAttribute, &value, sizeof value) < 0
        && errno == ENODATA;
}

bool DeadVolumes::answer(int device, const char* request, std::size_t size)
{
    fuse_in_header header{};
    std::memcpy(&header, request, sizeof header);
    const char* body = request + sizeof header;
    // Assumes the request holds at least a header; serve only passes reads that do.
    const std::size_t bodySize = size - sizeof header;
    const std::uint64_t node = header.nodeid;
    const bool known = node == FUSE_ROOT_ID || node == programNode;
    switch (header.opcode) {
    case FUSE_LOOKUP: {
        // Only "program" in the root folder exists; strnlen bounds the name to the bytes read.
        if (node != FUSE_ROOT_ID || std::string_view(body, strnlen(body, bodySize)) != "program") {
            reply(device, header.unique, ENOENT);
            return true;
        }
        fuse_entry_out entry{};
        entry.nodeid = programNode;
        entry.generation = 1;
        entry.attr = attributesOf(programNode, program_.size());
        reply(device, header.unique, 0, &entry, sizeof entry);
        return true;
    }
    case FUSE_GETATTR: {
        fuse_attr_out out{};
        out.attr = attributesOf(node, program_.size());
        reply(device, header.unique, known ? 0 : ENOENT, &out, sizeof out);
        return true;
    }
    case FUSE_OPEN: {
        fuse_open_out out{};
        out.fh = 1;
        // Only the program can be opened; opening the root folder is refused with EACCES.
        reply(device, header.unique, node == programNode ? 0 : EACCES, &out, sizeof out);
        return true;
    }
    case FUSE_READ: {
        fuse_read_in in{};
        std::memcpy(&in, body, std::min(bodySize, sizeof in));
        // Offset and count are clamped to the program: for 1000 bytes, offset 900 and size 4096
        // give 100 bytes; an offset past the end gives none.
        const qint64 from = std::min<qint64>(qint64(in.offset), program_.size());
        const qint64 count = std::min<qint64>(qint64(in.size), program_.size() - from);
        reply(device, header.unique, 0, program_.constData() + from, std::size_t(count));
        return true;
    }
    case FUSE_GETXATTR: {
        // The attribute name follows the fixed fuse_getxattr_in part of the body.
        const std::size_t nameAt = sizeof(fuse_getxattr_in);
        const bool away = bodySize > nameAt
            && std::string_view(body + nameAt, strnlen(body + nameAt, bodySize - nameAt)) == awayAttribute;
        // The program holds no attributes: the kernel asks for its
        // capabilities as it starts it.
        reply(device, header.unique, ENODATA);
        // false switches off answering for volume 0 after this reply.
        return !away;
    }
    case FUSE_FLUSH:
    case FUSE_RELEASE:
        reply(device, header.unique, 0);
        return true;
    default:
        // Not a request of this file system: the kernel does without it.
        reply(device, header.unique, ENOSYS);
        return true;
    }
}

void DeadVolumes::serve()
{
    std::vector<pollfd> watched;
    for (const int device : devices_) {
        watched.push_back({device, POLLIN, 0});
    }
    watched.push_back({stopper_, POLLIN, 0});
    // A request is read whole or not at all: room for the largest write.
    std::vector<char> request(1 << 20);
    while (true) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The stopper is the last slot; any event on it ends the server.
        if (watched.back().revents != 0) {
            return;
        }
        // i + 1 < size leaves out the stopper slot.
        for (std::size_t i = 0; i + 1 < watched.size(); ++i) {
            if (watched[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(watched[i].fd, request.data(), request.size());
            if (n < 0 && errno == EAGAIN) {
                continue;
            }
            if (n < ssize_t(sizeof(fuse_in_header))) {
                // Unmounted, its namespace gone: nothing more comes.
                watched[i].fd = -1;
                continue;
            }
            fuse_in_header header{};
            std::memcpy(&header, request.data(), sizeof header);
            if (header.opcode == FUSE_INIT) {
                // The greeting is answered on every volume so each mount can complete.
                answerGreeting(watched[i].fd, header.unique);
            } else if (i == 0 && answering_) {
                answering_ = answer(watched[i].fd, request.data(), std::size_t(n));
            } else if (header.opcode != FUSE_INTERRUPT && header.opcode != FUSE_FORGET
                       && header.opcode != FUSE_BATCH_FORGET && header.opcode != FUSE_RELEASE) {
                ++looks_;
                const std::uint64_t one = 1;
                // Wakes waitUntil's poll so it can test its condition again.
                [[maybe_unused]] const ssize_t written = ::write(looked_, &one, sizeof one);
            }
        }
    }
}

void DeadVolumes::abort()
{
    // Joinable only when the constructor got as far as starting the server.
    if (server_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopper_, &one, sizeof one);
        server_.join();
    }
    // Closing the last server ends of the devices aborts the FUSE connections, so requests still
    // waiting on them fail.
    for (const int device : devices_) {
        ::close(device);
    }
    devices_.clear();
}

void DeadVolumes::signal(int number) const
{
    if (child_ > 0 && !ended_) {
        ::kill(child_, number);
    }
}

bool DeadVolumes::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<char, 4096> buffer{};
    // What the child wrote and is there to read now.
    const auto read = [&] {
        ssize_t n = 0;
        // Loops until end of file; EAGAIN returns with the descriptor kept, while end of file or
        // any error other than EINTR closes it.
        while (outputFd_ >= 0 && (n = ::read(outputFd_, buffer.data(), buffer.size())) != 0) {
            if (n > 0) {
                output_.append(buffer.data(), qsizetype(n));
            } else if (errno == EAGAIN) {
                return;
            } else if (errno != EINTR) {
                break;
            }
        }
        if (outputFd_ >= 0) {
            ::close(outputFd_);
            outputFd_ = -1;
        }
    };
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A child that ended with the condition unmet gives false at once.
        if (ended_ || left.count() <= 0) {
            return false;
        }
        // After the output is closed its slot holds -1, which poll ignores.
        std::array<pollfd, 3> watched{{{outputFd_, POLLIN, 0}, {childHandle_, POLLIN, 0}, {looked_, POLLIN, 0}}};
        // An interrupted poll falls through, and the loop tests the condition again.
        if (::poll(watched.data(), watched.size(), int(left.count())) < 0 && errno != EINTR) {
            return false;
        }
        if (watched[2].revents != 0) {
            std::uint64_t count = 0;
            // Draining the counter keeps poll from waking at once again; the count itself is kept
            // in looks_ by the server.
            [[maybe_unused]] const ssize_t got = ::read(looked_, &count, sizeof count);
        }
        if (watched[0].revents != 0) {
            read();
        }
        if (watched[1].revents != 0) {
            // The pidfd is readable, so the child has ended: it is reaped and its last output
            // read.
            while (::waitpid(child_, &status_, 0) < 0 && errno == EINTR) { }
            ended_ = true;
            read();
        }
    }
    return true;
}

bool DeadVolumes::waitForEnd(std::chrono::milliseconds limit)
{
    return waitUntil([this] { return ended_; }, limit);
}

bool DeadVolumes::endsWithin(std::chrono::milliseconds limit)
{
    if (waitForEnd(limit)) {
        return true;
    }
    // On a hang, aborting the connections lets the stuck calls fail so the child can end and be
    // reaped.
    abort();
    waitForEnd(kWaitLimit);
    return false;
}

void belowDeadVolumes(const QStringList& mountPoints, const std::function<void(const QString& root)>& body,
                      const DeadVolumeSettings& settings)
{
    // In the rerun, the variable is set, so the body runs below the volumes and nothing else is
    // done.
    if (const std::optional<QString> root = DeadVolumes::inside()) {
        body(*root);
        return;
    }
    DeadVolumes volumes(mountPoints, settings);
    if (volumes.unavailable()) {
        // GTEST_SKIP returns from this function, so nothing below runs when no volume could be
        // mounted.
        GTEST_SKIP() << volumes.unavailable()->toStdString();
    }
    const bool ended = volumes.endsWithin(kWaitLimit);
    EXPECT_TRUE(ended) << "the run below a dead volume hung for " << kWaitLimit.count()
                       << " s; it ended only once the volumes' connections were aborted";
    // Any counted look means something touched a volume that never answers.
    EXPECT_EQ(volumes.looks(), 0) << "something looked below a dead volume";
    const TestRerun rerun({});
    // The rerun's exit status and output decide whether the test passed.
    rerun.judge(volumes.status(), volumes.output().toStdString(), "below dead volumes");
}

} // namespace harborlite::test
