#include "ui/diskmap/StoragePanel.h"

#include "shared/Formatting.h"
#include "ui/DiskMapSamples.h"
#include "ui/ScreenFixtures.h"
#include "ui/components/RoleLabel.h"
#include "ui/diskmap/LegendRow.h"
#include "ui/diskmap/StorageBar.h"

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
    EXPECT_EQ(labels, (QStringList{"Your files", "/", "Other space", "Free"}));
    double filled = 0;
    for (const QRectF& segment : panel.bar()->segments()) {
        filled += segment.width();
    }
    EXPECT_NEAR(filled, panel.bar()->width(), 1e-6);
    EXPECT_EQ(panel.usedLabel()->text(), Format::byteText(215 * GB) + " of " + Format::byteText(275 * GB) + " used");
    EXPECT_TRUE(panel.explanationLabel()->text().isEmpty());

    // Nothing to explain: the panel ends its padding under the legend, with
    // no empty band for the explanation; a sentence to show brings it back.
    const auto* legend = panel.findChild<QWidget*>(QStringLiteral("storageLegend"));
    ASSERT_NE(legend, nullptr);
    panel.resize(700, panel.heightForWidth(700));
    test::settle();
    EXPECT_TRUE(panel.explanationLabel()->isHidden());
    EXPECT_EQ(panel.height() - (legend->geometry().bottom() + 1), StoragePanel::kPadding);
    disk.snapshotCount = 2;
    panel.setStorage(disk, QStringLiteral("/"));
    panel.resize(700, panel.heightForWidth(700));
    test::settle();
    EXPECT_FALSE(panel.explanationLabel()->isHidden());
    EXPECT_EQ(panel.explanationLabel()->geometry().top() - (legend->geometry().bottom() + 1), StoragePanel::kSpacing);
}
