/*
 * Walks a folder tree depth first without recursion. Chain keeps one Level per entered folder on a
 * stack and holds at most kMaxOpenLevels descriptors. run takes entries from the top level, calls
 * the visitor on each, and goes down through enter into folders the visitor lets through. Each
 * folder is listed in full when it is entered, its names packed into one buffer, so a shallow
 * folder's descriptor can be closed while deeper levels run. When the walk climbs back to a level
 * whose parent was closed, reopenParentOf reaches the parent through ".." and checks that it is
 * the same folder by device and inode. path_ holds the path shown to the visitor and is cut back
 * as each level ends.
 */
#include "shared/BoundedWalk.h"

#include "platform/files/MountRoot.h"
#include "shared/FolderListing.h"
#include "shared/MountFence.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace harborlite::FS {

namespace {

// Where one name sits in Level::names, its length, and the type the listing gave for it.
struct Slot {
    std::uint32_t offset = 0;
    // 16 bits hold any single name, since Linux names are at most 255 bytes.
    std::uint16_t length = 0;
    unsigned char type = DT_UNKNOWN;
};

struct Level {
    BoundedWalk::Folder folder;
    std::string name;
    std::size_t pathLength = 0;
    std::string names; // the listing, each name followed by a NUL
    std::vector<Slot> slots;
    // Index of the next slot to visit.
    std::size_t next = 0;
};

// Turns st_mode into the DT_ values the listing uses, for entries the listing gave as DT_UNKNOWN.
unsigned char typeOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return DT_DIR;
    case S_IFREG:
        return DT_REG;
    case S_IFLNK:
        return DT_LNK;
    case S_IFIFO:
        return DT_FIFO;
    case S_IFSOCK:
        return DT_SOCK;
    case S_IFCHR:
        return DT_CHR;
    case S_IFBLK:
        return DT_BLK;
    default:
        return DT_UNKNOWN;
    }
}

