/*
 * Tests RuvozEzazPresentation's free functions without widgets. They turn paths, build state and
 * StorageBreakdown values into labels, menu choices, legend entries, tints, bar widths and
 * sentences. Whether a folder exists is passed in as a predicate (anyFolder, noFolder or a
 * lambda), and the home folder is overridden through a Seam, so results do not depend on the
 * machine. StorageBreakdown is built positionally as capacity, free, volumes, purgeable bytes and
 * snapshot count.
 */
#include "ui/diskmap/RuvozEzazPresentation.h"

#include "platform/machine/HomeFolder.h"
#include "shared/Formatting.h"
#include "ui/DiskMapSamples.h"

#include <gtest/gtest.h>

using namespace harborlite;
using namespace harborlite::test;
namespace P = harborlite::RuvozEzazPresentation;

// A trailing slash is dropped before taking the last component, and "/" labels itself. An empty
// root gets a fixed name for the label, but the map button keeps the raw root and reads "Map "
// with nothing after it.
TEST(RuvozEzazPresentation, TheRootLabelIsTheLastComponentAndTheMapButtonNeverSubstitutes)
{
    struct Case {
        QString root;
        QString label;
        QString action;
    };
    const Case cases[] = {
        {"/home/u", "u", "Map u"},
        {"/home/u/Music/", "Music", "Map Music"},
        {"/", "/", "Map /"},
        {"", "Macintosh HD", "Map "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P::rootLabel(c.root), c.label) << c.root.toStdString();
        EXPECT_EQ(P::mapActionTitle(c.root), c.action) << c.root.toStdString();
    }
}

TEST(RuvozEzazPresentation, TheMenuOffersOnlyFoldersThatExistHere)
{
    // Choices come in a fixed order: home, applications, library, whole disk. With only home and
    // "/" existing, just those two remain.
    const auto all = P::rootChoices("/home/u", "/home/u/Library", anyFolder);
    EXPECT_EQ(all,
              (QList<P::RootChoice>{{"Home Folder", "/home/u"},
                                    {"Applications", "/Applications"},
                                    {"Library", "/home/u/Library"},
                                    {"Whole Disk", "/"}}));
    const auto here = P::rootChoices("/home/u", "/home/u/Library",
                                     [](const QString& path) { return path == "/home/u" || path == "/"; });
    EXPECT_EQ(here, (QList<P::RootChoice>{{"Home Folder", "/home/u"}, {"Whole Disk", "/"}}));
    EXPECT_EQ(P::chooseFolderTitle(), QStringLiteral("Choose Folder\u2026"));
}

// Building wins over the mapped flag. Building shows a danger-coloured Stop button, otherwise an
// accent Rebuild Map button.
TEST(RuvozEzazPresentation, MainStateAndBuildButtonFollowTheBuild)
{
    EXPECT_EQ(P::mainState(true, true), P::MainState::building);
    EXPECT_EQ(P::mainState(true, false), P::MainState::building);
    EXPECT_EQ(P::mainState(false, true), P::MainState::mapped);
    EXPECT_EQ(P::mainState(false, false), P::MainState::nothingMapped);
    EXPECT_EQ(P::buildButton(true), (P::BuildButtonLook{"Stop", PaletteRole::danger}));
    EXPECT_EQ(P::buildButton(false), (P::BuildButtonLook{"Rebuild Map", PaletteRole::accent}));
    EXPECT_EQ(P::percentText(0.42), Format::percent(0.42));
    EXPECT_EQ(P::measuringText("Music"), "Measuring Music");
}

