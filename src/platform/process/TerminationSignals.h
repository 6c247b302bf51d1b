#pragma once

#include "platform/files/FileDescriptor.h"

#include <QObject>

#include <array>
#include <memory>

#include <csignal>

class QSocketNotifier;

namespace harborlite::platform {

// Turns the signals that ask a program to end (SIGTERM from a logout or a
// service manager, SIGHUP when the session or the terminal goes, SIGINT from
// Ctrl+C) into a Qt signal on the thread that made the object, so the program
// can quit in order and write what it still holds instead of dying on the
// spot. The handler only writes the signal's number into a pipe; the rest
// happens in the event loop. The first of them is the request, heard once;
// what follows belongs to it: a SIGHUP is always the same request (a logout's
// scope sends one right after its SIGTERM, and the kernel may hand over the
// pair in either order), while a second SIGTERM or SIGINT, which someone sent
// because the first was not enough, ends the program at once by its default
// action while it is still ending in order. A signal the program was started
// with ignored (nohup) stays ignored. One object at a time per process; the
// dispositions it found come back when it goes, unless the program has set
// one since.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    static constexpr std::array<int, 3> kHandled{SIGTERM, SIGHUP, SIGINT};

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe could not be made or another object listens already.
    bool isListening() const { return notifier_ != nullptr; }

signals:
    // The request to end, once: the number of the signal that made it.
    void received(int signalNumber);

private:
    void drain();

    FileDescriptor readEnd_;
    FileDescriptor writeEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // What each handled signal did before; installed_ marks those replaced.
    std::array<struct sigaction, kHandled.size()> previous_{};
    std::array<bool, kHandled.size()> installed_{};
};

} // namespace harborlite::platform
