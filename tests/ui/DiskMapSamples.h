#pragma once

#include "engine/scanners/DiskNode.h"
#include "engine/system/StorageBreakdown.h"

#include <QString>
#include <QUuid>

#include <utility>
#include <vector>

namespace harborlite::test {

// Small builders for the tests of the Ruvoz Ezaz screen and its storage panel.
inline constexpr qint64 GB = 1'000'000'000;

inline DiskNode node(const QString& url, qint64 size, bool isDirectory, std::vector<DiskNode> children = {})
{
    return {QUuid::createUuid(), url, url.section(QLatin1Char('/'), -1), size, isDirectory, std::move(children)};
}

inline StorageBreakdown::Volume volume(const QString& role, qint64 used)
{
    return {role.isEmpty() ? QStringLiteral("Other") : role, role, used};
}

// Folder-exists questions that answer yes, and no, for every folder.
inline bool anyFolder(const QString&)
{
    return true;
}

inline bool noFolder(const QString&)
{
    return false;
}

} // namespace harborlite::test
