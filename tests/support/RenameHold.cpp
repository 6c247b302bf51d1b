/*
 * Lets a test act at the moment a forked child renames. The constructor opens a socket pair and
 * starts a thread in serve(). In the child, holdInChild installs a seccomp filter that turns
 * rename calls into user notifications and sends the kernel's listener back over the pair. serve()
 * then receives each notification, calls atRename_ with the source folder and lets the call go on.
 * unavailable() wakes and joins the thread through the eventfd, so it must run before the
 * descriptors are closed.
 */
#include "support/RenameHold.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace harborlite::test {

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
// With no known architecture, holdInChild reports ENOSYS and installs no filter.
constexpr std::uint32_t kArchitecture = 0;
#endif

// What the child tells: 0 and the listener, or the errno of the step that failed.
struct Handover {
    int error = 0;
};

// The folder an entry is moved out of: the rename's first folder descriptor,
// or the child's working folder for a rename by paths.
QString fromFolder(const seccomp_notif& request)
{
    // renameat and renameat2 take the source folder's descriptor as their first argument; rename
    // resolves relative paths against the working folder.
    const bool atFolder = request.data.nr == SYS_renameat || request.data.nr == SYS_renameat2;
    const int folder = atFolder ? int(request.data.args[0]) : AT_FDCWD;
    // For pid 1234 calling renameat(7, ...) this reads /proc/1234/fd/7; for rename it reads
    // /proc/1234/cwd.
    const std::string link = "/proc/" + std::to_string(request.pid)
        + (folder == AT_FDCWD ? std::string("/cwd") : "/fd/" + std::to_string(folder));
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    // readlink does not terminate the text, so only `length` bytes are used; a failure gives an
    // empty folder.
    return length > 0 ? QFile::decodeName(QByteArray(target.data(), qsizetype(length))) : QString();
}

} // namespace

RenameHold::RenameHold(AtRename atRename)
    : atRename_(std::move(atRename))
{
    // A sequenced-packet pair keeps the handover as one message, so its error and the descriptor
    // attached to it arrive together.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel_) != 0) {
        unavailable_ = QStringLiteral("no channel to a child");
        return;
    }
    stopper_ = ::eventfd(0, EFD_CLOEXEC);
    // The thread starts before the fork so it is already waiting when the child sends; the child
    // gets a copy of this object but not the thread.
    server_ = std::thread([this] { serve(); });
}

RenameHold::~RenameHold()
{
    // Stops and joins the server first, so it no longer polls descriptors closed below.
    unavailable();
    for (const int fd : {channel_[0], channel_[1], stopper_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool RenameHold::holdInChild()
{
    Handover handover;
    int listener = -1;
    if (kArchitecture == 0) {
        handover.error = ENOSYS;
    } else {
        // Trace: a call of another ABI jumps to instruction 2 and is allowed; renameat2 jumps 3
        // from instruction 4 to 8, renameat 2 from 5 to 8, rename 1 from 6 to 8, which notifies;
        // anything else falls to 7 and is allowed. Where SYS_rename does not exist, instruction 6
        // repeats the renameat test so the offsets stay the same.
        std::array<sock_filter, 9> program{{
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 3, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 2, 0),
#ifdef SYS_rename
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, 1, 0),
#else
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 1, 0),
#endif
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        }};
        const sock_fprog filter{std::uint16_t(program.size()), program.data()};
        // The kernel installs a filter for a process without CAP_SYS_ADMIN only once
        // no-new-privileges is set.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
            handover.error = errno;
        } else {
            // NEW_LISTENER makes the call return a descriptor from which the filter's
            // notifications are read.
            listener = int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
            handover.error = listener < 0 ? errno : 0;
        }
    }
    iovec payload{&handover, sizeof handover};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr message{};
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    // The descriptor travels as SCM_RIGHTS in the control data; on failure only the errno is sent.
    if (listener >= 0) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* rights = CMSG_FIRSTHDR(&message);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &listener, sizeof listener);
    }
    const bool sent = ::sendmsg(channel_[1], &message, 0) == ssize_t(sizeof handover);
    // The parent holds its own copy once the message is sent, so the child's copy is closed to
    // leave the listener with the parent.
    if (listener >= 0) {
        ::close(listener);
    }
    return sent && handover.error == 0;
}

std::optional<QString> RenameHold::unavailable()
{
    // The eventfd wakes serve() from either poll; a second call finds the thread already joined
    // and only returns the reason.
    if (server_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopper_, &one, sizeof one);
        server_.join();
    }
    return unavailable_;
}

void RenameHold::serve()
{
    // The child's word first: the listener, or why there is none.
    std::array<pollfd, 2> waiting{{{channel_[0], POLLIN, 0}, {stopper_, POLLIN, 0}}};
    while (::poll(waiting.data(), waiting.size(), -1) < 0 && errno == EINTR) { }
    // Only the stopper woke the poll, so no message ever came from the child.
    if (waiting[0].revents == 0) {
        unavailable_ = QStringLiteral("the child never asked for its renames to be held");
        return;
    }
    Handover handover;
    iovec payload{&handover, sizeof handover};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr message{};
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    int listener = -1;
    // MSG_CMSG_CLOEXEC keeps the received listener out of any program this process executes later.
    if (::recvmsg(channel_[0], &message, MSG_CMSG_CLOEXEC) == ssize_t(sizeof handover)) {
        if (const cmsghdr* rights = CMSG_FIRSTHDR(&message); rights != nullptr && rights->cmsg_type == SCM_RIGHTS) {
            std::memcpy(&listener, CMSG_DATA(rights), sizeof listener);
        }
    }
    if (listener < 0) {
        unavailable_ = QStringLiteral("the kernel cannot hold a child's system calls here: %1")
                           .arg(QString::fromUtf8(std::strerror(handover.error)));
        return;
    }
    // The kernel's structures may have grown since these headers.
    seccomp_notif_sizes sizes{};
    ::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes);
    // Each buffer is the larger of the kernel's size and the header's size, so neither the kernel
    // nor this code writes past it.
    std::vector<char> requestBuffer(std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    std::vector<char> responseBuffer(std::max<std::size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
    auto* request = reinterpret_cast<seccomp_notif*>(requestBuffer.data());
    auto* response = reinterpret_cast<seccomp_notif_resp*>(responseBuffer.data());
    // Until the child has ended (the listener hangs up) or this object ends.
    std::array<pollfd, 2> watched{{{listener, POLLIN, 0}, {stopper_, POLLIN, 0}}};
    while (true) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // A hang-up on the listener means no process remains under the filter; an event on the
        // stopper means the object is ending.
        if (watched[1].revents != 0 || (watched[0].revents & (POLLHUP | POLLERR)) != 0) {
            break;
        }
        // The receive ioctl refuses a buffer that is not zeroed.
        std::fill(requestBuffer.begin(), requestBuffer.end(), 0);
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0) {
            // A failed receive, such as for a call the child abandoned, is skipped and the loop
            // waits again.
            continue;
        }
        // The child's rename stays blocked in the kernel for as long as atRename_ runs.
        atRename_(fromFolder(*request));
        std::fill(responseBuffer.begin(), responseBuffer.end(), 0);
        response->id = request->id;
        // CONTINUE lets the kernel carry out the rename as the child asked, once atRename_ has
        // returned.
        response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, response);
    }
    ::close(listener);
}

} // namespace harborlite::test
