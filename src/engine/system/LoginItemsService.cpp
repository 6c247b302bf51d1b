/*
 * Gathers what starts at login or boot from launchd property lists, XDG autostart desktop entries
 * and systemd unit files into one list of StartupItem sorted by label, and switches any of them on
 * or off. items() runs the three append methods in turn; each reads its folders from the Locations
 * and fills in the source, label, program, scope, whether it is enabled and whether it is kept
 * alive. setEnabled picks a switch method by the item's source. launchctl and systemctl run
 * directly for user-scope items and through the administrator runner for the others. Autostart
 * items are switched by writing or removing the user's copy of the entry. The service holds only
 * its locations and tool table, so each call reads the disk afresh.
 */
#include "engine/system/LoginItemsService.h"

#include "engine/EngineLog.h"
#include "engine/apps/CodeSignatureInspector.h"
#include "engine/apps/NameOrder.h"
#include "engine/commands/ShellQuoting.h"
#include "engine/commands/ShellRunner.h"
#include "engine/formats/DesktopEntry.h"
#include "engine/formats/NoFollow.h"
#include "engine/formats/PropertyList.h"
#include "platform/ErrorDescription.h"
#include "platform/files/FileReplacement.h"
#include "platform/machine/SystemRoots.h"
#include "platform/machine/UserId.h"
#include "platform/machine/XdgConfigHome.h"
#include "shared/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace harborlite {

