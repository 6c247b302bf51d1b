/*
 * Tests CategorySummaryCard's static look(), which maps a category, an optional scan result and a
 * running flag to the title, status, tint, trailing element and size the card shows. It also tests
 * the card widget itself: clicks, hover, the spinner, title wrapping and caching of measured
 * texts. The result helper builds results of one group with unselected items of the given sizes.
 * The look tests need no widget; the widget tests show the card and send events to it directly.
 */
#include "ui/cleaning/CategorySummaryCard.h"
#include "support/MarkingTranslator.h"
#include "support/QtPrinters.h"
#include "ui/components/ProgressRing.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;
using Trailing = SummaryCardLook::Trailing;

namespace {

// Makes one group with one unselected item per size. An empty size list still yields one empty
// group, unlike the "no groups at all" case below.
CategoryResult result(ScanCategory category, QList<qint64> sizes)
{
    ScanGroup group;
    for (qint64 size : sizes) {
        ScanItem item;
        item.size = size;
        item.isSelected = false;
        group.items.append(item);
    }
    return {category, {group}, QDateTime::currentDateTimeUtc()};
}

} // namespace

// A category's title and blurb are kept untranslated until shown, so that
// they are shown in the language of the moment.
TEST(CategorySummaryCard, TitleAndBlurbAreShownTranslated)
{
    // While this translator exists, translated texts come back wrapped in brackets, as the
    // expectations show, proving the look translates at the time it is built.
    const test::MarkingTranslator translator;
    const SummaryCardLook shown = CategorySummaryCard::look(ScanCategory::trash, std::nullopt, false);
    EXPECT_EQ(shown.title, "[Trash Bins]");
    EXPECT_EQ(shown.statusText, "[Everything sitting in the Trash on every mounted volume.]");
}

// Each case fixes one state. Running shows "Scanning…" with a spinner whether or not a result
// exists. No result shows the category's blurb. A result without items shows a checkmark.
// Otherwise the card shows the item count and total size: 2,500,000 gives "2.5 MB", 1000 items of
// 1000 bytes give "1 MB", 100 + 200 gives "300 bytes", and all zeros give "0 KB". Malware with
// items keeps the danger tint even during a rescan.
TEST(CategorySummaryCard, LookFollowsTheFirstMatchingState)
{
    struct Case {
        const char* name;
        ScanCategory category;
        std::optional<CategoryResult> result;
        bool running;
        QString status;
        PaletteRole tint;
        Trailing trailing;
        QString size;
    };
    const std::vector<Case> cases = {
        {"never scanned",
         ScanCategory::trash,
         std::nullopt,
         false,
         QStringLiteral("Everything sitting in the Trash on every mounted volume."),
         PaletteRole::accent,
         Trailing::nothing,
         {}},
        {"scanning first time",
         ScanCategory::trash,
         std::nullopt,
         true,
         QStringLiteral("Scanning\u2026"),
         PaletteRole::accent,
         Trailing::spinner,
         {}},
        {"scanning over a result",
         ScanCategory::leftovers,
         result(ScanCategory::leftovers, {5}),
         true,
         QStringLiteral("Scanning\u2026"),
         PaletteRole::accent,
         Trailing::spinner,
         {}},
        {"one item", ScanCategory::systemJunk, result(ScanCategory::systemJunk, {2'500'000}), false,
         QStringLiteral("1 item(s) found"), PaletteRole::accent, Trailing::size, QStringLiteral("2.5 MB")},
        {"items of no size", ScanCategory::installers, result(ScanCategory::installers, {0, 0, 0}), false,
         QStringLiteral("3 item(s) found"), PaletteRole::accent, Trailing::size, QStringLiteral("0 KB")},
        {"a thousand items, no grouping", ScanCategory::privacy,
         result(ScanCategory::privacy, QList<qint64>(1000, 1000)), false, QStringLiteral("1000 item(s) found"),
         PaletteRole::accent, Trailing::size, QStringLiteral("1 MB")},
        {"nothing found",
         ScanCategory::privacy,
         result(ScanCategory::privacy, {}),
         false,
         QStringLiteral("Nothing to clean"),
         PaletteRole::accent,
         Trailing::checkmark,
         {}},
        {"no groups at all",
         ScanCategory::downloadedMedia,
         CategoryResult{ScanCategory::downloadedMedia, {}, {}},
         false,
         QStringLiteral("Nothing to clean"),
         PaletteRole::accent,
         Trailing::checkmark,
         {}},
        {"malware clean",
         ScanCategory::malware,
         result(ScanCategory::malware, {}),
         false,
         QStringLiteral("No threats found"),
         PaletteRole::accent,
         Trailing::checkmark,
         {}},
        {"malware threats", ScanCategory::malware, result(ScanCategory::malware, {100, 200}), false,
         QStringLiteral("2 item(s) found"), PaletteRole::danger, Trailing::size, QStringLiteral("300 bytes")},
        {"malware rescanned keeps danger",
         ScanCategory::malware,
         result(ScanCategory::malware, {100}),
         true,
         QStringLiteral("Scanning\u2026"),
         PaletteRole::danger,
         Trailing::spinner,
         {}},
    };
    // Each failure message carries the case's name so a failing row can be told apart.
    for (const Case& c : cases) {
        const SummaryCardLook look = CategorySummaryCard::look(c.category, c.result, c.running);
        EXPECT_EQ(look.title, title(c.category)) << c.name;
        EXPECT_EQ(look.symbol, symbol(c.category)) << c.name;
        EXPECT_EQ(look.statusText, c.status) << c.name;
        EXPECT_EQ(look.statusTint, c.tint) << c.name;
        EXPECT_EQ(look.trailing, c.trailing) << c.name;
        EXPECT_EQ(look.sizeText, c.size) << c.name;
    }
}

