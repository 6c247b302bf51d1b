#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace harborlite::test {

// The environment of a program a test starts in a home of its own: HOME and
// the XDG folders inside `home`, `runtime` as its runtime folder, no leak
// check (a program that ends by exit() or is ended from outside must not fail
// for Qt's start-up allocations), and nothing of the desktop's (display, bus,
// session manager, platform choice) until the test gives it its own.
QProcessEnvironment programEnvironment(const QString& home, const QString& runtime);

} // namespace harborlite::test
