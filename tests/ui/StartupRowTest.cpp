/*
 * Checks a startup item's row in two ways: its static text and icon helpers are fed items built by
 * startupItem with one field changed at a time, and a shown row is clicked and then updated. The
 * widget test finds the row's parts by object name ("lock", "pill", "kind", "detail") after
 * test::settle has let layout and painting run. A click on the switch only reports the wanted
 * state through the row's callback. The switch moves only when setItem hands the row an item whose
 * state has changed.
 */
#include "ui/performance/StartupRow.h"

#include "ui/PerformanceSamples.h"
#include "ui/ScreenFixtures.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/StatusPill.h"
#include "ui/components/SwitchToggle.h"
#include "ui/components/SymbolView.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;
using namespace harborlite::test;
using Scope = StartupItem::Scope;

TEST(StartupRow, StateAndDetailTexts)
{
    // Each case pairs the three flags with the state sentence expected from them.
    struct Case {
        bool runsAtLoad;
        bool keepsAlive;
        bool orphaned;
        QString state;
    };
    const std::vector<Case> cases = {
        {true, true, false, "Starts at login and is kept running"},
        {true, false, false, "Starts at login"},
        {false, true, false, "Kept running once started"},
        {false, false, false, "Starts on demand"},
        {true, true, true, "Program is missing"},
    };
    for (const Case& c : cases) {
        StartupItem item = startupItem("agent");
        item.runsAtLoad = c.runsAtLoad;
        item.keepsAlive = c.keepsAlive;
        item.isOrphaned = c.orphaned;
        EXPECT_EQ(StartupRow::stateText(item), c.state);
        // The detail is the signature text, then the state; once an owning app name is set, it
        // leads, joined by the same middle dot.
        EXPECT_EQ(StartupRow::detailText(item), "Not signed \u00B7 " + c.state);
        item.owningAppName = QStringLiteral("Tool");
        EXPECT_EQ(StartupRow::detailText(item), "Tool \u00B7 Not signed \u00B7 " + c.state);
    }
}

TEST(StartupRow, PillLockKindAndSymbolFollowTheItem)
{
    StartupItem item = startupItem("agent");
    EXPECT_EQ(StartupRow::pill(item), (StartupRow::Pill{"Unverified", "questionmark.circle.fill"}));
    item.signature.isValid = true;
    EXPECT_EQ(StartupRow::pill(item), std::nullopt);
    // The order matters: isApple stays true when isOrphaned is set, so "Broken" shows even for an
    // Apple-signed item.
    item.signature.isValid = false;
    item.signature.isApple = true;
    EXPECT_EQ(StartupRow::pill(item), std::nullopt);
    item.isOrphaned = true;
    EXPECT_EQ(StartupRow::pill(item), (StartupRow::Pill{"Broken", "exclamationmark.triangle.fill"}));

    // Each scope with its symbol, its kind text and whether a launchd or systemd item of it shows
    // the lock: only the user agent needs none.
    const std::vector<std::tuple<Scope, QString, QString, bool>> scopes = {
        {Scope::userAgent, "person.crop.circle", "Login item", false},
        {Scope::globalAgent, "person.2.circle", "Launch agent", true},
        {Scope::daemon, "gearshape.2", "Launch daemon", true},
    };
    for (const auto& [scope, symbol, kind, lock] : scopes) {
        EXPECT_EQ(StartupRow::scopeSymbol(scope), symbol);
        EXPECT_EQ(StartupRow::kindText(scope), kind);
        item.scope = scope;
        for (const auto source : {StartupItem::Source::launchd, StartupItem::Source::systemd}) {
            item.source = source;
            EXPECT_EQ(StartupRow::showsLock(item), lock);
        }
        // An autostart entry is switched by writing the user's own copy: no password.
        item.source = StartupItem::Source::autostart;
        EXPECT_FALSE(StartupRow::showsLock(item));
    }
    EXPECT_EQ(StartupRow::lockToolTip(), "Changing this needs an administrator password.");
}

TEST(StartupRow, AFlipAsksOnceAndTheSwitchWaitsForTheItem)
{
    QList<bool> asked;
    StartupItem item = startupItem("agent", Scope::daemon, true);
    // The callback records only what each flip asks for; it changes neither the item nor the row.
    StartupRow row(item, [&](bool enabled) { asked.append(enabled); });
    row.resize(700, 40);
    row.show();
    test::settle();
    EXPECT_NE(row.findChild<SymbolView*>("lock"), nullptr);
    EXPECT_EQ(row.findChild<SymbolView*>("lock")->toolTip(), StartupRow::lockToolTip());
    EXPECT_EQ(row.findChild<StatusPill*>("pill")->text(), "Unverified");
    EXPECT_EQ(row.findChild<RoleLabel*>("kind")->text(), "Launch daemon");
    EXPECT_EQ(row.findChild<RoleLabel*>("detail")->toolTip(), "/usr/bin/agent");

    // One click asks once, with false to turn the daemon off, yet the switch stays on: it shows
    // the item's state, not the click.
    QTest::mouseClick(row.toggleSwitch(), Qt::LeftButton);
    EXPECT_EQ(asked, QList<bool>{false});
    EXPECT_TRUE(row.toggleSwitch()->isOn());
    // The item as it would come back after the change: disabled, a user agent and validly signed,
    // so the switch goes off and the lock and the pill go.
    item.isEnabled = false;
    item.scope = Scope::userAgent;
    item.signature.isValid = true;
    row.setItem(item);
    test::settle();
    EXPECT_FALSE(row.toggleSwitch()->isOn());
    // A null findChild shows that the lock and the pill are removed from the row, not only hidden.
    EXPECT_EQ(row.findChild<SymbolView*>("lock"), nullptr);
    EXPECT_EQ(row.findChild<StatusPill*>("pill"), nullptr);
}
