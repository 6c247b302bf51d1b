/*
 * Lists installed applications from .app bundles under a set of roots, adding those of an optional
 * Linux source, and finds the support files an application leaves behind. installedApps walks each
 * existing root from searchRoots, keeps the first bundle seen for each identifier, merges Linux
 * entries whose identifiers are new and sorts by name. installedIdentity reduces that list to
 * identifiers and lower-cased names. leftoverPaths turns to supportPaths for bundles, which builds
 * paths only from single-component names and keeps those that exist and SafetyGuard allows.
 */
#include "engine/apps/AppCatalog.h"

#include "engine/apps/NameOrder.h"
#include "engine/formats/BundleInfo.h"
#include "engine/safety/SafetyGuard.h"
#include "shared/FileSystem.h"

namespace harborlite {

namespace {

// A name read from a bundle becomes a path component only when it is exactly one
// component: otherwise "../../Documents" would lead out of the Library.
bool isSafeComponent(const QString& name)
{
    // Rejects the empty name, both dot entries, any slash and any NUL: "Foo" passes, "a/b" does
    // not.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString withoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // With dot > 0 a leading dot is kept, so ".hidden" stays whole while "Editor.app" becomes
    // "Editor"; with no dot (-1) the name comes back unchanged.
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

// Without linuxApplications the catalogue holds bundles alone; sharedLibrary is the second folder
// searched for launch agent and daemon plists.
AppCatalog::AppCatalog(QStringList candidateRoots, QString sharedLibrary,
                       std::optional<LinuxApplications> linuxApplications)
    : candidateRoots_(std::move(candidateRoots))
    , sharedLibrary_(std::move(sharedLibrary))
    , linux_(std::move(linuxApplications))
{
}

QStringList AppCatalog::searchRoots() const
{
    const QStringList candidates = candidateRoots_.value_or(
        QStringList{roots::applications, roots::utilities, FS::join(FS::home(), QStringLiteral("Applications"))});
    QStringList result;
    for (const QString& root : candidates) {
        // Roots that do not exist are dropped, so the result may be empty.
        if (FS::exists(root)) {
            result << root;
        }
    }
    return result;
}

QList<InstalledApp> AppCatalog::installedApps(bool includeSizes, const std::function<bool()>& isCancelled) const
{
    QList<InstalledApp> apps;
    QSet<QString> seen;
    const QString homePath = FS::homePath();
    for (const QString& root : searchRoots()) {
        for (const QString& child : FS::children(root, {.includingHidden = false})) {
            const QString fileName = FS::lastPathComponent(child);
            // The size test rejects a bare ".app", which has no name before the extension.
            if (!fileName.endsWith(QLatin1String(".app")) || fileName.size() <= 4) {
                continue;
            }
            const std::optional<BundleInfo> info = BundleInfo::read(child);
            // A bundle without readable info or an identifier is left out, since the identifier is
            // the key for dropping duplicates.
            if (!info || !info->identifier) {
                continue;
            }
            const QString& identifier = *info->identifier;
            // The first copy found wins, so the order of the roots decides which of two bundles
            // with one identifier is listed.
            if (seen.contains(identifier)) {
                continue;
            }
            seen.insert(identifier);
            InstalledApp app;
            app.bundleID = identifier;
            // The name falls back from the display name to the name, then to the file name without
            // ".app".
            app.name = info->displayName.value_or(info->name.value_or(withoutExtension(fileName)));
            app.url = child;
            app.version = info->shortVersion.value_or(info->version.value_or(QStringLiteral("\u2014")));
            // Sizes cost a walk of the whole bundle; without includeSizes the size is 0, and
            // isCancelled reaches only that walk.
            app.size = includeSizes ? FS::size(child, {.isCancelled = isCancelled}) : 0;
            app.lastUsed = FS::lastAccessDate(child);
            app.isAppleSoftware = identifier.startsWith(QLatin1String("com.apple."));
            // System scope means the bundle lies outside the home folder.
            app.isSystemScope = !FS::isBelow(child, homePath);
            apps.append(std::move(app));
        }
    }
    if (linux_) {
        for (InstalledApp& app : linux_->installedApps(includeSizes, isCancelled)) {
            // A Linux entry is added only when its identifier is new, so a bundle found earlier
            // takes precedence.
            if (!seen.contains(app.bundleID)) {
                seen.insert(app.bundleID);
                apps.append(std::move(app));
            }
        }
    }
    NameOrder().sort(apps, [](const InstalledApp& app) { return app.name; });
    return apps;
}

AppCatalog::Identity AppCatalog::installedIdentity() const
{
    Identity identity;
    // "com.apple" is in the identifier set even when no bundle carries it.
    identity.identifiers.insert(QStringLiteral("com.apple"));
    // Sizes are skipped here; names are lower-cased so that a later lookup can ignore case.
    for (const InstalledApp& app : installedApps(false)) {
        identity.identifiers.insert(app.bundleID);
        identity.names.insert(app.name.toLower());
    }
    return identity;
}

QStringList AppCatalog::leftoverPaths(const InstalledApp& app) const
{
    if (app.kind == InstalledApp::Kind::bundle) {
        return supportPaths(app.bundleID, app.name);
    }
    // Without a Linux source, entries of any other kind have no leftovers.
    return linux_ ? linux_->leftovers(app) : QStringList();
}

QStringList AppCatalog::supportPaths(const QString& bundleID, const QString& appName) const
{
    const QString user = FS::library();
    const QString& shared = sharedLibrary_;
    QStringList candidates;
    // An unsafe identifier adds none of the identifier paths, while a safe name still adds its
    // own.
    if (isSafeComponent(bundleID)) {
        const QString& id = bundleID;
        candidates << FS::join(user, QStringLiteral("Application Support/") + id)
                   << FS::join(user, QStringLiteral("Caches/") + id)
                   << FS::join(user, QStringLiteral("Containers/") + id)
                   << FS::join(user, QStringLiteral("Group Containers/") + id)
                   << FS::join(user, QStringLiteral("HTTPStorages/") + id)
                   << FS::join(user, QStringLiteral("WebKit/") + id)
                   << FS::join(user, QStringLiteral("Saved Application State/") + id + QStringLiteral(".savedState"))
                   << FS::join(user, QStringLiteral("Application Scripts/") + id)
                   << FS::join(user, QStringLiteral("Logs/") + id)
                   << FS::join(user, QStringLiteral("Cookies/") + id + QStringLiteral(".binarycookies"))
                   << FS::join(user, QStringLiteral("Preferences/") + id + QStringLiteral(".plist"))
                   << FS::join(user, QStringLiteral("Preferences/ByHost/") + id + QStringLiteral(".plist"));
    }
    // An empty name would name the shared folders themselves, so it adds nothing.
    if (isSafeComponent(appName)) {
        candidates << FS::join(user, QStringLiteral("Application Support/CrashReporter/") + appName)
                   << FS::join(user, QStringLiteral("Logs/") + appName)
                   << FS::join(user, QStringLiteral("Application Support/") + appName)
                   << FS::join(user, QStringLiteral("Caches/") + appName);
    }
    // Launch agent and daemon plists are looked for under both the user's Library and the shared
    // library.
    if (isSafeComponent(bundleID)) {
        for (const char* folder : {"LaunchAgents", "LaunchDaemons"}) {
            const QString relative = QLatin1String(folder) + QLatin1Char('/') + bundleID + QStringLiteral(".plist");
            candidates << FS::join(user, relative) << FS::join(shared, relative);
        }
    }
    QStringList result;
    for (const QString& candidate : candidates) {
        // Only candidates that exist and that SafetyGuard allows are returned, in the order they
        // were built.
        if (FS::exists(candidate) && SafetyGuard::verdict(candidate, false).allowed) {
            result << candidate;
        }
    }
    return result;
}

} // namespace harborlite