// Checks the blurb shown for every category when it has never been scanned.
TEST(CategorySummaryCard, NeverScannedShowsEachCategorysDescription)
{
    const std::vector<std::pair<ScanCategory, QString>> blurbs = {
        {ScanCategory::systemJunk, QStringLiteral("Caches, logs, broken preferences and developer leftovers.")},
        {ScanCategory::trash, QStringLiteral("Everything sitting in the Trash on every mounted volume.")},
        {ScanCategory::mailAttachments, QStringLiteral("Local copies of attachments Mail can download again.")},
        {ScanCategory::largeAndOld, QStringLiteral("Files over 50 MB you have not opened in a long time.")},
        {ScanCategory::privacy, QStringLiteral("Browsing history, cookies and recent-item lists.")},
        {ScanCategory::leftovers, QStringLiteral("Support files from applications that are no longer installed.")},
        {ScanCategory::malware, QStringLiteral("Known adware, browser hijackers and unwanted launch agents.")},
        {ScanCategory::duplicates, QStringLiteral("Files whose contents are byte for byte identical.")},
        {ScanCategory::installers,
         QStringLiteral("Disk images and installer packages for software already installed.")},
        {ScanCategory::downloadedMedia,
         QStringLiteral("Podcast, TV and Music downloads, and photo caches that rebuild.")},
        {ScanCategory::deviceBackups, QStringLiteral("iPhone and iPad backups and their software updates.")},
    };
    // Ties the table to the full category list, so a new category without a blurb here fails the
    // test.
    ASSERT_EQ(blurbs.size(), ScanCategories::allCases.size());
    for (const auto& [category, text] : blurbs) {
        EXPECT_EQ(CategorySummaryCard::look(category, std::nullopt, false).statusText, text)
            << rawValue(category).toStdString();
    }
}

