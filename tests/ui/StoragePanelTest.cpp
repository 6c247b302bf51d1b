/*
 * Checks the storage panel for a disk whose volumes do not share one pool. It covers the legend's
 * labels, how the bar's segments fill its width, the used-space sentence, and how the layout
 * closes up when there is nothing to explain. It also checks that a click after Tab leaves one row
 * looking chosen. Each test hands the panel a StorageBreakdown and a folder through setStorage,
 * then reads it back through rows(), bar(), usedLabel() and explanationLabel().
 */
#include "ui/diskmap/StoragePanel.h"

#include "shared/Formatting.h"
#include "ui/DiskMapSamples.h"
#include "ui/ScreenFixtures.h"
#include "ui/components/RoleLabel.h"
#include "ui/diskmap/LegendRow.h"
#include "ui/diskmap/StorageBar.h"
#include "ui/theme/FocusRing.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace harborlite;
using namespace harborlite::test;

TEST(StoragePanel, TheBarOfALinuxDiskFillsItsWidthAsTheLegendSays)
{
    StorageBreakdown disk{
        275 * GB, 60 * GB, {{"/home", "Data", 30 * GB, "/home", "ext4"}, {"/", "", 12 * GB, "/", "ext4"}}, 0, 0};
    disk.sharesOnePool = false;
    StoragePanel panel([](const QString&) {}, anyFolder);
    panel.resize(700, 300);
    panel.show();
    panel.setStorage(disk, QStringLiteral("/"));
    test::settle();
    QStringList labels;
    for (LegendRow* row : panel.rows()) {
        labels.append(row->entry().label);
    }
    // The unnamed "/" volume shows its path; the "Data" label of "/home" does not appear, as that
    // row reads "Your files".
    EXPECT_EQ(labels, (QStringList{"Your files", "/", "Other space", "Free"}));
    double filled = 0;
    for (const QRectF& segment : panel.bar()->segments()) {
        filled += segment.width();
    }
    // The segments' widths add up to the bar's full width, to rounding, so no gap is left at its
    // end.
    EXPECT_NEAR(filled, panel.bar()->width(), 1e-6);
    // The used figure is the total less the second number: 275 GB less 60 GB gives 215 GB.
    EXPECT_EQ(panel.usedLabel()->text(), Format::byteText(215 * GB) + " of " + Format::byteText(275 * GB) + " used");
    EXPECT_TRUE(panel.explanationLabel()->text().isEmpty());

    // Nothing to explain: the panel ends its padding under the legend, with
    // no empty band for the explanation; a sentence to show brings it back.
    const auto* legend = panel.findChild<QWidget*>(QStringLiteral("storageLegend"));
    ASSERT_NE(legend, nullptr);
    // heightForWidth sizes the panel to its content so the padding under the legend can be
    // measured; bottom() + 1 because QRect::bottom is the last row inside.
    panel.resize(700, panel.heightForWidth(700));
    test::settle();
    EXPECT_TRUE(panel.explanationLabel()->isHidden());
    EXPECT_EQ(panel.height() - (legend->geometry().bottom() + 1), StoragePanel::kPadding);
    // A snapshot count of two gives the explanation a sentence, and the panel is sized again for
    // the taller content.
    disk.snapshotCount = 2;
    panel.setStorage(disk, QStringLiteral("/"));
    panel.resize(700, panel.heightForWidth(700));
    test::settle();
    EXPECT_FALSE(panel.explanationLabel()->isHidden());
    EXPECT_EQ(panel.explanationLabel()->geometry().top() - (legend->geometry().bottom() + 1), StoragePanel::kSpacing);
}

// After Tab has brought the focus ring to one volume's row, a click on another
// maps that volume and leaves that one row looking chosen: the click takes the
// focus, and a click's focus shows no ring.
TEST(StoragePanel, AClickAfterTabsLeavesOneRowLookingChosen)
{
    StorageBreakdown disk{
        275 * GB, 60 * GB, {{"/home", "Data", 30 * GB, "/home", "ext4"}, {"/", "", 12 * GB, "/", "ext4"}}, 0, 0};
    disk.sharesOnePool = false;
    StoragePanel* panel = nullptr;
    // The pointer is set after construction, since the callback cannot name shown before it
    // exists; a click then maps that folder by setting the same disk again.
    StoragePanel shown([&](const QString& folder) { panel->setStorage(disk, folder); }, anyFolder);
    panel = &shown;
    shown.resize(700, 300);
    shown.show();
    // Focus and key presses reach widgets only in the active window, so the test waits until the
    // panel is active.
    QApplication::setActiveWindow(&shown);
    test::waitFor([&] { return shown.isActiveWindow(); });
    shown.setStorage(disk, QStringLiteral("/home"));
    test::settle();
    const auto ringShown = [](const LegendRow* row) { return row->findChild<FocusRing*>()->isShown(); };
    const auto looksChosen = [&] {
        QStringList chosen;
        for (const LegendRow* row : shown.rows()) {
            if (row->isSelected() || ringShown(row)) {
                chosen << row->entry().label;
            }
        }
        return chosen;
    };
    ASSERT_EQ(looksChosen(), QStringList{"Your files"});

    // Focus given for a Tab reason shows the ring; the real Tab then moves the focus and the ring
    // to the second row.
    shown.rows().at(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    LegendRow* tabbed = shown.rows().at(1);
    ASSERT_EQ(QApplication::focusWidget(), tabbed);
    ASSERT_TRUE(ringShown(tabbed));

    LegendRow* clicked = shown.rows().at(0);
    // The click takes the focus from the tabbed row, so its ring goes, and the clicked row is
    // selected without a ring.
    QTest::mouseClick(clicked, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(looksChosen(), QStringList{"Your files"});
    EXPECT_EQ(QApplication::focusWidget(), clicked);
}