namespace {

// Time limit handed to ShellRunner::run for every launchctl call; the systemctl limit below is
// used the same way.
constexpr double launchctlLimit = 120;
constexpr double systemctlLimit = 120;

// Text after the last dot of the file name: "com.x.agent.plist" gives "plist". No dot, or a dot
// only at the start as in ".plist", gives an empty extension, so such files are passed over.
QString extensionOf(const QString& path)
{
    const QString name = FS::lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

// Same dot rule on a bare name: "com.x.agent.plist" gives "com.x.agent", while ".hidden" and
// "agent" stay whole.
QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

// The owning application, signature and orphan test of a program named by an
// absolute path; relative programs are left alone.
void describeProgram(StartupItem& item, const QString& program, bool searchPath)
{
    // An absolute program is orphaned when its file is missing. A relative one is tested only when
    // searchPath is set (autostart entries) and it is not empty, by a PATH lookup. Otherwise
    // isOrphaned keeps the value it already has.
    const bool absolute = program.startsWith(QLatin1Char('/'));
    if (absolute) {
        item.isOrphaned = !FS::exists(program);
    } else if (searchPath && !program.isEmpty()) {
        item.isOrphaned = QStandardPaths::findExecutable(program).isEmpty();
    }
    if (!absolute) {
        return;
    }
    const std::optional<QString> owner = CodeSignatureInspector::owningApplication(program);
    if (owner) {
        item.owningAppName = withoutExtension(FS::lastPathComponent(*owner));
    }
    // The signature is inspected only for a program that exists, and on its owning application
    // when one is found rather than on the program itself.
    if (!item.isOrphaned) {
        item.signature = CodeSignatureInspector::inspect(owner.value_or(program));
    }
}

// Only daemons use the "system" domain; user and global agents both use the user's GUI domain,
// e.g. "gui/1000" for user id 1000.
QString domainFor(StartupItem::Scope scope)
{
    return scope == StartupItem::Scope::daemon ? QStringLiteral("system")
                                               : QStringLiteral("gui/") + QString::number(platform::userId().get());
}

// The program of a unit's ExecStart: its first word, without the prefixes
// that change how systemd runs it.
QString unitProgram(const QString& execStart)
{
    // Prefix characters are stripped one at a time, so "+!/bin/x --y" gives "/bin/x" and
    // "-@/usr/bin/foo" gives "/usr/bin/foo"; an empty or prefix-only ExecStart gives an empty
    // program.
    QString command = execStart.trimmed();
    while (!command.isEmpty() && QStringLiteral("@-:+!").contains(command.front())) {
        command.remove(0, 1);
    }
    return command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

struct UnitFile {
    QString execStart;
    QString restart;
    // Whether [Install] says how to enable it: a unit without it is started
    // by others (static) and cannot be switched.
    bool installable = false;
};

// A unit file of its own (not a link), of at most the desktop entry size.
std::optional<UnitFile> readUnit(const QString& path)
{
    // Links are refused, so a unit linked in from a package is never listed and only files of
    // their own count.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        return std::nullopt;
    }
    if (info.size() > DesktopEntry::maxFileBytes) {
        qCWarning(engineLog) << "launch items: passing over the oversized unit file" << path;
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    UnitFile found;
    QByteArray section;
    // At most maxFileBytes are read, even if the file grew after the size check. "ExecStart=" is
    // 10 bytes and "Restart=" 8, hence the offsets. Only the first ExecStart is kept, the last
    // Restart wins, and any [Install] header makes the unit installable, even an empty one.
    for (const QByteArray& raw : file.read(DesktopEntry::maxFileBytes).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            section = line;
            found.installable = found.installable || section == "[Install]";
        } else if (section == "[Service]" && line.startsWith("ExecStart=") && found.execStart.isEmpty()) {
            found.execStart = QString::fromUtf8(line.mid(10));
        } else if (section == "[Service]" && line.startsWith("Restart=")) {
            found.restart = QString::fromUtf8(line.mid(8)).trimmed();
        }
    }
    return found;
}

// The units enabled in a unit folder: the links that "systemctl enable" made
// in its ".wants" and ".requires" folders.
QSet<QString> enabledUnits(const QString& folder)
{
    // Only links count, and only those in folders ending ".wants" or ".requires"; the link's file
    // name is taken as the unit's name. A unit wanted by several targets lands once in the set.
    QSet<QString> enabled;
    for (const QString& wants : FS::children(folder, {.includingHidden = false})) {
        if (!wants.endsWith(QLatin1String(".wants")) && !wants.endsWith(QLatin1String(".requires"))) {
            continue;
        }
        for (const QString& link : FS::children(wants, {.includingHidden = false})) {
            if (QFileInfo(link).isSymLink()) {
                enabled.insert(FS::lastPathComponent(link));
            }
        }
    }
    return enabled;
}

// Writes the user's copy of an entry as a file of its own: a link at its
// name is replaced, never written through.
void write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // replaceFile returns an error number only on failure; it becomes commandFailed naming the
    // path and the described error.
    if (const std::optional<int> error = platform::replaceFile(folder, name, bytes)) {
        throw ShellRunner::RunError::commandFailed(folder + QLatin1Char('/') + name + QStringLiteral(": ")
                                                   + platform::errorDescription(*error));
    }
}

QByteArray contents(const QString& path)
{
    // A link, a missing file or one over maxFileBytes is not read, and each of these throws
    // instead of returning partial bytes.
    const NoFollow::FileBytes read = NoFollow::readFile(path, DesktopEntry::maxFileBytes);
    if (read.status != NoFollow::FileBytes::Status::read) {
        throw ShellRunner::RunError::commandFailed(
            path + QStringLiteral(": ")
            + QCoreApplication::translate("LoginItemsService", "Not a readable entry file of its own."));
    }
    return read.bytes;
}

// An entry file of the folder's own: a regular file, not a link to one
// elsewhere, in a folder that is not a link itself.
bool isOwnEntry(const QString& folder, const QString& name)
{
    // The folder is checked too, so an autostart folder that is itself a link yields no own
    // entries.
    return NoFollow::entryType(folder) == NoFollow::EntryType::folder
        && NoFollow::entryType(folder + QLatin1Char('/') + name) == NoFollow::EntryType::file;
}

std::optional<DesktopEntry> ownEntry(const QString& folder, const QString& name)
{
    if (!isOwnEntry(folder, name)) {
        return std::nullopt;
    }
    const NoFollow::FileBytes read = NoFollow::readFile(folder + QLatin1Char('/') + name, DesktopEntry::maxFileBytes);
    // Empty when the entry is not the folder's own, cannot be read, or does not parse as a desktop
    // entry.
    return read.status == NoFollow::FileBytes::Status::read ? DesktopEntry::fromBytes(read.bytes) : std::nullopt;
}

} // namespace

LoginItemsService::Locations LoginItemsService::Locations::standard()
{
    // Filled by position, so this order has to follow the order of the fields in Locations.
    return {FS::library() + QStringLiteral("/LaunchAgents"),
            roots::sharedLibrary + QStringLiteral("/LaunchAgents"),
            roots::sharedLibrary + QStringLiteral("/LaunchDaemons"),
            platform::xdgConfigHome().get() + QStringLiteral("/autostart"),
            QStringLiteral("/etc/xdg/autostart"),
            platform::xdgConfigHome().get() + QStringLiteral("/systemd/user"),
            QStringLiteral("/etc/systemd/system"),
            platform::currentDesktops().get()};
}

