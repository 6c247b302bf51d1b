#pragma once

#include "support/FixtureTree.h"

#include <QProcess>
#include <QString>

namespace harborlite::test {

// A D-Bus daemon of the test's own, listening on a socket in a temporary
// folder and ended with the object, so no test reaches the desktop's session
// bus. Empty address when dbus-daemon is not installed or did not start.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Whether dbus-daemon can be started here.
    static bool isInstalled();

    const QString& address() const { return address_; }

private:
    FixtureTree tree_;
    QProcess daemon_;
    QString address_;
};

} // namespace harborlite::test
