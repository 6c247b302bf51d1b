/*
 * Starts a dbus-daemon with session rules on a socket in its own fixture folder, reads the address
 * the daemon prints on stdout, and kills the daemon when the object ends.
 */
#include "support/PrivateBus.h"

#include "support/EventWait.h"

#include <QStandardPaths>

namespace harborlite::test {

bool PrivateBus::isInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

PrivateBus::PrivateBus()
{
    // With no daemon, address_ stays empty, which is what tells callers there is no bus.
    if (!isInstalled()) {
        return;
    }
    // The session bus's rules, on an address of our own; the daemon writes
    // its full address once it listens.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                   QStringLiteral("--address=unix:path=") + tree_.path(QStringLiteral("bus")),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(kWaitLimitMilliseconds)) {
        return;
    }
    // Waits for a whole line, not just any output; if the daemon exits first, the loop ends and
    // the address read below is empty.
    while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running) {
        daemon_.waitForReadyRead(kWaitLimitMilliseconds);
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // kill rather than terminate, and a bounded wait, so a hung daemon cannot stall the test's
    // teardown.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(kWaitLimitMilliseconds);
    }
}

} // namespace harborlite::test
