/*
 * Finds browser, Firefox and recent-item stores and returns them as three opt-in groups of items.
 * scan() walks the browser table from browsers(), joining each profile root it can resolve with
 * each trace path, then calls firefoxTraces() and recentItemTraces() in turn, reporting progress
 * at fixed marks between the stages. The tables hold untranslated labels, which are translated
 * only when a Browser or an item is built. Each stage checks the cancellation test and keeps what
 * it has found so far.
 */
#include "engine/scanners/PrivacyScanner.h"

#include "engine/formats/NoFollow.h"
#include "engine/models/SizeOrder.h"
#include "engine/scanners/ScanSteps.h"
#include "platform/machine/Clock.h"
#include "shared/FileSystem.h"

#include <QCoreApplication>

namespace harborlite {

namespace {

using namespace NoFollow;
using namespace ScanSteps;

// Separates a source name from its trace label in item titles, as in "Brave — Cookies".
const QString dash = QStringLiteral(" \u2014 ");

// The tables hold UTF-8 literals; each is turned into a QString only where it is used.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct BrowserRow {
    const char* name;
    const char* root; // inside the user's Library
    // Each pair is an untranslated label and a path relative to the root; an empty path means the
    // root itself.
    QList<std::pair<const char*, const char*>> traces;
};

// Shared by the Brave, Edge and Arc rows, which keep history and cookies under the same relative
// paths.
const QList<std::pair<const char*, const char*>> historyAndCookies = {
    {QT_TRANSLATE_NOOP("PrivacyScanner", "Browsing history"), "History"},
    {QT_TRANSLATE_NOOP("PrivacyScanner", "Cookies"), "Network/Cookies"}};

const QList<BrowserRow>& browserRows()
{
    // Built once, on the first call; QT_TRANSLATE_NOOP only marks the labels for extraction, so
    // they stay untranslated here.
    static const QList<BrowserRow> rows = {
        {"Safari",
         "Containers/com.apple.Safari/Data/Library/Safari",
         {{QT_TRANSLATE_NOOP("PrivacyScanner", "Browsing history"), "History.db"},
          {QT_TRANSLATE_NOOP("PrivacyScanner", "History index"), "History.db-wal"},
          {QT_TRANSLATE_NOOP("PrivacyScanner", "Top sites"), "TopSites.plist"},
          {QT_TRANSLATE_NOOP("PrivacyScanner", "Downloads list"), "Downloads.plist"}}},
        {"Safari Caches",
         "Containers/com.apple.Safari/Data/Library/Caches",
         {{QT_TRANSLATE_NOOP("PrivacyScanner", "Cache storage"), ""}}},
        {"Google Chrome",
         "Application Support/Google/Chrome/Default",
         {{QT_TRANSLATE_NOOP("PrivacyScanner", "Browsing history"), "History"},
          {QT_TRANSLATE_NOOP("PrivacyScanner", "Cookies"), "Network/Cookies"},
          {QT_TRANSLATE_NOOP("PrivacyScanner", "Session storage"), "Sessions"},
          {QT_TRANSLATE_NOOP("PrivacyScanner", "Top sites"), "Top Sites"}}},
        {"Brave", "Application Support/BraveSoftware/Brave-Browser/Default", historyAndCookies},
        {"Microsoft Edge", "Application Support/Microsoft Edge/Default", historyAndCookies},
        {"Arc", "Application Support/Arc/User Data/Default", historyAndCookies},
    };
    return rows;
}

// Where the same browsers keep the same stores on Linux, inside the home folder.
const QList<std::pair<const char*, const char*>>& linuxBrowserRoots()
{
    // browsers() matches these to browserRows() by display name, so each name must equal its row's
    // name exactly, or that Linux folder is never searched.
    static const QList<std::pair<const char*, const char*>> roots = {
        {"Google Chrome", ".config/google-chrome/Default"},
        {"Brave", ".config/BraveSoftware/Brave-Browser/Default"},
        {"Microsoft Edge", ".config/microsoft-edge/Default"},
    };
    return roots;
}

QStringList firefoxProfileFolders()
{
    // The Library's profiles folder, then the one Firefox keeps on Linux.
    return {FS::join(FS::library(), text("Application Support/Firefox/Profiles")),
            FS::join(FS::home(), text(".mozilla/firefox"))};
}

// Looked for in every profile that firefoxTraces() finds.
const QList<std::pair<const char*, const char*>> firefoxFiles = {
    {QT_TRANSLATE_NOOP("PrivacyScanner", "History & bookmarks index"), "places.sqlite"},
    {QT_TRANSLATE_NOOP("PrivacyScanner", "Cookies"), "cookies.sqlite"}};

// Every group built here is opt-in and starts collapsed.
ScanGroup optInGroup(const QString& title, const QString& subtitle, const char* symbol, const QList<ScanItem>& items)
{
    return {.title = title,
            .subtitle = subtitle,
            .symbol = text(symbol),
            .isOptIn = true,
            .items = items,
            .isExpanded = false};
}

} // namespace

