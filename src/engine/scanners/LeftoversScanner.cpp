/*
 * Reports folders in the user's Library whose names look like application identifiers that no
 * installed application claims. It reads the installed identity from the catalog once, then lists
 * the first-level, non-hidden entries of each inspected Library folder. Each name loses
 * ".savedState" and goes through `isOrphan`, which normalises team and group prefixes and then
 * checks the name against installed identifiers, names, Apple and system-owned names, and vendor
 * prefixes. Entries that survive, pass `isAllowed` and have a positive size become review items in
 * one opt-in group, sorted by size.
 */
#include "engine/scanners/LeftoversScanner.h"

#include <QCoreApplication>

#include "engine/models/SizeOrder.h"
#include "engine/scanners/ScanSteps.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"
#include "shared/Formatting.h"

namespace harborlite {

namespace {

using namespace ScanSteps;

// Folders of the user's Library, first level only, in this order.
const char* const inspectedFolders[] = {
    "Application Support", "Containers",          "Group Containers", "Saved Application State",
    "HTTPStorages",        "Application Scripts", "WebKit",
};

// Names that are never leftovers, in lower case: compared without regard to case.
const QSet<QString>& systemOwned()
{
    // Built once, on the first call, with every entry lower-cased so that lookups can lower-case
    // the name. Entries match whole names only; "com.apple.*" identifiers are caught by a separate
    // prefix check in `isOrphan`.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name : {"com.apple",
                                 "CrashReporter",
                                 "MobileSync",
                                 "AddressBook",
                                 "CallHistoryDB",
                                 "CallHistoryTransactions",
                                 "CloudDocs",
                                 "Knowledge",
                                 "SyncServices",
                                 "icdd",
                                 "FaceTime",
                                 "Dock",
                                 "Screen Sharing",
                                 "iCloud",
                                 "App Store",
                                 "Animoji",
                                 "ControlCenter",
                                 "Caches",
                                 "AddressBookSourceSync",
                                 "SyncedPreferences",
                                 "Ubiquity",
                                 "Containers",
                                 "Spotlight",
                                 "Safari",
                                 "Quick Look",
                                 "Sharing",
                                 "Sandboxed Helpers",
                                 "Notes",
                                 "Music",
                                 "Mail",
                                 "TextEdit",
                                 "Preview",
                                 "iPhone Simulator",
                                 "MobileDevice",
                                 "Xcode",
                                 "Homebrew",
                                 "Code",
                                 "Codex",
                                 "Chromium",
                                 "Firefox",
                                 "BraveSoftware",
                                 "Google",
                                 "Microsoft",
                                 "Adobe",
                                 "JetBrains",
                                 "Sublime Text",
                                 "iTerm2",
                                 "Docker",
                                 "kubectl",
                                 "helm",
                                 "npm",
                                 "pnpm",
                                 "yarn",
                                 "node",
                                 "pip",
                                 "Python",
                                 "Ruby",
                                 "Go",
                                 "Rust",
                                 "cargo",
                                 "nvm",
                                 "rbenv",
                                 "pyenv"}) {
            set.insert(QString::fromLatin1(name).toLower());
        }
        return set;
    }();
    return names;
}

bool isTeamPrefix(const QString& text)
{
    // True only for exactly ten UCS-4 characters, each an upper-case letter or a number:
    // "ABCDE12345" passes, while "abcde12345" and "ABCDE1234" fail.
    const QList<uint> characters = text.toUcs4();
    return characters.size() == 10 && std::all_of(characters.begin(), characters.end(), [](uint c) {
               return QChar::isUpper(char32_t(c)) || QChar::isNumber(char32_t(c));
           });
}

QString withoutSavedState(QString name)
{
    // Removes every occurrence, not only a trailing one: "com.foo.app.savedState" becomes
    // "com.foo.app".
    return name.remove(QStringLiteral(".savedState"));
}

} // namespace

LeftoversScanner::LeftoversScanner(AppCatalog catalog)
    : catalog_(std::move(catalog))
{
}

QString LeftoversScanner::normalize(const QString& identifier)
{
    QString result = identifier;
    // Only the text before the first dot can be a team prefix, and it is removed only when it
    // passes `isTeamPrefix`.
    const qsizetype dot = result.indexOf(QLatin1Char('.'));
    if (dot >= 0 && isTeamPrefix(result.left(dot))) {
        result = result.mid(dot + 1);
    }
    // "groups." is tried before "group.", so "groups.com.x" loses its whole prefix and does not
    // become "s.com.x". For example, "ABCDE12345.group.com.foo.shared" becomes
    // "group.com.foo.shared" and then "com.foo.shared".
    for (const QLatin1String prefix : {QLatin1String("groups."), QLatin1String("group.")}) {
        if (result.startsWith(prefix)) {
            return result.mid(prefix.size());
        }
    }
    return result;
}