LoginItemsService::LoginItemsService(Locations locations, platform::ToolTable tools)
    : locations_(std::move(locations))
    , tools_(std::move(tools))
{
}

QList<StartupItem> LoginItemsService::items() const
{
    // The order of the three passes does not show in the result, since the list is sorted by label
    // afterwards.
    QList<StartupItem> items;
    appendLaunchdItems(items);
    appendAutostartItems(items);
    appendSystemdItems(items);
    NameOrder().sort(items, [](const StartupItem& item) { return item.label; });
    return items;
}

QSet<QString> LoginItemsService::disabledLabels() const
{
    QSet<QString> labels;
    // Both the user's GUI domain and the system domain are asked. A run that throws skips its
    // domain, and labels from both land in one set, so a label disabled in either counts as
    // disabled for every scope.
    for (const QString& domain : {domainFor(StartupItem::Scope::userAgent), domainFor(StartupItem::Scope::daemon)}) {
        ShellRunner::Output output;
        try {
            output = ShellRunner::run(tools_.launchctl, {QStringLiteral("print-disabled"), domain}, launchctlLimit);
        } catch (const ShellRunner::RunError&) {
            continue;
        }
        for (const QString& line : ShellRunner::lines(output.standardOutput)) {
            const QString trimmed = line.trimmed();
            if (!trimmed.endsWith(QLatin1String("=> true"))) {
                continue;
            }
            // A line such as "\"com.x.agent\" => true" yields com.x.agent: the text between its
            // first two quotes. A line with fewer than two quotes adds nothing.
            const qsizetype first = trimmed.indexOf(QLatin1Char('"'));
            const qsizetype second = first < 0 ? -1 : trimmed.indexOf(QLatin1Char('"'), first + 1);
            if (second > first) {
                labels.insert(trimmed.mid(first + 1, second - first - 1));
            }
        }
    }
    return labels;
}

void LoginItemsService::appendLaunchdItems(QList<StartupItem>& items) const
{
    // Nothing starts a launchd property list where launchctl is absent.
    if (!platform::isExecutableFile(tools_.launchctl)) {
        return;
    }
    // launchctl is asked once per listing, not once per property list.
    const QSet<QString> disabled = disabledLabels();
    const std::pair<QString, StartupItem::Scope> folders[] = {
        {locations_.userAgents, StartupItem::Scope::userAgent},
        {locations_.globalAgents, StartupItem::Scope::globalAgent},
        {locations_.daemons, StartupItem::Scope::daemon},
    };
    for (const auto& [folder, scope] : folders) {
        for (const QString& path : FS::children(folder, {.includingHidden = false})) {
            if (extensionOf(path) != QLatin1String("plist")) {
                continue;
            }
            const std::optional<PropertyList> list = PropertyList::fromFile(path);
            if (!list || list->kind() != PropertyList::Kind::Dictionary) {
                continue;
            }
            StartupItem item;
            item.source = StartupItem::Source::launchd;
            // A list without a Label is named by its file name, "com.x.agent.plist" giving
            // "com.x.agent".
            item.label = list->string(QStringLiteral("Label")).value_or(withoutExtension(FS::lastPathComponent(path)));
            QString program = list->string(QStringLiteral("Program")).value_or(QString());
            if (program.isEmpty()) {
                // Program wins over ProgramArguments; an absent or empty argument list leaves the
                // program empty through value(0).
                program = list->stringList(QStringLiteral("ProgramArguments")).value_or(QStringList()).value(0);
            }
            describeProgram(item, program, false);
            item.programDescription = program.isEmpty() ? FS::lastPathComponent(path) : program;
            item.url = path;
            item.scope = scope;
            // A missing Disabled key compares unequal to true, so only an explicit true, or
            // launchctl's disabled list, turns an item off.
            item.isEnabled = !disabled.contains(item.label) && list->boolean(QStringLiteral("Disabled")) != true;
            item.runsAtLoad = list->boolean(QStringLiteral("RunAtLoad")).value_or(false);
            const std::optional<PropertyList> keepAlive = list->value(QStringLiteral("KeepAlive"));
            // KeepAlive counts when it is a true boolean or a dictionary of conditions; false or
            // any other kind does not.
            item.keepsAlive =
                keepAlive && (keepAlive->toBool() == true || keepAlive->kind() == PropertyList::Kind::Dictionary);
            items.append(std::move(item));
        }
    }
}

