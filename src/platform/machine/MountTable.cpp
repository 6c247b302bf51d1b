/*
 * Reads the kernel's mount table and the option files beside it into MountEntry lists, and answers
 * questions about them. readMountTable parses mountinfo into entries, then gathers the options
 * given for each mount point in utab and fstab and derives each entry's trash choice from them.
 * The split helpers cut text into string views without copying fields, and unescaped turns the
 * kernel's octal escapes back into bytes. The lookups (mountHolding, mountPointBelow,
 * remoteMounts) compare paths with isBelow, where isBelow(a, b) holds when a lies at or below b.
 */
#include "platform/machine/MountTable.h"

#include "platform/PathText.h"
#include "platform/machine/HomeFolder.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

using Text = std::string_view;

Text textOf(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The pieces of `text` between characters `isSeparator` takes, empty ones
// left out unless `keepEmpty`, into `pieces`. The tables are read on every
// walk that meets a folder, so nothing here allocates per field.
template <typename Separator>
void split(Text text, Separator isSeparator, std::vector<Text>& pieces, bool keepEmpty = false)
{
    pieces.clear();
    std::size_t start = 0;
    // The loop runs one step past the end so the piece after the last separator is taken too: "a
    // b" split on spaces gives "a", "b", and with keepEmpty gives "a", "", "b".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (keepEmpty || i > start) {
                pieces.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
}

constexpr auto isNewline = [](char c) { return c == '\n'; };
constexpr auto isSpace = [](char c) { return c == ' '; };
constexpr auto isBlank = [](char c) { return c == ' ' || c == '\t'; };

// Each line of `text` (blank ones left out) split into its fields, handed to `take`.
template <typename Separator, typename Take>
void forEachLine(const QByteArray& text, Separator isSeparator, bool keepEmptyFields, Take take)
{
    std::vector<Text> lines;
    std::vector<Text> fields;
    // Lines are always split without keepEmpty, so empty lines never reach `take`; keepEmptyFields
    // applies only to fields within a line.
    split(textOf(text), isNewline, lines);
    for (const Text line : lines) {
        // The same `fields` vector is refilled for every line; the views in it point into `text`,
        // which outlives the walk.
        split(line, isSeparator, fields, keepEmptyFields);
        take(fields);
    }
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel escapes a byte as a backslash and three octal digits (\040, \134).
QByteArray unescaped(Text field)
{
    // Without a backslash there is no escape, so the field is copied as it is.
    if (field.find('\\') == Text::npos) {
        return QByteArray(field.data(), qsizetype(field.size()));
    }
    QByteArray result;
    result.reserve(qsizetype(field.size()));
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits, the first of them 0 to 3, is decoded,
        // which keeps the value within one byte: "\134" gives (1<<6)|(3<<3)|4 = 92. Any other
        // backslash, such as one near the end, is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            result.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            result.append(field[i]);
        }
    }
    return result;
}

