#pragma once

#include <QByteArray>
#include <QString>

namespace harborlite::test {

// Writes the bytes to the path, creating missing folders; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace harborlite::test