void LoginItemsService::appendAutostartItems(QList<StartupItem>& items) const
{
    // Links add nothing: an entry is a file of the folder's own.
    const auto entries = [](const QString& folder) {
        QStringList names;
        for (const QString& path : FS::children(folder, {.includingHidden = false})) {
            if (extensionOf(path) == QLatin1String("desktop") && isOwnEntry(folder, FS::lastPathComponent(path))) {
                names.append(FS::lastPathComponent(path));
            }
        }
        return names;
    };
    // System names come first, then names found only in the user's folder, so a name present in
    // both appears once.
    const QStringList systemNames = entries(locations_.systemAutostart);
    QStringList names = systemNames;
    for (const QString& name : entries(locations_.userAutostart)) {
        if (!names.contains(name)) {
            names.append(name);
        }
    }
    for (const QString& name : names) {
        const QString systemPath = locations_.systemAutostart + QLatin1Char('/') + name;
        const QString userPath = locations_.userAutostart + QLatin1Char('/') + name;
        const std::optional<DesktopEntry> system =
            systemNames.contains(name) ? ownEntry(locations_.systemAutostart, name) : std::nullopt;
        const std::optional<DesktopEntry> user = ownEntry(locations_.userAutostart, name);
        if (!system && !user) {
            continue;
        }
        // The user's copy replaces the system's entry; a copy that only hides
        // it still shows it under its own name and program.
        const DesktopEntry& deciding = user ? *user : *system;
        // Each key is looked up in the user's copy first and then in the system's entry, so a copy
        // holding only Hidden still shows the system's Name.
        const auto shown = [&](const QString& key) {
            std::optional<QString> value = user ? user->value(key) : std::nullopt;
            return value ? value : system ? system->value(key) : std::nullopt;
        };
        const std::optional<QString> type = shown(QStringLiteral("Type"));
        // A missing Type passes; only an explicit type other than Application drops the entry.
        if (type && *type != QLatin1String("Application")) {
            continue;
        }
        // The user's program is taken only when the copy has an Exec of its own; otherwise the
        // system's entry supplies it.
        const QString program = user && user->value(QStringLiteral("Exec")) ? user->program()
            : system                                                        ? system->program()
                                                                            : QString();
        StartupItem item;
        item.source = StartupItem::Source::autostart;
        item.label = shown(QStringLiteral("Name")).value_or(withoutExtension(name));
        describeProgram(item, program, true);
        item.programDescription = program.isEmpty() ? name : program;
        // Whenever a system entry exists, the item points at it and is a global agent;
        // switchAutostart relies on this to reach the system's original through url.
        item.url = system ? systemPath : userPath;
        item.scope = system ? StartupItem::Scope::globalAgent : StartupItem::Scope::userAgent;
        // Only the deciding entry is asked, the user's copy when there is one, so its keys are not
        // merged with the system's.
        item.isEnabled = deciding.startsIn(locations_.desktops);
        item.runsAtLoad = true;
        items.append(std::move(item));
    }
}

void LoginItemsService::appendSystemdItems(QList<StartupItem>& items) const
{
    const std::pair<QString, StartupItem::Scope> folders[] = {
        {locations_.userUnits, StartupItem::Scope::userAgent},
        {locations_.systemUnits, StartupItem::Scope::daemon},
    };
    for (const auto& [folder, scope] : folders) {
        const QSet<QString> enabled = enabledUnits(folder);
        for (const QString& path : FS::children(folder, {.includingHidden = false})) {
            const QString unit = FS::lastPathComponent(path);
            // Template units such as "foo@.service" are passed over, as are files that are not
            // services.
            if (!unit.endsWith(QLatin1String(".service")) || unit.endsWith(QLatin1String("@.service"))) {
                continue;
            }
            const std::optional<UnitFile> file = readUnit(path);
            if (!file || !file->installable) {
                continue;
            }
            StartupItem item;
            item.source = StartupItem::Source::systemd;
            item.label = unit;
            const QString program = unitProgram(file->execStart);
            describeProgram(item, program, false);
            item.programDescription = program.isEmpty() ? unit : program;
            item.url = path;
            item.scope = scope;
            item.isEnabled = enabled.contains(unit);
            item.runsAtLoad = true;
            // Any Restart value other than "no" counts as keeping the service alive; no Restart
            // line counts as not.
            item.keepsAlive = !file->restart.isEmpty() && file->restart != QLatin1String("no");
            items.append(std::move(item));
        }
    }
}