std::optional<uint> numberOf(Text text)
{
    uint value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "", "12x" or a value beyond uint's range give nothing.
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

// "major:minor" as a device number.
std::optional<dev_t> deviceOf(Text field)
{
    const std::size_t colon = field.find(':');
    // "8:1" gives makedev(8, 1); a field with no colon or an empty major is refused here, and an
    // empty minor fails in numberOf.
    if (colon == Text::npos || colon == 0) {
        return std::nullopt;
    }
    const std::optional<uint> majorNumber = numberOf(field.substr(0, colon));
    const std::optional<uint> minorNumber = numberOf(field.substr(colon + 1));
    if (!majorNumber || !minorNumber) {
        return std::nullopt;
    }
    return makedev(*majorNumber, *minorNumber);
}

// Whether a comma-separated list holds the option as a whole.
bool hasOption(Text options, Text option)
{
    // The loop goes on while start is at most the size so that a last empty item is compared too;
    // find's npos is clamped to the size. Searching "rw,ro" for "ro" compares "rw", then "ro", and
    // a list holding "rox" does not match.
    for (std::size_t start = 0; start <= options.size();) {
        const std::size_t end = std::min(options.find(',', start), options.size());
        if (options.substr(start, end - start) == option) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The whole file; empty when it cannot be read.
QByteArray readAll(const QString& path)
{
    QByteArray text;
    const int fd = ::open(pathBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[16384];
    // A read of 0 ends the loop at end of file; EINTR retries, and any other error clears what was
    // read so that a part of the file is never returned as the whole.
    for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            text.append(buffer, n);
        } else if (errno != EINTR) {
            text.clear();
            break;
        }
    }
    ::close(fd);
    return text;
}

QList<QByteArray> optionList(Text field)
{
    QList<QByteArray> options = unescaped(field).split(',');
    // Empty items, from doubled or trailing commas, are dropped.
    options.removeAll(QByteArray());
    return options;
}

QString mountPointText(Text field)
{
    return path(pathText(unescaped(field)));
}

TrashChoice trashChoiceOf(const QList<QByteArray>& options)
{
    // x-gvfs-notrash wins when both marks appear in the options gathered for a mount point.
    if (options.contains("x-gvfs-notrash")) {
        return TrashChoice::never;
    }
    return options.contains("x-gvfs-trash") ? TrashChoice::wanted : TrashChoice::unsaid;
}

// The home as the mount table names its folders: links resolved.
QString realHome()
{
    const QString home = path(homeFolder().get());
    // realpath allocates the result, which is freed below; when it fails, as for a missing home,
    // the home is returned unresolved.
    char* real = ::realpath(pathBytes(home).constData(), nullptr);
    if (real == nullptr) {
        return home;
    }
    const QString resolved = pathText(std::string_view(real));
    std::free(real);
    return resolved;
}

} // namespace

QList<MountEntry> parseMountInfo(const QByteArray& text)
{
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    QList<MountEntry> result;
    // Empty fields are kept so that each field keeps its position in the line.
    forEachLine(text, isSpace, true, [&result](const std::vector<Text>& fields) {
        // The optional fields vary in number, so the lone "-" is searched only from index 6 on: in
        // "1 2 8:1 / /data rw shared:3 - ext4 /dev/x rw" it is at index 7, giving type "ext4",
        // source "/dev/x" and super options "rw".
        const auto separator =
            fields.size() > 6 ? std::find(fields.begin() + 6, fields.end(), Text("-")) : fields.end();
        // A line needs the separator, a type after it and a non-empty mount point, else it is
        // skipped.
        if (separator == fields.end() || separator + 1 == fields.end() || fields[4].empty()) {
            return;
        }
        const std::optional<dev_t> device = deviceOf(fields[2]);
        if (!device) {
            return;
        }
        const Text type = separator[1];
        // The source may be missing after the type; it is then empty text.
        const Text source = separator + 2 < fields.end() ? separator[2] : Text();
        // The mount's own options, then its file system's.
        const bool readOnly =
            hasOption(fields[5], "ro") || (separator + 3 < fields.end() && hasOption(separator[3], "ro"));
        // parseMountInfo leaves the trash choice to readMountTable, which sets it from the other
        // tables.
        result.append({pathText(unescaped(fields[4])), QString::fromUtf8(type.data(), qsizetype(type.size())), *device,
                       pathText(unescaped(source)), readOnly});
    });
    return result;
}

QList<MountOptions> parseUtab(const QByteArray& text)
{
    QList<MountOptions> result;
    // utab lines are KEY=value fields separated by spaces; only TARGET and OPTS are read, and a
    // line with no absolute TARGET is dropped.
    forEachLine(text, isSpace, false, [&result](const std::vector<Text>& fields) {
        MountOptions found;
        for (const Text field : fields) {
            if (field.starts_with("TARGET=")) {
                found.mountPoint = mountPointText(field.substr(7));
            } else if (field.starts_with("OPTS=")) {
                found.options = optionList(field.substr(5));
            }
        }
        if (found.mountPoint.startsWith(QLatin1Char('/'))) {
            result.append(found);
        }
    });
    return result;
}

QList<MountOptions> parseFstab(const QByteArray& text)
{
    QList<MountOptions> result;
    forEachLine(text, isBlank, false, [&result](const std::vector<Text>& fields) {
        // fstab fields are separated by blanks or tabs; a line whose first field starts with '#',
        // or with fewer than four fields, is skipped. fields[1] is the mount point and fields[3]
        // the options.
        if (fields.size() >= 4 && !fields[0].starts_with('#')) {
            result.append({mountPointText(fields[1]), optionList(fields[3])});
        }
    });
    return result;
}

QList<MountEntry> readMountTable(const MountTableFiles& files)
{
    QList<MountEntry> entries = parseMountInfo(readAll(files.mountInfo));
    QHash<QString, QList<QByteArray>> options;
    // The options given for one mount point in both files are added together, utab's first, and
    // trashChoiceOf looks at all of them.
    for (const MountOptions& given : parseUtab(readAll(files.utab)) + parseFstab(readAll(files.fstab))) {
        options[given.mountPoint] += given.options;
    }
    for (MountEntry& entry : entries) {
        // Entries are matched by exact mount-point text; one named in neither file gets an empty
        // list and so TrashChoice::unsaid.
        entry.trash = trashChoiceOf(options.value(entry.mountPoint));
    }
    return entries;
}

Seam<QList<MountEntry>>& mountTable()
{
    // The default reader is given a default-constructed MountTableFiles.
    static Seam<QList<MountEntry>> seam([] { return readMountTable({}); });
    return seam;
}

std::optional<MountEntry> mountHolding(const QList<MountEntry>& mounts, const QString& location)
{
    std::optional<MountEntry> found;
    for (const MountEntry& mount : mounts) {
        // The longest mount point at or above the location wins; with `>=`, of two entries with
        // the same mount point the later one in the list is chosen.
        if (isBelow(location, mount.mountPoint) && (!found || mount.mountPoint.size() >= found->mountPoint.size())) {
            found = mount;
        }
    }
    return found;
}

std::optional<QString> mountPointBelow(const QStringList& points, const QString& folder)
{
    for (const QString& point : points) {
        // The folder itself does not count, and the first match in list order is returned: with
        // points "/", "/home" and "/home/u/usb" and folder "/home/u", it is "/home/u/usb".
        if (point != folder && isBelow(point, folder)) {
            return point;
        }
    }
    return std::nullopt;
}

QList<MountEntry> remoteMounts(const QList<MountEntry>& mounts)
{
    QList<MountEntry> result;
    for (const MountEntry& mount : mounts) {
        if (isNetworkFileSystem(mount.fileSystemType) || isAutomountPoint(mount.fileSystemType)) {
            result.append(mount);
        }
    }
    // Most tables have none: the home is resolved only when one is there.
    if (!result.isEmpty()) {
        const QString home = realHome();
        result.removeIf([&home](const MountEntry& mount) { return isBelow(home, mount.mountPoint); });
    }
    return result;
}

QStringList mountPoints()
{
    QStringList result;
    // Mount points in table order, duplicates kept.
    for (const MountEntry& entry : mountTable().get()) {
        result.append(entry.mountPoint);
    }
    return result;
}

bool isPseudoFileSystem(const QString& type)
{
    static const QStringList pseudo = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),   QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("cgroup"),  QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("debugfs"), QStringLiteral("tracefs"),
        QStringLiteral("configfs"),   QStringLiteral("fusectl"), QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"),  QStringLiteral("pstore"),  QStringLiteral("bpf"),
        QStringLiteral("efivarfs"),   QStringLiteral("autofs"),  QStringLiteral("binfmt_misc"),
        QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"),    QStringLiteral("selinuxfs"),
        QStringLiteral("nfsd"),
    };
    // The type must equal a listed name exactly.
    return pseudo.contains(type);
}

