#include "shared/MountFence.h"

#include "platform/PathText.h"
#include "platform/files/DescriptorPath.h"
#include "platform/machine/MountTable.h"
#include "shared/SharedLog.h"

#include <QDebug>

#include <algorithm>

namespace harborlite::FS {

bool MountFence::keepsOut(int folderFd, std::string_view name)
{
    std::call_once(read_, [this] {
        for (const platform::MountEntry& mount : platform::remoteMounts(platform::mountTable().get())) {
            if (mount.mountPoint != QLatin1String("/")) {
                points_.push_back(platform::pathBytes(mount.mountPoint).toStdString());
            }
        }
    });
    const auto endsWithName = [name](std::string_view point) {
        return point.size() > name.size() && point.ends_with(name) && point[point.size() - name.size() - 1] == '/';
    };
    if (std::none_of(points_.begin(), points_.end(), endsWithName)) {
        return false;
    }
    // The folder's path as the kernel keeps it, as the mount table names it.
    const std::optional<QByteArray> folder = platform::descriptorPath(folderFd);
    if (!folder) {
        return false;
    }
    std::string entry = folder->toStdString();
    if (entry.back() != '/') {
        entry += '/';
    }
    entry += name;
    if (std::find(points_.begin(), points_.end(), entry) == points_.end()) {
        return false;
    }
    qCWarning(sharedLog).noquote() << "Not entering the network file system or automount point at"
                                   << platform::pathText(entry);
    return true;
}

} // namespace harborlite::FS
