/*
 * Checks the process row. First come its static helpers, which pick the CPU dot colour and format
 * the CPU and memory texts. Then come the widget's layout and Quit button, and how quitting and
 * hover behave when setProcess hands the row a newer sample. A process built with the third
 * argument true gets a Quit button: a click quits normally, and the menu's single action
 * force-quits. Both go to the callback given at construction, which receives the process the row
 * showed at the press or when the menu was made.
 */
#include "ui/performance/ProcessRow.h"

#include "shared/Formatting.h"
#include "ui/PerformanceSamples.h"
#include "ui/ScreenFixtures.h"
#include "ui/components/RoleLabel.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;
using namespace harborlite::test;

TEST(ProcessRow, DotColumnsAndQuit)
{
    // 15.0 is still accent and 50.0 still warning, so each band includes its upper bound and
    // danger begins just above 50.
    EXPECT_EQ(ProcessRow::dotRole(15.0), PaletteRole::accent);
    EXPECT_EQ(ProcessRow::dotRole(15.1), PaletteRole::warning);
    EXPECT_EQ(ProcessRow::dotRole(50.0), PaletteRole::warning);
    EXPECT_EQ(ProcessRow::dotRole(50.1), PaletteRole::danger);
    // One decimal is kept and nothing caps the value at 100, so 250 reads 250.0%.
    EXPECT_EQ(ProcessRow::cpuText(123.456), "123.5%");
    EXPECT_EQ(ProcessRow::cpuText(250), "250.0%");
    EXPECT_EQ(ProcessRow::cpuText(0), "0.0%");
    EXPECT_EQ(ProcessRow::memoryText(0), "0 KB");
    // Zero and negative sizes both read 0 KB; positive ones read as Format::bytes gives them.
    EXPECT_EQ(ProcessRow::memoryText(-5), "0 KB");
    EXPECT_EQ(ProcessRow::memoryText(2'097'152), Format::bytes(2'097'152));

    QList<bool> quits;
    const auto record = [&](const RunningProcess&, bool force) { quits.append(force); };
    ProcessRow plain(process(7, 1.5), record);
    // Without the third argument there is no Quit button, yet the action slot still takes
    // kActionWidth.
    EXPECT_EQ(plain.quitButton(), nullptr);
    EXPECT_EQ(plain.findChild<QWidget*>("actionSlot")->width(), ProcessRow::kActionWidth);
    EXPECT_EQ(plain.findChild<RoleLabel*>("pid")->text(), "7");

    ProcessRow application(process(4242, 60.0, true), record);
    application.resize(700, 34);
    application.show();
    test::settle();
    ASSERT_NE(application.quitButton(), nullptr);
    EXPECT_EQ(application.quitButton()->text(), "Quit");
    // The pid sits right after the name, whatever room the row has.
    auto* name = application.findChild<RoleLabel*>("name");
    auto* pid = application.findChild<RoleLabel*>("pid");
    // QRect::right() is left + width - 1, hence the +1: the pid starts exactly kIdentitySpacing
    // past the name's last pixel.
    EXPECT_EQ(pid->x(), name->geometry().right() + 1 + ProcessRow::kIdentitySpacing);
    RunningProcess named = process(4242, 60.0, true);
    // With a 200-character name the pid keeps its full size hint and still ends before the cpu
    // column, so the name is what gives way.
    named.name = QString(200, QLatin1Char('n'));
    application.setProcess(named);
    test::settle();
    EXPECT_EQ(pid->x(), name->geometry().right() + 1 + ProcessRow::kIdentitySpacing);
    EXPECT_EQ(pid->width(), pid->sizeHint().width());
    EXPECT_LE(pid->geometry().right(), application.findChild<RoleLabel*>("cpu")->x());
    application.setProcess(process(4242, 60.0, true));
    QTest::mouseClick(application.quitButton(), Qt::LeftButton);
    QMenu* menu = application.makeQuitMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), "Force Quit");
    menu->actions().front()->trigger();
    // The button click reported false and the menu action reported true, in that order.
    EXPECT_EQ(quits, (QList<bool>{false, true}));

    // The pointer's hover stays with the row when its process gets a newer sample.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&application, &enter);
    EXPECT_TRUE(application.isHovering());
    application.setProcess(process(4242, 10.0, true));
    EXPECT_TRUE(application.isHovering());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&application, &leave);
    EXPECT_FALSE(application.isHovering());
}

// Quit hands over the process the row showed when the button went down or
// its menu opened, whatever sample the row shows by the release.
TEST(ProcessRow, QuitNamesTheProcessShownAtThePress)
{
    QList<std::pair<quint64, bool>> quits;
    // Each quit is recorded by the start time of the process handed over, which tells apart two
    // samples that share pid 4242.
    ProcessRow row(process(4242, 60.0, true), [&](const RunningProcess& pressed, bool force) {
        quits.append({pressed.startTime, force});
    });
    row.resize(700, 34);
    row.show();
    test::settle();
    QSignalSpy held(&row, &ProcessRow::heldChanged);
    RunningProcess reused = process(4242, 1.0, true);
    // Same pid, new start time and lower CPU, as a later process reusing the pid would look.
    reused.startTime = 99999;

    QTest::mousePress(row.quitButton(), Qt::LeftButton);
    EXPECT_TRUE(row.isHeld());
    row.setProcess(reused);
    QTest::mouseRelease(row.quitButton(), Qt::LeftButton);
    EXPECT_FALSE(row.isHeld());
    // heldChanged fired once on the press and once on the release.
    EXPECT_EQ(held.size(), 2);

    row.setProcess(process(4242, 60.0, true));
    QMenu* menu = row.makeQuitMenu();
    row.setProcess(reused);
    menu->actions().front()->trigger();
    // Both quits carry the first sample's start time, 1000 + 4242, not the reused 99999. The
    // button one was pressed before the sample changed, and the menu was made before it.
    EXPECT_EQ(quits, (QList<std::pair<quint64, bool>>{{1000 + 4242, false}, {1000 + 4242, true}}));
}