TEST(RuvozEzazPresentation, TheSelectionBarAbbreviatesOnlyALeadingHome)
{
    // Overrides the home folder to /home/al for this test's scope only.
    const platform::Seam<QString>::Override home(platform::homeFolder(), QStringLiteral("/home/al"));
    struct Case {
        DiskNode node;
        P::SelectionBarLook look;
    };
    // "/home/alice/x" is not abbreviated, because the home prefix must end at a path component.
    // "/mnt/b/home/al/x" is not abbreviated either, because the match must be leading. A size of
    // −5 shows "0 KB", and home itself becomes "~".
    const Case cases[] = {
        {node("/home/al/Music", 2'500'000, true), {"folder.fill", "Music", "~/Music", Format::byteText(2'500'000)}},
        {node("/home/alice/x", 0, false), {"doc", "x", "/home/alice/x", "0 KB"}},
        {node("/mnt/b/home/al/x", -5, false), {"doc", "x", "/mnt/b/home/al/x", "0 KB"}},
        {node("/home/al", 7, true), {"folder.fill", "al", "~", Format::byteText(7)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P::selectionBar(c.node), c.look) << c.node.url.toStdString();
    }
}

TEST(RuvozEzazPresentation, TheLegendKeepsVolumesOfAGigabyteInOrderThenFree)
{
    // Volumes below one gigabyte are dropped: VM at GB−1 goes, while Recovery at exactly GB stays.
    // The rest keep their input order, and Free comes last, giving 5 entries. Data becomes "Your
    // files" and maps its folder. Recovery has a tint but no folder, so it gets no "Click to map
    // it." sentence. System and the empty role become "macOS" and "Other".
    StorageBreakdown storage{100 * GB,
                             34 * GB,
                             {volume("Data", 50 * GB), volume("Recovery", GB), volume("VM", GB - 1),
                              volume("System", 12 * GB), volume("", 3 * GB)},
                             0,
                             0};
    const QList<P::LegendEntry> entries = P::legend(storage, anyFolder);
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0],
              (P::LegendEntry{"Your files",
                              storage.volumes[0].title() + QStringLiteral(" \u2014 ") + storage.volumes[0].detail()
                                  + ". Click to map it.",
                              50 * GB, PaletteRole::accent, "/System/Volumes/Data"}));
    EXPECT_EQ(entries[1].label, storage.volumes[1].title());
    EXPECT_EQ(entries[1].tint, PaletteRole::warning);
    EXPECT_FALSE(entries[1].isBrowsable());
    EXPECT_FALSE(entries[1].detail.endsWith("Click to map it."));
    EXPECT_EQ(entries[2].label, "macOS");
    EXPECT_EQ(entries[2].root, "/System");
    EXPECT_EQ(entries[3].label, "Other");
    EXPECT_EQ(entries[3].tint, PaletteRole::inkTertiary);
    EXPECT_EQ(entries[4],
              (P::LegendEntry{"Free", "Space available for new files", 34 * GB, PaletteRole::hairline, {}}));

    // A volume that says where it is mounted maps that folder, whatever its role.
    const StorageBreakdown linux{100 * GB, 58 * GB, {{"/", "System", 40 * GB, "/"}, {"Swap", "VM", 2 * GB, ""}}, 0, 0};
    const QList<P::LegendEntry> mounted = P::legend(linux, [](const QString& path) { return path == "/"; });
    ASSERT_EQ(mounted.size(), 3);
    EXPECT_EQ(mounted[0].root, "/");
    EXPECT_EQ(mounted[0].label, "macOS");
    EXPECT_FALSE(mounted[1].isBrowsable());

    // A folder that is not here is not offered.
    EXPECT_FALSE(P::legend(storage, noFolder)[0].isBrowsable());
    EXPECT_FALSE(P::legend(storage, noFolder)[0].detail.endsWith("Click to map it."));

    // With capacity GB−1, the only volume falls under the cutoff, leaving a single Free entry of 0
    // bytes.
    const QList<P::LegendEntry> onlyFree = P::legend({GB - 1, 0, {volume("Data", GB - 1)}, 0, 0}, anyFolder);
    ASSERT_EQ(onlyFree.size(), 1);
    EXPECT_EQ(onlyFree[0].label, "Free");
    EXPECT_EQ(Format::byteText(onlyFree[0].bytes), "0 KB");
}

