/*
 * Looks at a path without following a symbolic link at it. entryType classifies the entry with
 * lstat, and readFile reads a regular file through RegularFile with links refused, mapping the
 * reader's statuses onto FileBytes's.
 */
#include "engine/formats/NoFollow.h"

#include "platform/PathText.h"
#include "platform/files/RegularFile.h"

#include <sys/stat.h>

#include <utility>

namespace harborlite::NoFollow {

EntryType entryType(const QString& location)
{
    struct stat st { };
    // An empty location and every lstat failure, including a denied permission, give missing.
    if (location.isEmpty() || ::lstat(platform::pathBytes(location).constData(), &st) != 0) {
        return EntryType::missing;
    }
    if (S_ISLNK(st.st_mode)) {
        return EntryType::link;
    }
    if (S_ISDIR(st.st_mode)) {
        return EntryType::folder;
    }
    // Anything else, such as a device, a pipe or a socket, is other.
    return S_ISREG(st.st_mode) ? EntryType::file : EntryType::other;
}

FileBytes readFile(const QString& location, qint64 maxBytes)
{
    using Read = platform::RegularFile::Status;
    platform::RegularFile file = platform::RegularFile::read(location, maxBytes, platform::RegularFile::Links::refuse);
    switch (file.status) {
    case Read::read:
        return {FileBytes::Status::read, std::move(file.bytes)};
    case Read::notAFile:
        return {FileBytes::Status::notAFile, {}};
    case Read::tooLarge:
        return {FileBytes::Status::tooLarge, {}};
    // Both are reported as unreadable.
    case Read::missing:
    case Read::unreadable:
        break;
    }
    return {FileBytes::Status::unreadable, {}};
}

} // namespace harborlite::NoFollow
