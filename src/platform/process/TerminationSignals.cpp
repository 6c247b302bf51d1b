#include "platform/process/TerminationSignals.h"

#include "platform/ErrorDescription.h"
#include "platform/PlatformLog.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

// The pipe's writing end, for the handler, which can reach nothing else; -1
// while no object listens.
std::atomic<int> writingEnd{-1};
// Whether the request to end has been heard since the object listens: what
// comes after it is the same request, or a second one that ends at once.
std::atomic<bool> heard{false};

void noteSignal(int number)
{
    // Only what a handler may do: calls that never block, errno kept.
    const int saved = errno;
    if (number != SIGHUP) {
        // A SIGTERM or SIGINT after this one ends the program at once, as if
        // no one listened. A hangup never does: a logout sends one right after
        // its SIGTERM, and the kernel hands a process its pending signals
        // lowest number first, so the pair may come in either order.
        struct sigaction standard { };
        standard.sa_handler = SIG_DFL;
        for (const int insistent : {SIGTERM, SIGINT}) {
            struct sigaction current { };
            if (::sigaction(insistent, nullptr, &current) == 0 && current.sa_handler == noteSignal) {
                ::sigaction(insistent, &standard, nullptr);
            }
        }
    }
    const int fd = writingEnd.load();
    if (fd >= 0 && !heard.exchange(true)) {
        const auto byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(platformLog).noquote() << "The termination signals cannot be handled:" << errorDescription(errno);
        return;
    }
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);
    int none = -1;
    if (!writingEnd.compare_exchange_strong(none, writeEnd_.get())) {
        qCWarning(platformLog) << "The termination signals are handled elsewhere in this process already.";
        return;
    }
    heard.store(false);
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action { };
    action.sa_handler = noteSignal;
    // One handler at a time: the pair a logout sends never interleaves.
    sigemptyset(&action.sa_mask);
    for (const int handled : kHandled) {
        sigaddset(&action.sa_mask, handled);
    }
    // Interrupted calls go on: the program notices the signal in its event loop.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kHandled.size(); ++i) {
        struct sigaction found { };
        if (::sigaction(kHandled[i], nullptr, &found) != 0 || found.sa_handler == SIG_IGN) {
            continue;
        }
        installed_[i] = ::sigaction(kHandled[i], &action, &previous_[i]) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < kHandled.size(); ++i) {
        struct sigaction current { };
        // One the program has set since (the widget host ignores a late
        // hangup while it ends) stays as it was set.
        if (installed_[i] && ::sigaction(kHandled[i], nullptr, &current) == 0
            && (current.sa_handler == noteSignal || current.sa_handler == SIG_DFL)) {
            ::sigaction(kHandled[i], &previous_[i], nullptr);
        }
    }
    if (notifier_) {
        writingEnd.store(-1);
    }
}

void TerminationSignals::drain()
{
    unsigned char numbers[64];
    while (true) {
        const ssize_t got = ::read(readEnd_.get(), numbers, sizeof numbers);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        for (ssize_t i = 0; i < got; ++i) {
            emit received(numbers[i]);
        }
    }
}

} // namespace harborlite::platform