bool isNetworkFileSystem(const QString& type)
{
    static const QStringList network = {
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),  QStringLiteral("cifs"),   QStringLiteral("smb3"),
        QStringLiteral("smbfs"),     QStringLiteral("ncpfs"), QStringLiteral("afs"),    QStringLiteral("ceph"),
        QStringLiteral("glusterfs"), QStringLiteral("9p"),    QStringLiteral("lustre"), QStringLiteral("gpfs"),
        QStringLiteral("beegfs"),    QStringLiteral("davfs"), QStringLiteral("coda"),
    };
    // FUSE file systems are user programs, most of them clients of a server
    // (sshfs, rclone, s3fs, gcsfuse, smbnetfs, GVfs...), and a program names
    // its own type: only those known to keep their files on this machine
    // count as local. fuseblk is a disk's own (NTFS, exFAT).
    static const QStringList localFuse = {
        QStringLiteral("fuseblk"),         QStringLiteral("fuse.bindfs"),         QStringLiteral("fuse.mergerfs"),
        QStringLiteral("fuse.encfs"),      QStringLiteral("fuse.gocryptfs"),      QStringLiteral("fuse.cryfs"),
        QStringLiteral("fuse.squashfuse"), QStringLiteral("fuse.fuse-overlayfs"), QStringLiteral("fuse.portal"),
        QStringLiteral("fuse.lxcfs"),
    };
    // "fuse.sshfs" and plain "fuse" count as network, while "fuseblk" and the listed local FUSE
    // types do not.
    if (type == QLatin1String("fuse") || type == QLatin1String("fuseblk") || type.startsWith(QLatin1String("fuse."))) {
        return !localFuse.contains(type);
    }
    return network.contains(type);
}

bool isAutomountPoint(const QString& type)
{
    return type == QLatin1String("autofs");
}

QString fileSystemTypeOf(dev_t device)
{
    for (const MountEntry& entry : mountTable().get()) {
        // The first entry with the device gives the type; bind mounts share a device, and no match
        // gives empty text.
        if (entry.device == device) {
            return entry.fileSystemType;
        }
    }
    return {};
}

} // namespace harborlite::platform
