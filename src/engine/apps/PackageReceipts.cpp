/*
 * Reads installer receipts by running pkgutil and relates them to applications. thirdParty lists
 * package identifiers with --pkgs, then reads each one's info and file list, and reduces the files
 * to their topmost paths through maximalPaths. receipts picks an application's receipts from such
 * a list, matching by bundle path and by vendor prefix, and residue keeps those receipts' paths
 * that lie outside the bundle and that no other receipt claims. A tool failure drops the receipt
 * or the whole list; nothing is changed on disk.
 */
#include "engine/apps/PackageReceipts.h"

#include "engine/commands/ShellRunner.h"
#include "engine/safety/SafetyGuard.h"
#include "platform/commands/ToolTable.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace harborlite {

QString PackageReceipt::installedDescription() const
{
    // With an install time the text names the relative date and the package id; without one it
    // names only the package id.
    if (installedAt) {
        return QCoreApplication::translate("PackageReceipt", "Installed %1 by %2")
            .arg(Format::relativeDate(*installedAt), packageID);
    }
    return QCoreApplication::translate("PackageReceipt", "Installed by %1").arg(packageID);
}

namespace PackageReceipts {

namespace {

// Timeouts handed to ShellRunner::run for the package list, the info of one package and the file
// list of one package.
constexpr double kListTimeout = 30;
constexpr double kInfoTimeout = 15;
constexpr double kFilesTimeout = 30;

// The tool's output, or none when it could not run or exited non-zero.
std::optional<QString> pkgutil(const platform::ToolTable& tools, const QStringList& arguments, double timeout)
{
    try {
        const ShellRunner::Output output = ShellRunner::run(tools.pkgutil, arguments, timeout);
        // A non-zero exit and a RunError are both treated as no output, so callers only ever see a
        // missing value.
        if (output.status != 0) {
            return std::nullopt;
        }
        return output.standardOutput;
    } catch (const ShellRunner::RunError&) {
        return std::nullopt;
    }
}

bool isBlank(QChar c)
{
    // A tab or any Unicode space separator counts as a blank; line and paragraph separators do
    // not.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

// Splits at the first colon that ends a non-empty piece; a leading colon is skipped.
QStringList splitAtFirstColon(const QString& line)
{
    // ":a:b" skips its leading colon and gives "a" and "b", and "a:b:c" gives "a" and "b:c";
    // "key:" gives only "key", which receiptFor skips as having fewer than two pieces.
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) != QLatin1Char(':')) {
            continue;
        }
        if (i > start) {
            pieces << line.mid(start, i - start);
            start = i + 1;
            break;
        }
        start = i + 1;
    }
    if (start < line.size()) {
        pieces << line.mid(start);
    }
    return pieces;
}

QString appendPath(const QString& base, const QString& relative)
{
    QString tail = relative;
    // Leading slashes are removed so that the relative part is always joined below base and never
    // replaces it.
    while (tail.startsWith(QLatin1Char('/'))) {
        tail.remove(0, 1);
    }
    return FS::join(FS::path(base), tail);
}

std::optional<PackageReceipt> receiptFor(const platform::ToolTable& tools, const QString& identifier)
{
    const std::optional<QString> info = pkgutil(tools, {QStringLiteral("--pkg-info"), identifier}, kInfoTimeout);
    if (!info) {
        return std::nullopt;
    }
    PackageReceipt receipt;
    receipt.packageID = identifier;
    // The volume defaults to "/" and the location to empty when the info lacks them, so the files
    // are then placed directly under the volume.
    QString volume = QStringLiteral("/");
    QString location;
    for (const QString& line : ShellRunner::lines(*info)) {
        const QStringList pieces = splitAtFirstColon(line);
        if (pieces.size() != 2) {
            continue;
        }
        const QString key = trimmedBlanks(pieces.at(0));
        const QString value = trimmedBlanks(pieces.at(1));
        if (key == QLatin1String("version")) {
            receipt.version = value;
        } else if (key == QLatin1String("volume")) {
            volume = value;
        } else if (key == QLatin1String("location")) {
            location = value;
        } else if (key == QLatin1String("install-time")) {
            bool ok = false;
            // The C locale reads "12.5" the same way under every locale; the limit of 1e14 seconds
            // keeps seconds times 1000 within qint64.
            const double seconds = QLocale::c().toDouble(value, &ok);
            // A time that is not a finite number says nothing about the install.
            receipt.installedAt = ok && std::isfinite(seconds) && std::abs(seconds) < 1e14
                ? std::optional(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC))
                : std::nullopt;
        }
    }
    const std::optional<QString> files = pkgutil(tools, {QStringLiteral("--files"), identifier}, kFilesTimeout);
    // A package whose file list cannot be read is dropped entirely, even though its info was read.
    if (!files) {
        return std::nullopt;
    }
    // Each listed line goes below volume and location, for example "/" and "Applications" with
    // "Tool.app" yielding a path ending in "Applications/Tool.app".
    const QString root = appendPath(volume, location);
    QStringList listed;
    for (const QString& line : ShellRunner::lines(*files)) {
        listed << appendPath(root, line);
    }
    receipt.paths = maximalPaths(listed);
    return receipt;
}