// A single click must run the action exactly once. Hover is driven by sending enter and leave
// events straight to the card rather than by moving the mouse.
TEST(CategorySummaryCard, ClickRunsTheActionOnceAndHoverHighlights)
{
    int clicks = 0;
    CategorySummaryCard card(ScanCategory::trash, std::nullopt, false, [&] { ++clicks; });
    card.resize(300, card.sizeHint().height());
    card.show();
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    EXPECT_FALSE(card.isHovering());
    // Local, scene and global positions are all (5, 5), a point inside the card.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.isHovering());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(card.isHovering());
}

// The spinner stays hidden until the card is running. A hover that started before setState must
// survive both the switch to running and the switch back to a result.
TEST(CategorySummaryCard, SpinnerShowsOnlyWhileRunningAndHoverSurvivesUpdates)
{
    CategorySummaryCard card(ScanCategory::malware, std::nullopt, false, {});
    card.resize(300, card.sizeHint().height());
    card.show();
    auto* spinner = card.findChild<ProgressRing*>(QStringLiteral("cardSpinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&card, &enter);
    card.setState(std::nullopt, true);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isIndeterminate());
    EXPECT_TRUE(card.isHovering());
    // QRect::right() is left + width - 1, so a spinner ending exactly kPadding from the card's
    // right edge gives width - kPadding - 1.
    EXPECT_EQ(spinner->geometry().right(), card.width() - CategorySummaryCard::kPadding - 1);

    card.setState(result(ScanCategory::malware, {}), false);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(card.currentLook().statusText, QStringLiteral("No threats found"));
    EXPECT_TRUE(card.isHovering());
}

// The installers title needs two lines at 274 wide and one at 420. Height for width grows to fit
// the wrapped title, and at 420 equals the size hint's height.
TEST(CategorySummaryCard, ALongTitleWrapsAndTheCardGrowsRatherThanCutIt)
{
    CategorySummaryCard card(ScanCategory::installers, result(ScanCategory::installers, {12'400'000}), false, [] {});
    // Three columns in the widest grid leave a card about 274 wide.
    EXPECT_EQ(card.titleLines(274), 2);
    EXPECT_EQ(card.titleLines(420), 1);
    EXPECT_GT(card.heightForWidth(274), card.heightForWidth(420));
    EXPECT_EQ(card.heightForWidth(420), card.sizeHint().height());
    EXPECT_TRUE(card.hasHeightForWidth());
    // A short title never wraps at the narrowest column the grid allows.
    CategorySummaryCard trash(ScanCategory::trash, result(ScanCategory::trash, {12'400'000}), false, [] {});
    EXPECT_EQ(trash.titleLines(250), 1);
}

// The card measures its texts (the title's lines, the status cut to fit, the
// size) once for each look and width it shows: the Smart Scan screen repaints
// every card on each frame of the backdrop's drift.
TEST(CategorySummaryCard, MeasuresItsTextsOncePerLookAndWidth)
{
    // textsMeasured counts how often the card measured its texts. Repaints of an unchanged look at
    // an unchanged width must reuse the earlier measurement and give identical pictures.
    CategorySummaryCard card(ScanCategory::trash, result(ScanCategory::trash, {12'400'000}), false, [] {});
    card.resize(300, card.sizeHint().height());
    const auto render = [&] {
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(236, 244, 240));
        card.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    // A surface's first sight is painted directly, not from the picture
    // cache, and may round a level differently: the card is drawn once first.
    render();
    const QImage first = render();
    const int measured = card.textsMeasured();
    EXPECT_GE(measured, 1);
    for (int repaint = 0; repaint < 3; ++repaint) {
        EXPECT_EQ(render(), first);
    }
    EXPECT_EQ(card.textsMeasured(), measured);

    // A new result changes the look, costing one measurement. A new width costs one more, and the
    // second render at that width measures nothing.
    card.setState(result(ScanCategory::trash, {12'400'000, 5'000'000}), false);
    render();
    EXPECT_EQ(card.textsMeasured(), measured + 1);
    card.resize(360, card.height());
    render();
    render();
    EXPECT_EQ(card.textsMeasured(), measured + 2);
}