void LoginItemsService::setEnabled(bool enabled, const StartupItem& item) const
{
    // Every source returns from its case; the switch has no default.
    switch (item.source) {
    case StartupItem::Source::launchd:
        switchLaunchd(enabled, item);
        return;
    case StartupItem::Source::autostart:
        switchAutostart(enabled, item);
        return;
    case StartupItem::Source::systemd:
        switchSystemd(enabled, item);
        return;
    }
}

void LoginItemsService::switchSystemd(bool enabled, const StartupItem& item) const
{
    // User units run without a prompt, and a nonzero exit becomes launchFailed carrying
    // systemctl's error text. System units go through the administrator runner as one quoted
    // command line.
    const QString verb = enabled ? QStringLiteral("enable") : QStringLiteral("disable");
    if (item.scope == StartupItem::Scope::userAgent) {
        const ShellRunner::Output output = ShellRunner::run(
            tools_.systemctl, {QStringLiteral("--user"), verb, QStringLiteral("--"), item.label}, systemctlLimit);
        if (output.status != 0) {
            throw ShellRunner::RunError::launchFailed(output.standardError);
        }
        return;
    }
    // "--" ends the options: a unit named like one ("-H.service") stays a unit.
    ShellRunner::runPrivileged(ShellQuoting::word(tools_.systemctl) + QLatin1Char(' ') + verb + QStringLiteral(" -- ")
                                   + ShellQuoting::word(item.label),
                               tools_);
}

void LoginItemsService::switchLaunchd(bool enabled, const StartupItem& item) const
{
    const QString verb = enabled ? QStringLiteral("enable") : QStringLiteral("disable");
    // The target joins domain and label, e.g. "gui/1000/com.x.agent" or "system/com.x.daemon". A
    // global agent shares the user's domain but still goes through the administrator runner, since
    // only user agents run directly.
    const QString target = domainFor(item.scope) + QLatin1Char('/') + item.label;
    if (item.scope == StartupItem::Scope::userAgent) {
        const ShellRunner::Output output = ShellRunner::run(tools_.launchctl, {verb, target}, launchctlLimit);
        if (output.status != 0) {
            throw ShellRunner::RunError::launchFailed(output.standardError);
        }
        return;
    }
    // The label is written as one shell word, so that it names exactly that
    // label whatever characters it holds.
    ShellRunner::runPrivileged(ShellQuoting::word(tools_.launchctl) + QLatin1Char(' ') + verb + QLatin1Char(' ')
                                   + ShellQuoting::word(target),
                               tools_);
}

void LoginItemsService::switchAutostart(bool enabled, const StartupItem& item) const
{
    // The user's copy takes the same file name as the item's entry, so the copy overrides the
    // system's entry.
    const QString name = FS::lastPathComponent(item.url);
    const QString userPath = locations_.userAutostart + QLatin1Char('/') + name;
    const bool shared = item.scope == StartupItem::Scope::globalAgent;
    // A link at the user's path is no copy: it is replaced by one, never written through.
    const bool hasUserCopy = isOwnEntry(locations_.userAutostart, name);
    const QByteArray base = contents(hasUserCopy ? userPath : item.url);
    const QByteArray updated = DesktopEntry::switched(base, enabled);
    // Enabling a system entry: when the original is neither Hidden nor has
    // X-GNOME-Autostart-enabled set to false, and the switched copy equals the switched original,
    // the copy adds nothing and is removed instead of written. Without a copy, there is nothing to
    // remove.
    if (enabled && shared) {
        // Back to the system's entry when the copy says nothing else and the
        // entry starts on its own.
        const QByteArray original = contents(item.url);
        const std::optional<DesktopEntry> entry = DesktopEntry::fromBytes(original);
        if (entry && entry->value(QStringLiteral("Hidden")) != QLatin1String("true")
            && entry->value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false")
            && updated == DesktopEntry::switched(original, true)) {
            QFile copy(userPath);
            if (hasUserCopy && !copy.remove()) {
                throw ShellRunner::RunError::commandFailed(userPath + QStringLiteral(": ") + copy.errorString());
            }
            return;
        }
    }
    // In every other case the copy is written; disabling a system entry thus creates the user's
    // copy that hides it.
    write(locations_.userAutostart, name, updated);
}

} // namespace harborlite