// Each row becomes a Browser with its Library root first, then any Linux root of the same name.
// Chrome, Brave and Edge get two roots; Safari, Safari Caches and Arc get one.
QList<PrivacyScanner::Browser> PrivacyScanner::browsers()
{
    QList<Browser> result;
    for (const BrowserRow& row : browserRows()) {
        Browser browser;
        browser.name = text(row.name);
        browser.roots.append(FS::join(FS::library(), text(row.root)));
        for (const auto& [name, root] : linuxBrowserRoots()) {
            if (browser.name == text(name)) {
                browser.roots.append(FS::join(FS::home(), text(root)));
            }
        }
        for (const auto& [label, relative] : row.traces) {
            // Translated now, in the same context the NOOP markers name, so the lookups find the
            // extracted strings.
            browser.traces.append({QCoreApplication::translate("PrivacyScanner", label), text(relative)});
        }
        result.append(browser);
    }
    return result;
}

CategoryResult PrivacyScanner::scan(const ProgressCallback& progress, const CancelPredicate& isCancelled) const
{
    CategoryResult result;
    result.category = category();

    // Browser checks fill the span from 0.1 to 0.5; Firefox starts at 0.5 and recent items at
    // 0.75.
    report(progress, {0.1, QCoreApplication::translate("PrivacyScanner", "Checking browsers\u2026"), 0});
    const QList<Browser> list = browsers();
    // Clamped to 1 so an empty table cannot divide by zero. With six rows, browser 3 reports 0.1 +
    // 3 × 0.4 / 6 = 0.3.
    const double count = double(std::max<qsizetype>(list.size(), 1));
    QList<ScanItem> traces;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A cancellation ends only this loop; the Firefox and recent-item stages still run and
        // check the test themselves.
        if (cancelled(isCancelled)) {
            break;
        }
        const Browser& browser = list.at(i);
        report(progress,
               {0.1 + double(i) * 0.4 / count,
                QCoreApplication::translate("PrivacyScanner", "Checking %1\u2026").arg(browser.name), 0});
        for (const QString& named : browser.roots) {
            // A root that yields nothing is skipped, so a browser absent from this machine adds no
            // items.
            const std::optional<Root> profile = root(named);
            if (!profile) {
                continue;
            }
            for (const Trace& trace : browser.traces) {
                // An empty relative path makes the trace the whole root, as in the Safari Caches
                // row.
                const QString location =
                    trace.relative.isEmpty() ? profile->location : FS::join(profile->location, trace.relative);
                if (FS::exists(location) && isAllowed(location)) {
                    // FS::size receives the cancellation test, so measuring a folder-sized trace
                    // can stop early.
                    traces.append(item(location, browser.name + dash + trace.label, browser.name,
                                       FS::size(location, {.isCancelled = isCancelled}), true));
                }
            }
        }
    }
    sortBySize(traces);
    // This sum feeds only the reports at 0.5 and 0.75; the final report totals every group through
    // totalSize().
    qint64 browserBytes = 0;
    for (const ScanItem& trace : traces) {
        browserBytes += trace.size;
    }
    appendIfAny(
        result.groups,
        optInGroup(QCoreApplication::translate("PrivacyScanner", "Browsing Traces"),
                   QCoreApplication::translate(
                       "PrivacyScanner", "History, cookies and session data \u2014 you will be signed out of sites"),
                   "network", traces));

    report(progress,
           {0.5, QCoreApplication::translate("PrivacyScanner", "Checking Firefox profiles\u2026"), browserBytes});
    appendIfAny(result.groups,
                optInGroup(QCoreApplication::translate("PrivacyScanner", "Firefox Profiles"),
                           QCoreApplication::translate("PrivacyScanner", "Per-profile history and cookie stores"),
                           "flame", firefoxTraces(isCancelled)));

    report(progress,
           {0.75, QCoreApplication::translate("PrivacyScanner", "Checking recent item lists\u2026"), browserBytes});
    appendIfAny(
        result.groups,
        optInGroup(QCoreApplication::translate("PrivacyScanner", "Recent Items"),
                   QCoreApplication::translate("PrivacyScanner", "Recently opened file lists across the system"),
                   "clock.arrow.circlepath", recentItemTraces(isCancelled)));

    report(progress,
           {1.0, QCoreApplication::translate("PrivacyScanner", "Privacy scan complete"), totalSize(result.groups)});
    result.scannedAt = platform::now();
    return result;
}

