/*
 * Loads the monitor and appearance preferences from the DefaultsStore when constructed, and writes
 * each one back through publish() whenever a setter runs. Each list edit (a direct set, toggle,
 * move or reset) builds a whole new list and passes it to setKinds. setKinds picks the slot in
 * lists_ by the List's index, saves under the key listKey gives, and emits the per-list signal
 * listChanged gives. keyName is the one place that maps each Key to its stored string, so reading
 * and writing always use the same names.
 */
#include "model/MonitorSettings.h"

#include "shared/DefaultsStore.h"

#include <QJsonArray>

#include <algorithm>
#include <utility>

namespace harborlite {

namespace {

// Seconds. It is used when the stored interval is not one of intervalChoices, and by
// resetToDefaults(); it is itself one of the choices.
constexpr double kDefaultRefreshInterval = 2;

// Copies a fixed-size default array into a Kinds vector, keeping its order.
template <size_t N>
MonitorSettings::Kinds listOf(const std::array<MonitorKind, N>& kinds)
{
    return {kinds.begin(), kinds.end()};
}

MonitorSettings::Kinds defaultKinds(MonitorSettings::List list)
{
    switch (list) {
    case MonitorSettings::List::topBar:
        return listOf(MonitorKinds::defaultTopBar);
    case MonitorSettings::List::dashboard:
        return listOf(MonitorKinds::defaultDashboard);
    case MonitorSettings::List::menuBar:
        return listOf(MonitorKinds::defaultMenuBar);
    }
    // Reached only for a List value outside the three enumerators, giving an empty list.
    return {};
}

// Compares for exact equality against intervalChoices: a stored 5 is kept, while 3 or 2.5 becomes
// kDefaultRefreshInterval.
double offeredInterval(double stored)
{
    const auto& choices = MonitorSettings::intervalChoices;
    return std::find(choices.begin(), choices.end(), stored) != choices.end() ? stored : kDefaultRefreshInterval;
}

} // namespace

// The lists_ initializers run in List order (topBar, dashboard, menuBar), matching the index
// kinds() and setKinds() use. A list that fails to load takes its default. Any theme text that
// appThemeFromRawValue cannot map, including an absent key, becomes AppTheme::system.
MonitorSettings::MonitorSettings(DefaultsStore& defaults, QObject* parent)
    : Observable(parent)
    , defaults_(defaults)
    , showMenuBarMonitor_(defaults.boolean(keyName(Key::showMenuBar)).value_or(true))
    , refreshInterval_(offeredInterval(defaults.doubleValue(keyName(Key::refreshInterval))))
    , lists_{load(defaults, Key::topBar).value_or(defaultKinds(List::topBar)),
             load(defaults, Key::dashboard).value_or(defaultKinds(List::dashboard)),
             load(defaults, Key::menuBar).value_or(defaultKinds(List::menuBar))}
    , theme_(appThemeFromRawValue(defaults.string(keyName(Key::theme)).value_or(QString())).value_or(AppTheme::system))
{
}

void MonitorSettings::setShowMenuBarMonitor(bool show)
{
    // The save lambda reads the member, so it writes the value publish has just assigned. The
    // change signal follows publish unconditionally.
    publish(showMenuBarMonitor_, show, [this] { defaults_.setValue(keyName(Key::showMenuBar), showMenuBarMonitor_); });
    emit showMenuBarMonitorChanged();
}

void MonitorSettings::setRefreshInterval(double seconds)
{
    publish(refreshInterval_, seconds, [this] { defaults_.setValue(keyName(Key::refreshInterval), refreshInterval_); });
    emit refreshIntervalChanged();
}

void MonitorSettings::setTopBar(Kinds kinds)
{
    setKinds(List::topBar, std::move(kinds));
}

void MonitorSettings::setDashboard(Kinds kinds)
{
    setKinds(List::dashboard, std::move(kinds));
}

void MonitorSettings::setMenuBar(Kinds kinds)
{
    setKinds(List::menuBar, std::move(kinds));
}

void MonitorSettings::setTheme(AppTheme theme)
{
    // The theme is stored as its raw value, the form the constructor reads back through
    // appThemeFromRawValue.
    publish(theme_, theme, [this] { defaults_.setValue(keyName(Key::theme), rawValue(theme_)); });
    emit themeChanged();
}

void MonitorSettings::setKinds(List list, Kinds kinds)
{
    // at() throws std::out_of_range for a List outside the three enumerators.
    Kinds& target = lists_.at(static_cast<size_t>(list));
    // target refers into lists_, so after publish assigns it the lambda saves the new contents
    // under the list's own key.
    publish(target, std::move(kinds), [this, &target, list] { saveKinds(target, listKey(list)); });
    // Calls the signal through the member-function pointer listChanged returns for this list.
    emit(this->*listChanged(list))();
}

void MonitorSettings::toggle(MonitorKind kind, List list)
{
    // Works on a copy, since setKinds takes the whole new list and assigns it through publish.
    Kinds kinds = this->kinds(list);
    // Only the first match is removed. For [A, B], toggling B gives [A], and toggling C gives [A,
    // B, C].
    if (const auto found = std::find(kinds.begin(), kinds.end(), kind); found != kinds.end()) {
        kinds.erase(found);
    } else {
        kinds.push_back(kind);
    }
    setKinds(list, std::move(kinds));
}

void MonitorSettings::move(MonitorKind kind, int offset, List list)
{
    Kinds kinds = this->kinds(list);
    const auto found = std::find(kinds.begin(), kinds.end(), kind);
    if (found == kinds.end()) {
        return;
    }
    // Signed arithmetic keeps a negative offset from wrapping. For [A, B, C], moving A by -1 gives
    // target -1 and returns; moving C by -2 swaps it with A, giving [C, B, A].
    const auto index = static_cast<long long>(found - kinds.begin());
    const long long target = index + offset;
    if (target < 0 || target >= static_cast<long long>(kinds.size())) {
        return;
    }
    std::swap(kinds[static_cast<size_t>(index)], kinds[static_cast<size_t>(target)]);
    setKinds(list, std::move(kinds));
}

// Each step saves its own key and emits its own signal, so six keys are written in this order.
void MonitorSettings::resetToDefaults()
{
    setKinds(List::topBar, defaultKinds(List::topBar));
    setKinds(List::dashboard, defaultKinds(List::dashboard));
    setKinds(List::menuBar, defaultKinds(List::menuBar));
    setRefreshInterval(kDefaultRefreshInterval);
    setShowMenuBarMonitor(true);
    setTheme(AppTheme::system);
}

QString MonitorSettings::keyName(Key key)
{
    switch (key) {
    case Key::showMenuBar:
        return QStringLiteral("monitor.showMenuBar");
    case Key::refreshInterval:
        return QStringLiteral("monitor.refreshInterval");
    case Key::topBar:
        return QStringLiteral("monitor.topBar");
    case Key::dashboard:
        return QStringLiteral("monitor.dashboard");
    case Key::menuBar:
        return QStringLiteral("monitor.menuBar");
    case Key::theme:
        // Falls through to the final return, so every path returns a name.
        break;
    }
    return QStringLiteral("appearance.theme");
}

MonitorSettings::Key MonitorSettings::listKey(List list)
{
    switch (list) {
    case List::topBar:
        return Key::topBar;
    case List::dashboard:
        return Key::dashboard;
    case List::menuBar:
        // Falls through so that every path returns.
        break;
    }
    return Key::menuBar;
}

MonitorSettings::ChangeSignal MonitorSettings::listChanged(List list)
{
    switch (list) {
    case List::topBar:
        return &MonitorSettings::topBarChanged;
    case List::dashboard:
        return &MonitorSettings::dashboardChanged;
    case List::menuBar:
        // Falls through so that every path returns.
        break;
    }
    return &MonitorSettings::menuBarChanged;
}

// Returns nullopt when the key is absent, is not an array, holds any non-string element (even one
// past the limit), or yields no known kinds. The caller then uses the default. For example, an
// array whose strings are all unrecognised gives the default list.
std::optional<MonitorSettings::Kinds> MonitorSettings::load(const DefaultsStore& defaults, Key key)
{
    const std::optional<QJsonValue> stored = defaults.object(keyName(key));
    if (!stored || !stored->isArray()) {
        return std::nullopt;
    }
    Kinds kinds;
    for (const QJsonValue& element : stored->toArray()) {
        if (!element.isString()) {
            return std::nullopt;
        }
        const std::optional<MonitorKind> kind = monitorKindFromRawValue(element.toString());
        // Unrecognised strings are skipped rather than rejecting the list. Once storedListLimit
        // kinds are kept, later ones are dropped.
        if (kind && kinds.size() < storedListLimit) {
            kinds.push_back(*kind);
        }
    }
    if (kinds.empty()) {
        return std::nullopt;
    }
    return kinds;
}

// Writes the raw values in list order: the array shape load() accepts.
void MonitorSettings::saveKinds(const Kinds& kinds, Key key)
{
    QJsonArray array;
    for (MonitorKind kind : kinds) {
        array.append(rawValue(kind));
    }
    defaults_.setValue(keyName(key), array);
}

} // namespace harborlite