bool startsWithBelow(const QString& path, const QString& root)
{
    // The path must lie strictly below the root: "/a/b" is below "/a", but "/ab" and "/a" itself
    // are not; with root "/" the check needs a second slash.
    return path.size() > root.size() && path.startsWith(root) && path.at(root.size()) == QLatin1Char('/');
}

} // namespace

const QSet<QString>& neverRemove()
{
    // Membership is exact: a path below one of these entries is not matched by this set.
    static const QSet<QString> paths = {
        "/",
        "/Applications",
        "/Library",
        "/usr",
        "/opt",
        "/opt/homebrew",
        "/bin",
        "/sbin",
        "/var",
        "/var/local",
        "/private",
        "/private/var",
        "/private/etc",
        "/etc",
        "/tmp",
        "/private/tmp",
        "/usr/local",
        "/usr/local/bin",
        "/usr/local/sbin",
        "/usr/local/lib",
        "/usr/local/share",
        "/usr/local/include",
        "/usr/local/etc",
        "/usr/local/opt",
        "/usr/local/var",
        "/usr/local/share/doc",
        "/usr/local/share/man",
        "/usr/local/share/info",
        "/usr/local/lib/pkgconfig",
        "/Library/Application Support",
        "/Library/LaunchAgents",
        "/Library/LaunchDaemons",
        "/Library/PrivilegedHelperTools",
        "/Library/Extensions",
        "/Library/Preferences",
        "/Library/Frameworks",
        "/Library/Internet Plug-Ins",
        "/Library/Audio",
        "/Library/Audio/Plug-Ins",
        "/Library/Audio/Plug-Ins/HAL",
        "/Library/Security",
        "/Library/Security/SecurityAgentPlugins",
        "/Library/Fonts",
        "/Library/QuickLook",
        "/Library/Services",
        "/Library/StartupItems",
    };
    return paths;
}

QStringList maximalPaths(const QStringList& paths)
{
    QStringList candidates;
    for (const QString& location : paths) {
        const QString path = FS::path(location);
        // Empty paths, "/" and exact neverRemove entries are dropped before sorting, so
        // "/Library/Foo" can still be kept on its own.
        if (path.size() >= 2 && !neverRemove().contains(path)) {
            candidates << path;
        }
    }
    // Sorting shortest first, and stably, keeps list order among paths of equal length; a path
    // below an already kept one is dropped, so "/a/b", "/a" and "/c" give "/a" and "/c".
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });
    QStringList kept;
    for (const QString& path : candidates) {
        const bool inside =
            std::any_of(kept.begin(), kept.end(), [&](const QString& root) { return startsWithBelow(path, root); });
        if (!inside) {
            kept << path;
        }
    }
    return kept;
}

std::optional<QString> vendorPrefix(const QString& identifier)
{
    // Empty pieces are skipped: "com.example.tool" gives "com.example", "..a..b" gives "a.b", and
    // a single piece gives none.
    const QStringList pieces = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    return pieces.at(0) + QLatin1Char('.') + pieces.at(1);
}