// Role matching is case-sensitive: "data" and "" get the fallback tint and no folder.
TEST(RuvozEzazPresentation, RolesGiveTintsAndFolders)
{
    struct Case {
        QString role;
        PaletteRole tint;
        std::optional<QString> root;
    };
    const Case cases[] = {
        {"Data", PaletteRole::accent, "/System/Volumes/Data"},
        {"System", PaletteRole::accentDeep, "/System"},
        {"VM", PaletteRole::info, "/private/var/vm"},
        {"Preboot", PaletteRole::mintDeep, "/System/Volumes/Preboot"},
        {"Update", PaletteRole::inkTertiary, "/System/Volumes/Update"},
        {"Recovery", PaletteRole::warning, std::nullopt},
        {"data", PaletteRole::inkTertiary, std::nullopt},
        {"", PaletteRole::inkTertiary, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P::tint(c.role), c.tint) << c.role.toStdString();
        EXPECT_EQ(P::browsableRoot(c.role), c.root) << c.role.toStdString();
    }
}

// Width is bytes / total × width with no minimum: 50/100 × 300 = 150 and 1/100 × 300 = 3. Negative
// or zero bytes give 0. A total of 0 or below yields all zeros rather than dividing by it.
TEST(RuvozEzazPresentation, SegmentsAreProportionalWithoutMinimum)
{
    const QList<P::LegendEntry> entries{{"a", "", 50, PaletteRole::accent, {}},
                                        {"b", "", 1, PaletteRole::accent, {}},
                                        {"c", "", -4, PaletteRole::accent, {}},
                                        {"d", "", 0, PaletteRole::accent, {}}};
    EXPECT_EQ(P::segmentWidths(entries, 100, 300), (QList<double>{150, 3, 0, 0}));
    EXPECT_EQ(P::segmentWidths(entries, 0, 300), (QList<double>{0, 0, 0, 0}));
    EXPECT_EQ(P::segmentWidths(entries, -1, 300), (QList<double>{0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(P::segmentOpacity(true), 1.0);
    EXPECT_DOUBLE_EQ(P::segmentOpacity(false), 0.85);
}

// A trailing slash on the selected path still matches, but a parent path does not. An entry
// without a root is never selected, and its row gets no background.
TEST(RuvozEzazPresentation, SelectionComparesPaths)
{
    const P::LegendEntry data{"Your files", "", GB, PaletteRole::accent, "/System/Volumes/Data"};
    const P::LegendEntry free{"Free", "", GB, PaletteRole::hairline, {}};
    EXPECT_TRUE(P::isSelected(data, "/System/Volumes/Data/"));
    EXPECT_FALSE(P::isSelected(data, "/System/Volumes"));
    EXPECT_FALSE(P::isSelected(free, "/"));
    // The first flag gives 0.75, the second 0.4, neither gives nothing.
    EXPECT_EQ(P::rowBackgroundOpacity(data, true, false), 0.75);
    EXPECT_EQ(P::rowBackgroundOpacity(data, false, true), 0.4);
    EXPECT_EQ(P::rowBackgroundOpacity(data, false, false), std::nullopt);
    EXPECT_EQ(P::rowBackgroundOpacity(free, false, true), std::nullopt);
    EXPECT_EQ(P::rowLabelRole(data), PaletteRole::ink);
    EXPECT_EQ(P::rowLabelRole(free), PaletteRole::inkTertiary);
}

// A Linux disk: a separate root, the home's file system and swap, each on a
// partition of its own, and space on the disk no file system accounts for.
// The header, the bar and the legend add up to the same capacity, and no
// container sentence claims the volumes share one pool.
TEST(RuvozEzazPresentation, ALinuxDiskAddsUpToItsCapacityWithoutAContainerSentence)
{
    // The half-gigabyte boot volume falls under the cutoff. Kept volumes total 30 + 12 + 2 = 44
    // GB, and "Other space" takes 275 − 60 − 44 = 171 GB, so every entry sums to the 275 GB
    // capacity.
    StorageBreakdown disk{275 * GB,
                          60 * GB,
                          {{"/home", "Data", 30 * GB, "/home", "ext4"},
                           {"/", "", 12 * GB, "/", "ext4"},
                           {"Swap", "VM", 2 * GB, ""},
                           {"/boot/efi", "Preboot", GB / 2, "/boot/efi", "vfat"}},
                          0,
                          0};
    disk.sharesOnePool = false;
    const QList<P::LegendEntry> entries = P::legend(disk, anyFolder);
    QStringList labels;
    qint64 sum = 0;
    for (const P::LegendEntry& entry : entries) {
        labels.append(entry.label);
        sum += entry.bytes;
    }
    EXPECT_EQ(labels, (QStringList{"Your files", "/", "Swap", "Other space", "Free"}));
    EXPECT_EQ(sum, disk.capacity);
    // The "/" volume has no role, so its label is its title, and its detail names its file system
    // type.
    EXPECT_EQ(entries[1].detail, "/ \u2014 ext4 file system on this disk. Click to map it.");
    EXPECT_EQ(entries[3].bytes, 275 * GB - 60 * GB - 44 * GB);
    EXPECT_FALSE(entries[3].isBrowsable());
    EXPECT_EQ(P::usedText(disk),
              Format::byteText(sum - disk.free) + " of " + Format::byteText(disk.capacity) + " used");
    // Without a shared pool there is no container sentence, and a snapshot count alone does not
    // bring it back.
    EXPECT_EQ(P::explanation(disk), "");
    disk.snapshotCount = 1;
    EXPECT_FALSE(P::explanation(disk).contains("APFS"));

    // Volumes sharing one pool keep the sentence.
    disk.sharesOnePool = true;
    EXPECT_TRUE(P::explanation(disk).startsWith("These volumes share one APFS container"));

    // With no volumes listed, the used space is one segment of its own.
    const QList<P::LegendEntry> alone = P::legend({100 * GB, 40 * GB, {}, 0, 0}, anyFolder);
    ASSERT_EQ(alone.size(), 2);
    EXPECT_EQ(alone[0],
              (P::LegendEntry{"Used", "Space in use on this volume", 60 * GB, PaletteRole::inkSecondary, {}}));
    EXPECT_EQ(alone[1].label, "Free");
}

// Built on the container sentence, a nonzero purgeable amount adds one sentence. A nonzero
// snapshot count adds another, with the noun singular for 1 and plural for 2.
TEST(RuvozEzazPresentation, ExplanationAddsPurgeableAndSnapshotSentences)
{
    const QString container = "These volumes share one APFS container, so they add up to the whole disk rather than "
                              "to what any one volume reports.";
    struct Case {
        qint64 purgeable;
        int snapshots;
        QString text;
    };
    const Case cases[] = {
        {0, 0, container},
        {2'000'000, 0,
         container + " About " + Format::bytes(2'000'000) + " is purgeable, which macOS already counts as free."},
        {0, 1,
         container + QStringLiteral(" 1 Time Machine snapshot hold part of it \u2014 Maintenance can thin them.")},
        {0, 2,
         container + QStringLiteral(" 2 Time Machine snapshots hold part of it \u2014 Maintenance can thin them.")},
    };
    for (const Case& c : cases) {
        // These breakdowns leave sharesOnePool at its default, and each expected text starts with
        // the container sentence.
        EXPECT_EQ(P::explanation({GB, 0, {}, c.purgeable, c.snapshots}), c.text) << c.snapshots;
    }
    EXPECT_EQ(P::usedText({10 * GB, 4 * GB, {}, 0, 0}),
              Format::byteText(6 * GB) + " of " + Format::byteText(10 * GB) + " used");
    // Used space is capacity minus free, so a fully free disk reads "0 KB" used.
    EXPECT_EQ(P::usedText({10 * GB, 10 * GB, {}, 0, 0}), "0 KB of " + Format::byteText(10 * GB) + " used");
    EXPECT_FALSE(P::showsPanel(std::nullopt));
    // The panel shows only for a present breakdown with positive capacity; a free amount alone
    // does not count.
    EXPECT_FALSE(P::showsPanel(StorageBreakdown{0, 5, {}, 0, 0}));
    EXPECT_TRUE(P::showsPanel(StorageBreakdown{1, 0, {}, 0, 0}));
}