class Chain {
public:
    Chain(const BoundedWalk::Visitor& visitor, BoundedWalk::Options options)
        : visitor_(visitor)
        , options_(options)
        , listing_(options.fence != nullptr ? *options.fence : ownFence_)
    {
    }
    ~Chain()
    {
        // Levels still on the stack when run returns stopped or lost are closed here; descriptors
        // already closed hold -1 and are passed over.
        for (const Level& level : levels_) {
            if (level.folder.fd >= 0) {
                ::close(level.folder.fd);
            }
        }
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // `openFolder`: the folder itself, already open, or -1 to open `name`.
    BoundedWalk::Outcome run(int parentFd, const std::string& name, int openFolder)
    {
        // path_ starts as the name given; every deeper path is built onto it.
        path_ = name;
        if (!enter(parentFd, name, openFolder)) {
            return BoundedWalk::Outcome::stopped;
        }
        while (!levels_.empty()) {
            Level& top = levels_.back();
            if (top.next < top.slots.size()) {
                // The slot is copied and next is advanced before the visitor runs, because enter
                // may push a level and move levels_, which leaves `top` dangling.
                const Slot slot = top.slots[top.next++];
                const char* entryName = top.names.data() + slot.offset;
                unsigned char type = slot.type;
                if (type == DT_UNKNOWN) {
                    struct stat st { };
                    // An entry that cannot be stat'd, for example one removed since the listing,
                    // is skipped without telling the visitor.
                    if (::fstatat(top.folder.fd, entryName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                        continue;
                    }
                    type = typeOf(st.st_mode);
                }
                BoundedWalk::Folder shown = top.folder;
                shown.path = path_;
                const BoundedWalk::Step step = visitor_.entry
                    ? visitor_.entry(shown, {std::string_view(entryName, slot.length), type})
                    : BoundedWalk::Step::go;
                if (step == BoundedWalk::Step::stop) {
                    return BoundedWalk::Outcome::stopped;
                }
                // Only real folders are entered: a link to a folder has the type DT_LNK and is
                // never followed.
                if (step == BoundedWalk::Step::go && type == DT_DIR) {
                    const std::string child(entryName, slot.length);
                    const int parent = top.folder.fd;
                    const std::size_t back = path_.size();
                    // No second slash is added, so "/" and "usr" give "/usr".
                    if (path_.empty() || path_.back() != '/') {
                        path_ += '/';
                    }
                    path_ += child;
                    const bool goOn = enter(parent, child, -1);
                    // A pushed level records a pathLength equal to path_.size(). When the child
                    // was skipped or failed, back() is still the parent, whose length differs, so
                    // the child's name is cut off again.
                    if (levels_.back().pathLength != path_.size() || !goOn) {
                        path_.resize(back);
                    }
                    if (!goOn) {
                        return BoundedWalk::Outcome::stopped;
                    }
                }
                continue;
            }
            const std::size_t index = levels_.size() - 1;
            // The parent is reopened before the level goes, since leave receives its descriptor
            // and the next pass lists from it. If the parent cannot be reached again, the walk
            // ends as lost.
            if (index > 0 && levels_[index - 1].folder.fd < 0 && !reopenParentOf(index)) {
                return BoundedWalk::Outcome::lost;
            }
            const int parent = index > 0 ? levels_[index - 1].folder.fd : parentFd;
            // The name is moved out first, because pop_back destroys the level.
            const std::string left = std::move(top.name);
            ::close(top.folder.fd);
            levels_.pop_back();
            --openLevels_;
            if (!levels_.empty()) {
                path_.resize(levels_.back().pathLength);
            }
            // leave runs after the folder's descriptor is closed. For the starting folder, the
            // parent is the parentFd given to run.
            if (visitor_.leave && !visitor_.leave(parent, left)) {
                return BoundedWalk::Outcome::stopped;
            }
        }
        return BoundedWalk::Outcome::completed;
    }

private:
    // Opens the folder `name` of the open folder `parentFd` (or the folder
    // open at `openFolder`), telling whether it is the root of another mount:
    // a folder the walk starts at is judged only with its parent given.
    static int open(int parentFd, const std::string& name, int openFolder, bool& anotherMount)
    {
        anotherMount = false;
        if (openFolder >= 0) {
            // "." of an open folder is that folder, reached without any name.
            const int fd = ::openat(openFolder, ".", FolderListing::kOpenFlags);
            // "." gives a new descriptor, so the caller keeps its own. With AT_FDCWD as the
            // parent, the folder is never judged a mount root.
            anotherMount = fd >= 0 && parentFd != AT_FDCWD && platform::isMountRoot(parentFd, fd);
            return fd;
        }
        return parentFd != AT_FDCWD ? FolderListing::openBelow(parentFd, name.c_str(), anotherMount)
                                    : FolderListing::open(parentFd, name.c_str());
    }

    // Opens, lists and shows one folder; false when the walk is to stop.
    bool enter(int parentFd, const std::string& name, int openFolder)
    {
        bool anotherMount = false;
        const int fd = open(parentFd, name, openFolder, anotherMount);
        struct stat st { };
        // The fstat supplies the device and inode that reopenParentOf later checks against.
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            const int error = errno;
            if (fd >= 0) {
                ::close(fd);
            }
            // openFailed decides whether the walk goes on. Without it the folder is reported as
            // skipped and the walk continues.
            if (visitor_.openFailed) {
                return visitor_.openFailed(parentFd, name, error);
            }
            FolderListing::reportSkipped(parentFd, name.c_str(), error);
            return true;
        }
        Level level;
        level.folder = {fd, st.st_dev, st.st_ino, levels_.size(), {}, 0, anotherMount};
        if (anotherMount && visitor_.mount) {
            BoundedWalk::Folder shown = level.folder;
            shown.path = path_;
            const BoundedWalk::Step step = visitor_.mount(shown);
            // From the mount visitor, skip drops this folder and the walk carries on; stop ends
            // the walk.
            if (step != BoundedWalk::Step::go) {
                ::close(fd);
                return step == BoundedWalk::Step::skip;
            }
        }
        level.name = name;
        level.pathLength = path_.size();
        // The one listing is reused for every folder, and each folder is read to the end before
        // its level is pushed.
        listing_.reset(fd);
        while (const struct dirent64* entry = listing_.next()) {
            // Any name starting with '.' is dropped when skipHidden is set.
            if (options_.skipHidden && entry->d_name[0] == '.') {
                continue;
            }
            const std::size_t length = std::char_traits<char>::length(entry->d_name);
            level.slots.push_back({std::uint32_t(level.names.size()), std::uint16_t(length), entry->d_type});
            // The NUL is stored too, so entryName can be passed to fstatat as a C string.
            level.names.append(entry->d_name, length + 1);
        }
        // A listing error is passed on in the folder rather than stopping the walk; the entries
        // read before it are still visited.
        level.folder.listingError = listing_.error();
        if (options_.nameOrder) {
            const std::string& names = level.names;
            // Byte order, so "B" sorts before "a".
            std::sort(level.slots.begin(), level.slots.end(), [&names](const Slot& a, const Slot& b) {
                return std::string_view(names.data() + a.offset, a.length)
                    < std::string_view(names.data() + b.offset, b.length);
            });
        }
        BoundedWalk::Folder shown = level.folder;
        shown.path = path_;
        const BoundedWalk::Step step = visitor_.enter ? visitor_.enter(shown) : BoundedWalk::Step::go;
        // skip from enter closes the folder and goes on without visiting its entries; stop ends
        // the walk.
        if (step != BoundedWalk::Step::go) {
            ::close(fd);
            return step == BoundedWalk::Step::skip;
        }
        levels_.push_back(std::move(level));
        ++openLevels_;
        // Runs after the push, so the new folder counts toward the limit.
        closeShallowLevels();
        return true;
    }

    void closeShallowLevels()
    {
        // Closes descriptors from the shallowest level down until the count is back at the limit;
        // their names and slots stay, so those levels can still be walked later.
        for (std::size_t i = 0; openLevels_ > BoundedWalk::kMaxOpenLevels && i < levels_.size(); ++i) {
            int& fd = levels_[i].folder.fd;
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
                --openLevels_;
            }
        }
    }