// Takes each non-hidden entry of every Firefox profiles folder that resolves and is a directory,
// and adds each profile's listed files that exist and are allowed.
QList<ScanItem> PrivacyScanner::firefoxTraces(const CancelPredicate& isCancelled) const
{
    QList<ScanItem> found;
    for (const QString& named : firefoxProfileFolders()) {
        const std::optional<Root> profiles = root(named);
        if (!profiles || !FS::isDirectory(profiles->location)) {
            continue;
        }
        for (const QString& profile : FS::children(profiles->location, {.includingHidden = false})) {
            if (cancelled(isCancelled)) {
                // Returns at once with the items found so far and skips any remaining profiles
                // folder.
                return found;
            }
            // A profile reached through a link lies outside the profiles folder.
            if (entryType(profile) != EntryType::folder) {
                continue;
            }
            // The profile folder's own name leads each title, so items from different profiles
            // stay distinct.
            const QString profileName = FS::lastPathComponent(profile);
            for (const auto& [label, file] : firefoxFiles) {
                const QString location = FS::join(profile, text(file));
                if (FS::exists(location) && isAllowed(location)) {
                    found.append(item(location,
                                      profileName + dash + QCoreApplication::translate("PrivacyScanner", label),
                                      text("Firefox"), FS::allocatedSize(location), true));
                }
            }
        }
    }
    return found;
}

// Gathers the lists whose extension begins with "sfl" from the Library's sharedfilelist folder,
// hidden ones included, then the quarantine events file if it exists.
QList<ScanItem> PrivacyScanner::recentItemTraces(const CancelPredicate& isCancelled) const
{
    QList<ScanItem> found;
    const std::optional<Root> lists =
        root(FS::join(FS::library(), text("Application Support/com.apple.sharedfilelist")));
    // When the folder does not resolve, the loop runs over an empty list and only the quarantine
    // check remains.
    for (const QString& list : lists ? FS::children(lists->location, {.includingHidden = true}) : QStringList()) {
        const QString name = FS::lastPathComponent(list);
        // This is a prefix test, so "sfl2" and "sfl3" both match. Other files are skipped before
        // the cancellation test is asked.
        if (!pathExtension(name).startsWith(QLatin1String("sfl"))) {
            continue;
        }
        if (cancelled(isCancelled)) {
            break;
        }
        if (isAllowed(list)) {
            found.append(item(list, deletingPathExtension(name),
                              QCoreApplication::translate("PrivacyScanner", "Recent items list"),
                              FS::allocatedSize(list), true));
        }
    }
    // Checked even after a cancellation has broken the loop above.
    const QString quarantine = FS::join(FS::library(), text("Preferences/com.apple.LaunchServices.QuarantineEventsV2"));
    if (FS::exists(quarantine) && isAllowed(quarantine)) {
        found.append(item(quarantine, QCoreApplication::translate("PrivacyScanner", "Download history"),
                          QCoreApplication::translate("PrivacyScanner", "LaunchServices quarantine log"),
                          FS::allocatedSize(quarantine), true));
    }
    return found;
}

} // namespace harborlite
