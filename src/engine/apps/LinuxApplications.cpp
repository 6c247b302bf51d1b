/*
 * Turns the Linux forms of applications into InstalledApp records: AppImages in folders of the
 * home folder, Flatpak deployments of the system and then of the user installation, and Debian
 * packages that own a desktop entry in the system entries folder, found through the dpkg database.
 * Each root is optional, and an unset one falls back to a path under the home folder that is read
 * at call time. Desktop entries supply names, icons and versions, and last use comes from file
 * access times. leftovers gives what can go with an AppImage or a Flatpak, each path checked by
 * the safety guard.
 */
#include "engine/apps/LinuxApplications.h"

#include "engine/apps/AppImages.h"
#include "engine/apps/FlatpakInstallation.h"
#include "engine/formats/DesktopEntry.h"
#include "engine/formats/DpkgDatabase.h"
#include "engine/safety/SafetyGuard.h"
#include "shared/FileSystem.h"

#include <QHash>
#include <QSet>

namespace harborlite {

namespace {

// The version given when none can be read.
const QString noVersion = QStringLiteral("\u2014");
const QString systemEntries = QStringLiteral("/usr/share/applications");

// An empty callback means the work is never cancelled.
bool cancelled(const std::function<bool()>& isCancelled)
{
    return isCancelled && isCancelled();
}

// An absolute path of the machine as it lies below `root`.
QString underRoot(const QString& root, const QString& absolute)
{
    // A root of "/" leaves the path as it is; otherwise the path is appended, so root "/srv/root"
    // and "/usr/bin/x" give "/srv/root/usr/bin/x".
    const QString base = FS::path(root);
    return base == QLatin1String("/") ? absolute : base + absolute;
}

// Where a package's program lies, for its last use: an absolute Exec program
// as written, a bare name in the system's program folders.
std::optional<QString> programFile(const QString& program, const QString& root)
{
    // Any program containing "..", even inside a name, is refused, and so is a relative path with
    // a slash in it; only absolute paths and bare names are looked up.
    if (program.isEmpty() || program.contains(QLatin1String(".."))) {
        return std::nullopt;
    }
    if (program.startsWith(QLatin1Char('/'))) {
        const QString file = underRoot(root, program);
        return FS::exists(file) ? std::optional<QString>(file) : std::nullopt;
    }
    if (program.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    // The folders are tried in this order and the first existing file wins, so "/usr/bin/x" is
    // taken before "/bin/x".
    for (const char* folder : {"/usr/bin", "/bin", "/usr/games", "/usr/sbin", "/usr/local/bin"}) {
        const QString file = underRoot(root, QLatin1String(folder) + QLatin1Char('/') + program);
        if (FS::exists(file)) {
            return file;
        }
    }
    return std::nullopt;
}

} // namespace

LinuxApplications::LinuxApplications(Roots roots)
    : roots_(std::move(roots))
{
}

QStringList LinuxApplications::appImageFolders() const
{
    // Each unset root falls back to a folder under the home folder as read at this call, so a
    // changed home folder is picked up; the same holds for the three getters below.
    const QString home = FS::home();
    return roots_.appImageFolders.value_or(QStringList{FS::join(home, QStringLiteral("Applications")),
                                                       FS::join(home, QStringLiteral("AppImages")),
                                                       FS::join(home, QStringLiteral(".local/bin"))});
}

QString LinuxApplications::userDesktopEntries() const
{
    return roots_.userDesktopEntries.value_or(FS::join(FS::home(), QStringLiteral(".local/share/applications")));
}

QString LinuxApplications::flatpakUser() const
{
    return roots_.flatpakUser.value_or(FS::join(FS::home(), QStringLiteral(".local/share/flatpak")));
}

QString LinuxApplications::flatpakAppData() const
{
    return roots_.flatpakAppData.value_or(FS::join(FS::home(), QStringLiteral(".var/app")));
}

QList<InstalledApp> LinuxApplications::installedApps(bool includeSizes, const std::function<bool()>& isCancelled) const
{
    QList<InstalledApp> apps;
    // The order is AppImages, system Flatpaks, user Flatpaks and then Debian packages; nothing
    // here removes duplicates across kinds, and the system installation is used as given, with no
    // fallback.
    appendAppImages(apps, includeSizes, isCancelled);
    appendFlatpaks(apps, roots_.flatpakSystem, true, includeSizes, isCancelled);
    appendFlatpaks(apps, flatpakUser(), false, includeSizes, isCancelled);
    appendDebianApps(apps, includeSizes);
    return apps;
}

void LinuxApplications::appendAppImages(QList<InstalledApp>& apps, bool includeSizes,
                                        const std::function<bool()>& isCancelled) const
{
    const QString homePath = FS::homePath();
    for (const QString& file : AppImages::find(appImageFolders())) {
        const AppImages::NameAndVersion named = AppImages::fromFileName(FS::lastPathComponent(file));
        InstalledApp app;
        app.kind = InstalledApp::Kind::appImage;
        // The file is its only identity: AppImages declare none that can be read without running them.
        app.bundleID = file;
        app.name = named.name;
        app.url = file;
        app.version = named.version.value_or(noVersion);
        // A cancel only skips the measuring: the AppImage is still listed, with size 0.
        app.size = includeSizes && !cancelled(isCancelled) ? FS::size(file, {.isCancelled = isCancelled}) : 0;
        app.lastUsed = FS::lastAccessDate(file);
        // System scope means the file lies outside the home folder, for example under /opt.
        app.isSystemScope = !FS::isBelow(file, homePath);
        // A launcher integration's entry may name the version the file name leaves out.
        QString entryVersion;
        // Every entry that launches the file is read, and the first non-empty Icon and
        // X-AppImage-Version win; that version replaces the one parsed from the file name.
        for (const AppImages::LaunchingEntry& launching :
             AppImages::desktopEntriesLaunching(file, userDesktopEntries())) {
            if (app.iconName.isEmpty()) {
                app.iconName = launching.entry.text(QStringLiteral("Icon")).value_or(QString());
            }
            if (entryVersion.isEmpty()) {
                entryVersion = launching.entry.text(QStringLiteral("X-AppImage-Version")).value_or(QString()).trimmed();
            }
        }
        if (!entryVersion.isEmpty()) {
            app.version = entryVersion;
        }
        apps.append(std::move(app));
    }
}

void LinuxApplications::appendFlatpaks(QList<InstalledApp>& apps, const QString& installation, bool isSystem,
                                       bool includeSizes, const std::function<bool()>& isCancelled) const
{
    for (const FlatpakInstallation::App& deployed : FlatpakInstallation(installation).apps()) {
        InstalledApp app;
        app.kind = InstalledApp::Kind::flatpak;
        app.bundleID = deployed.id;
        // The fallback name is the last dot-separated piece of the id, so "org.example.Tool" gives
        // "Tool"; a non-empty Name in the entry replaces it.
        app.name = deployed.id.section(QLatin1Char('.'), -1);
        // The deployment's own entry, never read through a link.
        if (const std::optional<DesktopEntry> entry = DesktopEntry::fromFile(
                FlatpakInstallation::desktopEntry(deployed), platform::RegularFile::Links::refuse)) {
            if (const QString name = entry->text(QStringLiteral("Name")).value_or(QString()); !name.isEmpty()) {
                app.name = name;
            }
            app.iconName = entry->text(QStringLiteral("Icon")).value_or(QString());
            // The Icon key holds an icon name; when the deployment has a file for that name, the
            // file's path replaces the name.
            if (const std::optional<QString> icon = FlatpakInstallation::iconFile(deployed, app.iconName)) {
                app.iconName = *icon;
            }
        }
        app.url = deployed.folder;
        app.version = FlatpakInstallation::version(deployed).value_or(noVersion);
        app.size =
            includeSizes && !cancelled(isCancelled) ? FS::size(deployed.folder, {.isCancelled = isCancelled}) : 0;
        const QString data = FS::join(flatpakAppData(), deployed.id);
        // Last use is read from the app's data folder under flatpakAppData, or from the deployment
        // folder when that data folder does not exist.
        app.lastUsed = FS::lastAccessDate(FS::exists(data) ? data : deployed.folder);
        app.isSystemScope = isSystem;
        apps.append(std::move(app));
    }
}

void LinuxApplications::appendDebianApps(QList<InstalledApp>& apps, bool includeSizes) const
{
    const DpkgDatabase database(roots_.dpkgDatabase);
    const QList<DpkgDatabase::OwnedFile> entries = database.ownedFiles(systemEntries, QStringLiteral(".desktop"));
    // With no owned desktop entries, the package list is never read.
    if (entries.isEmpty()) {
        return;
    }
    QHash<QString, DpkgDatabase::Package> byName;
    QHash<QString, DpkgDatabase::Package> byNameAndArchitecture;
    for (const DpkgDatabase::Package& package : database.packages()) {
        byNameAndArchitecture.insert(package.name + QLatin1Char(':') + package.architecture, package);
        // byName prefers an installed package to a non-installed one of the same name, and
        // otherwise keeps the first one read; byNameAndArchitecture keeps the last one read for
        // each "name:arch" key.
        if (!byName.contains(package.name) || (package.isInstalled && !byName.value(package.name).isInstalled)) {
            byName.insert(package.name, package);
        }
    }
    QSet<QString> seen;
    for (const DpkgDatabase::OwnedFile& owned : entries) {
        // "kde4/app.desktop" has the desktop id "kde4-app".
        const QString relative = owned.path.mid(systemEntries.size() + 1);
        // relative drops the folder and its slash, and chopped(8) removes the eight characters of
        // ".desktop".
        QString id = relative.chopped(8);
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        // An id is marked as seen only once its entry has proved visible, so a hidden entry does
        // not shadow a later visible entry with the same id.
        if (id.isEmpty() || seen.contains(id)) {
            continue;
        }
        const QString file = underRoot(roots_.packageFilesRoot, owned.path);
        // A package may install its entry as a link to a file of its own elsewhere.
        const std::optional<DesktopEntry> entry = DesktopEntry::fromFile(file, platform::RegularFile::Links::follow);
        if (!entry || !entry->isVisibleApplication()) {
            continue;
        }
        seen.insert(id);
        const auto exact = byNameAndArchitecture.constFind(owned.package + QLatin1Char(':') + owned.architecture);
        // The entry's own architecture picks the exact package, for example "tool:amd64"; with no
        // architecture or no exact match the by-name pick is used, and an unknown package gives
        // none.
        const std::optional<DpkgDatabase::Package> package =
            !owned.architecture.isEmpty() && exact != byNameAndArchitecture.constEnd()
            ? std::optional(*exact)
            : (byName.contains(owned.package) ? std::optional(byName.value(owned.package)) : std::nullopt);
        InstalledApp app;
        app.kind = InstalledApp::Kind::debianPackage;
        app.bundleID = id;
        app.name = entry->text(QStringLiteral("Name")).value_or(id);
        app.url = file;
        app.version = package && package->version ? *package->version : noVersion;
        // The size is the package's recorded installed size, not a measured one, so no cancel
        // check applies.
        app.size = includeSizes && package ? package->installedSize : 0;
        // Last use is the access time of the Exec program's file; when that file cannot be found,
        // lastUsed keeps its default.
        if (const std::optional<QString> program = programFile(entry->program(), roots_.packageFilesRoot)) {
            app.lastUsed = FS::lastAccessDate(*program);
        }
        app.isSystemScope = true;
        app.iconName = entry->text(QStringLiteral("Icon")).value_or(QString());
        apps.append(std::move(app));
    }
}

QStringList LinuxApplications::leftovers(const InstalledApp& app) const
{
    QStringList candidates;
    // Bundles and Debian packages add no candidates here, so their result is always empty.
    switch (app.kind) {
    case InstalledApp::Kind::appImage:
        for (const AppImages::LaunchingEntry& launching :
             AppImages::desktopEntriesLaunching(app.url, userDesktopEntries())) {
            // This is the entry's name in the user's entries folder, which may be a link; the file
            // a link leads to is never added.
            candidates << launching.path;
        }
        break;
    case InstalledApp::Kind::flatpak:
        // An id that fails isValidAppId adds no candidate, so the data folder itself is never
        // offered.
        if (FlatpakInstallation::isValidAppId(app.bundleID)) {
            candidates << FS::join(flatpakAppData(), app.bundleID);
        }
        break;
    case InstalledApp::Kind::bundle:
    case InstalledApp::Kind::debianPackage:
        break;
    }
    QStringList result;
    for (const QString& candidate : candidates) {
        // Every candidate must still exist and pass the safety guard, called with false as its
        // second argument.
        if (FS::exists(candidate) && SafetyGuard::verdict(candidate, false).allowed) {
            result << candidate;
        }
    }
    return result;
}

} // namespace harborlite