bool LeftoversScanner::isOrphan(const QString& identifier, const AppCatalog::Identity& identity)
{
    const QString n = normalize(identifier);
    // Kept (not an orphan) when the normalised identifier is installed, its lower-case form is an
    // installed name, it is an Apple identifier, the raw name starts with a dot, or it is a
    // system-owned name.
    if (identity.identifiers.contains(n) || identity.names.contains(n.toLower())
        || n.startsWith(QLatin1String("com.apple.")) || identifier.startsWith(QLatin1Char('.'))
        || systemOwned().contains(n.toLower())) {
        return false;
    }
    const QStringList pieces = n.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Names with fewer than three non-empty dot pieces, or with any space, are never listed. So
    // "Slack", "com.foo" and "Foo Bar.baz.qux" are all kept.
    if (pieces.size() < 3 || n.contains(QLatin1Char(' '))) {
        return false;
    }
    // Plain character prefixes, not dot boundaries: a near name is claimed too.
    const QString vendor = pieces.at(0) + QLatin1Char('.') + pieces.at(1);
    // For example, with "com.foo.app" installed, "com.foo.app.helper" is claimed because it starts
    // with the installed identifier, and "com.foo.other" is claimed through the vendor "com.foo".
    // Only a name with no such overlap is an orphan.
    for (const QString& installed : identity.identifiers) {
        if (n.startsWith(installed) || installed.startsWith(n) || installed.startsWith(vendor)) {
            return false;
        }
    }
    return true;
}

CategoryResult LeftoversScanner::scan(const ProgressCallback& progress, const CancelPredicate& isCancelled) const
{
    CategoryResult result;
    result.category = category();
    qint64 bytesFound = 0;

    // Reported before the catalog query, which runs once for the whole scan.
    report(progress,
           {0.05, QCoreApplication::translate("LeftoversScanner", "Listing installed applications\u2026"), 0});
    const AppCatalog::Identity identity = catalog_.installedIdentity();

    QList<ScanItem> found;
    const qsizetype folderCount = qsizetype(std::size(inspectedFolders));
    for (qsizetype i = 0; i < folderCount; ++i) {
        if (cancelled(isCancelled)) {
            break;
        }
        const QString name = QString::fromLatin1(inspectedFolders[i]);
        report(progress,
               {0.1 + 0.85 * double(i) / double(folderCount),
                QCoreApplication::translate("LeftoversScanner", "Checking %1\u2026").arg(name), bytesFound});
        // When `root` yields nothing for a folder, that folder contributes no children.
        const std::optional<Root> folder = root(FS::join(FS::library(), name));
        for (const QString& child :
             folder ? FS::children(folder->location, {.includingHidden = false}) : QStringList()) {
            if (cancelled(isCancelled)) {
                break;
            }
            const QString identifier = withoutSavedState(FS::lastPathComponent(child));
            // The cheap name test runs before `isAllowed` and before any size is measured.
            if (!isOrphan(identifier, identity) || !isAllowed(child)) {
                continue;
            }
            const qint64 size = FS::size(child, {.isCancelled = isCancelled});
            // Entries that are empty or cannot be measured give 0 or less, and are dropped.
            if (size <= 0) {
                continue;
            }
            bytesFound += size;
            const std::optional<QDateTime> changed = FS::modificationDate(child);
            const QString detail = QCoreApplication::translate("LeftoversScanner", "Last changed %1")
                                       .arg(changed ? Format::relativeDate(*changed)
                                                    : QCoreApplication::translate("LeftoversScanner", "Unknown"));
            // The display name is the identifier without ".savedState"; the origin reads
            // "Library/" plus the inspected folder.
            found.append(item(child, identifier, QStringLiteral("Library/") + name, size, true, detail));
        }
    }
    sortBySize(found);
    appendIfAny(result.groups,
                {.title = QCoreApplication::translate("LeftoversScanner", "Orphaned Support Files"),
                 .subtitle = QCoreApplication::translate(
                     "LeftoversScanner", "No installed application claims these folders \u2014 review before removing"),
                 .symbol = QStringLiteral("shippingbox"),
                 .isOptIn = true,
                 .items = found,
                 .isExpanded = false});

    report(progress, {1.0, QCoreApplication::translate("LeftoversScanner", "Leftovers scan complete"), bytesFound});
    // Stamped after the work is done, like the other scanners.
    result.scannedAt = platform::now();
    return result;
}

} // namespace harborlite
