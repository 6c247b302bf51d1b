/*
 * Writes a whole file after creating its parent folders; a failed step or a short write returns
 * false.
 */
#include "support/WriteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace harborlite::test {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace harborlite::test