    bool reopenParentOf(std::size_t index)
    {
        BoundedWalk::Folder& parent = levels_[index - 1].folder;
        // The ".." of the still-open child. The device and inode check keeps a folder that was
        // moved or replaced meanwhile from being used; ESTALE is left in errno for that case.
        const int fd = ::openat(levels_[index].folder.fd, "..", FolderListing::kOpenFlags);
        struct stat st { };
        if (fd < 0) {
            return false;
        }
        if (::fstat(fd, &st) != 0 || st.st_dev != parent.device || st.st_ino != parent.inode) {
            ::close(fd);
            errno = ESTALE;
            return false;
        }
        parent.fd = fd;
        // The reopened parent counts again, so the next closeShallowLevels sees the true number.
        ++openLevels_;
        return true;
    }

    const BoundedWalk::Visitor& visitor_;
    const BoundedWalk::Options options_;
    MountFence ownFence_;
    FolderListing listing_;
    std::vector<Level> levels_;
    std::size_t openLevels_ = 0;
    std::string path_;
};

} // namespace

BoundedWalk::Outcome BoundedWalk::run(int parentFd, const std::string& name, const Visitor& visitor, Options options)
{
    return Chain(visitor, options).run(parentFd, name, -1);
}

BoundedWalk::Outcome BoundedWalk::runOpen(int folderFd, int parentFd, const std::string& name, const Visitor& visitor,
                                          Options options)
{
    // folderFd is opened again through ".", so the caller keeps ownership of its own descriptor.
    return Chain(visitor, options).run(parentFd, name, folderFd);
}

BoundedWalk::Outcome BoundedWalk::run(int parentFd, const std::string& name, const Visitor& visitor)
{
    return run(parentFd, name, visitor, Options{});
}

} // namespace harborlite::FS