QList<PackageReceipt> thirdParty(const platform::ToolTable& tools)
{
    QList<PackageReceipt> result;
    // Without an executable pkgutil, or when listing fails, the result is empty; "com.apple."
    // packages are skipped before their info is read.
    if (!platform::isExecutableFile(tools.pkgutil)) {
        return result;
    }
    const std::optional<QString> list = pkgutil(tools, {QStringLiteral("--pkgs")}, kListTimeout);
    if (!list) {
        return result;
    }
    for (const QString& identifier : ShellRunner::lines(*list)) {
        if (identifier.startsWith(QLatin1String("com.apple."))) {
            continue;
        }
        if (std::optional<PackageReceipt> receipt = receiptFor(tools, identifier)) {
            result << *receipt;
        }
    }
    return result;
}

QList<PackageReceipt> receipts(const QString& appPath, const QString& bundleID,
                               const std::optional<QList<PackageReceipt>>& among, const platform::ToolTable& tools)
{
    // A given `among` is used as it is and the tool is not run.
    const QList<PackageReceipt> list = among ? *among : thirdParty(tools);
    const QString app = FS::path(appPath);
    QList<PackageReceipt> direct;
    QSet<QString> prefixes;
    for (const PackageReceipt& receipt : list) {
        const bool listsApp = std::any_of(receipt.paths.begin(), receipt.paths.end(),
                                          [&](const QString& path) { return FS::path(path) == app; });
        if (listsApp) {
            direct << receipt;
            if (const std::optional<QString> prefix = vendorPrefix(receipt.packageID)) {
                prefixes.insert(*prefix);
            }
        }
    }
    // The bundle identifier's prefix is added to those of the direct receipts, so
    // "com.example.tool" brings in "com.example.helper" even if that receipt never lists the app.
    if (const std::optional<QString> prefix = vendorPrefix(bundleID)) {
        prefixes.insert(*prefix);
    }
    if (prefixes.isEmpty()) {
        // With no prefix at all only the direct receipts are returned; otherwise the result
        // follows the order of the full list.
        return direct;
    }
    QList<PackageReceipt> result;
    for (const PackageReceipt& receipt : list) {
        const bool sharesPrefix = std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& prefix) {
            return receipt.packageID.startsWith(prefix + QLatin1Char('.'));
        });
        // A direct receipt whose id has fewer than two pieces has no prefix, and it is kept by
        // this check alone.
        if (sharesPrefix || direct.contains(receipt)) {
            result << receipt;
        }
    }
    return result;
}

QList<ResidueItem> residue(const QList<PackageReceipt>& appReceipts, const QString& appPath,
                           const QList<PackageReceipt>& allReceipts)
{
    const QString app = FS::path(appPath);
    QSet<QString> own;
    for (const PackageReceipt& receipt : appReceipts) {
        own.insert(receipt.packageID);
    }
    QSet<QString> claimed;
    // A path is claimed when any receipt that is not one of the application's own lists it.
    for (const PackageReceipt& receipt : allReceipts) {
        if (own.contains(receipt.packageID)) {
            continue;
        }
        for (const QString& path : receipt.paths) {
            claimed.insert(FS::path(path));
        }
    }
    QList<ResidueItem> result;
    QSet<QString> seen;
    for (const PackageReceipt& receipt : appReceipts) {
        for (const QString& location : receipt.paths) {
            const QString path = FS::path(location);
            // Paths that FS::isBelow places under the application are left out of the residue.
            if (FS::isBelow(path, app)) {
                continue;
            }
            // Each path is decided once, by the first of the application's receipts that lists it,
            // and that receipt is the one reported.
            if (seen.contains(path)) {
                continue;
            }
            seen.insert(path);
            if (claimed.contains(path)) {
                continue;
            }
            // A path is also skipped when it lies above or below any claimed path; for example,
            // own "/Library/Tool" against claimed "/Library/Tool/Shared".
            const bool overlapsClaim = std::any_of(claimed.begin(), claimed.end(), [&](const QString& other) {
                return startsWithBelow(path, other) || startsWithBelow(other, path);
            });
            // What remains must still exist and pass the safety guard, called with true as its
            // second argument.
            if (overlapsClaim || !FS::exists(path) || !SafetyGuard::verdict(path, true).allowed) {
                continue;
            }
            // The reported url is the location as listed, not its FS::path form.
            result << ResidueItem{location, receipt};
        }
    }
    return result;
}

} // namespace PackageReceipts

} // namespace harborlite
