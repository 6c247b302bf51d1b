/*
 * Tests the small widgets and helpers the screens are built from: a repeating task that runs a
 * body and re-arms itself after a pause, a grid with its own row spacing, a slot whose content
 * overhangs it, a fence that keeps its parent from laying out again, a hairline divider, a button
 * sized by its symbol, and a label that measures each new text once. Each test builds its widgets
 * directly, drives them by setting sizes, texts or events, and checks geometry, texts or counts.
 * Layout is asynchronous, so several tests turn the event loop by posting events, processing
 * events or `test::waitFor`.
 */
#include "support/EventCount.h"
#include "support/EventWait.h"
#include "ui/components/AdaptiveGrid.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/HairlineDivider.h"
#include "ui/components/LayoutFence.h"
#include "ui/components/OverhangSlot.h"
#include "ui/components/RoleLabel.h"
#include "ui/scheduling/RepeatingTask.h"
#include "ui/theme/TypeStyle.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace harborlite;

// Traced: `start` runs the body at once (1) and arms the pause it reads then (40); a second
// `start` while running changes nothing. After the pause is set to 10, the timer's run (2) re-arms
// with 10, so the pause is read again after each run. `tick` runs the body directly (3). After
// `stop`, `tick` still runs the body (4) but neither re-arms nor restarts, leaving the armed pause
// at 0.
TEST(RepeatingTask, RunsAtOnceThenAfterEachPauseReadAfreshUntilStopped)
{
    int runs = 0;
    int pause = 40;
    RepeatingTask task([&] { ++runs; }, [&] { return pause; });
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.armedPause(), 0);
    task.start();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(task.isRunning());
    EXPECT_EQ(task.armedPause(), 40);
    task.start();
    EXPECT_EQ(runs, 1);
    pause = 10;
    EXPECT_EQ(task.nextPause(), 10);
    // Waits on the real timer, so the second run comes from the armed 40 ms pause and not from a
    // direct call.
    test::waitFor([&] { return runs == 2; });
    EXPECT_EQ(task.armedPause(), 10);
    task.tick();
    EXPECT_EQ(runs, 3);
    task.stop();
    EXPECT_FALSE(task.isRunning());
    task.tick();
    EXPECT_EQ(runs, 4);
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.armedPause(), 0);
}

TEST(RepeatingTask, ABodyThatStopsTheLoopEndsIt)
{
    int runs = 0;
    // Set only after construction, since the body needs the task it belongs to; the body first
    // runs inside `start`, after `self` is set.
    RepeatingTask* self = nullptr;
    RepeatingTask task(
        [&] {
            ++runs;
            self->stop();
        },
        [] { return 0; });
    self = &task;
    task.start();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(task.isRunning());
}

// With the arguments 100 and 10, a width of 210 holds two columns: the second starts at 100 + 10 =
// 110. The row spacing of -4 makes rows overlap, so the third item starts at 50 - 4 = 46 and two
// rows need 50 - 4 + 50 = 96.
TEST(AdaptiveGrid, RowsCanBeSpacedApartFromColumns)
{
    QWidget host;
    auto* grid = new AdaptiveGrid(100, 10, &host);
    grid->setRowSpacing(-4);
    EXPECT_EQ(grid->rowSpacing(), -4);
    std::vector<QWidget*> items;
    for (int i = 0; i < 4; ++i) {
        auto* item = new QWidget;
        item->setFixedHeight(50);
        grid->addWidget(item);
        items.push_back(item);
    }
    grid->setGeometry(QRect(0, 0, 210, 0));
    EXPECT_EQ(items[1]->x(), 110);
    EXPECT_EQ(items[2]->y(), 46);
    EXPECT_EQ(grid->heightForWidth(210), 96);
}

// A shadowed card in a column: the column's spacing and edges are measured to
// its surface, while its shadow lies in the column's padding unclipped.
TEST(OverhangSlot, ContentLiesOverTheSlotGrownByTheOverhang)
{
    // Worked numbers: the slot lies below margin 30, `above`'s 20 and spacing 10, so at y 60 and
    // 300 - 60 = 240 wide. Its height is the content's minimum less the vertical overhang: 80 -
    // (10 + 25) = 45, and later 200 - 35 = 165.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(10);
    auto* above = new QWidget;
    above->setFixedHeight(20);
    layout->addWidget(above);
    auto* content = new QWidget;
    content->setMinimumHeight(80);
    auto* slot = new OverhangSlot(content, QMargins(20, 10, 20, 25));
    layout->addWidget(slot);
    layout->addStretch(1);
    column.resize(300, 400);
    column.show();
    // Delivers the pending layout requests so the geometry below is final.
    QCoreApplication::sendPostedEvents();

    // The content is a child of the column rather than of the slot, so it can extend past the slot
    // without being clipped.
    EXPECT_EQ(content->parentWidget(), &column);
    EXPECT_EQ(slot->geometry(), QRect(30, 60, 240, slot->height()));
    EXPECT_EQ(content->geometry(), slot->geometry().marginsAdded(QMargins(20, 10, 20, 25)));
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(slot->heightForWidth(240), 45);

    slot->hide();
    EXPECT_FALSE(content->isVisible());
    slot->show();
    EXPECT_TRUE(content->isVisible());

    // The content asking for another size moves the slot's neighbours.
    content->setMinimumHeight(200);
    // The new minimum reaches the slot only through queued layout requests, so this waits instead
    // of checking at once.
    test::waitFor([&] { return slot->height() == 165; });
    EXPECT_EQ(content->height(), 200);

    // Deleting the slot also deletes its content, although the content is not the slot's child.
    QPointer<QWidget> watched(content);
    delete slot;
    EXPECT_TRUE(watched.isNull());
}

// A new text of the same height lays out the fence's content alone; one that
// needs another height moves the neighbours, as a plain widget would.
TEST(LayoutFence, ItsParentLaysOutAgainOnlyWhenItsNeedsChange)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* fence = new LayoutFence;
    auto* inner = new QVBoxLayout(fence->content());
    inner->setContentsMargins(10, 10, 10, 10);
    // A live value, placed by the width it is given rather than its text's.
    auto* value = new QLabel(QStringLiteral("12%"));
    // An ignored horizontal policy means a longer text asks for no more width, so only the caption
    // can change what the fence needs.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* caption = new QLabel(QStringLiteral("short"));
    caption->setWordWrap(true);
    inner->addWidget(value);
    inner->addWidget(caption);
    layout->addWidget(fence);
    auto* below = new QWidget;
    below->setFixedHeight(20);
    layout->addWidget(below);
    layout->addStretch(1);
    column.resize(200, 400);
    column.show();
    // A change of size travels up and down the tree over a few turns.
    const auto settle = [] {
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
        }
    };
    settle();
    EXPECT_EQ(fence->content()->geometry(), fence->rect());
    EXPECT_EQ(fence->height(), fence->heightForWidth(fence->width()));
    const int belowTop = below->y();
    // Counting starts after the first layout, so only requests caused by the later text changes
    // are counted.
    const test::EventCount requests(&column, QEvent::LayoutRequest);

    value->setText(QStringLiteral("100% and more"));
    settle();
    EXPECT_EQ(value->text(), QStringLiteral("100% and more"));
    // The value gets the fence's width less the inner layout's 10 + 10 margins, whatever its text.
    EXPECT_EQ(value->width(), fence->width() - 20);
    EXPECT_EQ(requests.count(), 0);

    caption->setText(QStringLiteral("a caption long enough to wrap onto several lines in a narrow column"));
    test::waitFor([&] { return below->y() > belowTop; });
    EXPECT_GT(requests.count(), 0);
    EXPECT_EQ(fence->height(), fence->heightForWidth(fence->width()));
    EXPECT_EQ(fence->content()->geometry(), fence->rect());
}

TEST(HairlineDivider, OnePixelAcrossItsOrientation)
{
    HairlineDivider across;
    EXPECT_EQ(across.minimumHeight(), 1);
    EXPECT_EQ(across.maximumHeight(), 1);
    EXPECT_EQ(across.objectName(), QStringLiteral("hairlineDivider"));
    // A vertical divider fixes its width instead of its height.
    HairlineDivider upright(Qt::Vertical);
    EXPECT_EQ(upright.maximumWidth(), 1);
    EXPECT_EQ(upright.orientation(), Qt::Vertical);
}

TEST(GlassCompatButton, ASmallSymbolMakesANarrowerButton)
{
    GlassCompatButton standard(QString(), false);
    standard.setSymbol(QStringLiteral("chevron.up"));
    GlassCompatButton small(QString(), false);
    small.setSymbol(QStringLiteral("chevron.up"));
    small.setSymbolSide(9);
    EXPECT_EQ(small.symbolSide(), 9);
    EXPECT_EQ(standard.symbolSide(), GlassCompatButton::kSymbolSide);
    // Both buttons have the same empty title and symbol and differ only in symbol side, so the
    // difference in width comes from that side alone.
    EXPECT_EQ(standard.sizeHint().width() - small.sizeHint().width(), 4);
}

// A live value gets a new text at every sample: its label measures it once
// for all its hints, to the same sizes QLabel gives.
TEST(RoleLabel, MeasuresANewTextOnceToQLabelsSizes)
{
    // Seven texts, four alignments, two fonts and two framings give 112 comparisons with a plain
    // QLabel. The texts include an empty one, a tab, a line break, right-to-left script and an
    // ampersand.
    const QStringList texts{QString(),
                            QStringLiteral("42%"),
                            QStringLiteral("Sampling processes\u2026"),
                            QStringLiteral("a\tb"),
                            QStringLiteral("two\nlines"),
                            QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
                            QStringLiteral("&File")};
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignCenter, Qt::AlignRight | Qt::AlignTop};
    const QFont fonts[] = {TypeStyle::font(11, QFont::Medium), TypeStyle::font(20, QFont::Bold)};
    for (const QString& text : texts) {
        for (const Qt::Alignment alignment : alignments) {
            for (const QFont& font : fonts) {
                for (const bool framed : {false, true}) {
                    SCOPED_TRACE(text.toStdString() + " " + std::to_string(int(alignment)) + " "
                                 + std::to_string(font.pointSizeF()) + (framed ? " with margins" : ""));
                    RoleLabel role(text, Palette::ink(), font);
                    QLabel plain(text);
                    plain.setFont(font);
                    // The plain label is set to plain text so it does not take any text as rich
                    // text when measuring it.
                    plain.setTextFormat(Qt::PlainText);
                    // Alignment, margins and minimum width are applied to both labels in the same
                    // way, so any difference comes from how they measure.
                    for (QLabel* label : {static_cast<QLabel*>(&role), &plain}) {
                        label->setAlignment(alignment);
                        if (framed) {
                            label->setContentsMargins(3, 1, 5, 2);
                            label->setMinimumWidth(60);
                        }
                    }
                    EXPECT_EQ(role.sizeHint(), plain.sizeHint());
                    EXPECT_EQ(role.minimumSizeHint(), plain.minimumSizeHint());
                }
            }
        }
    }

    RoleLabel value(QStringLiteral("42%"), Palette::ink(), TypeStyle::font(13, QFont::DemiBold));
    // The first hint measures the initial text, so the count taken next already includes it.
    value.sizeHint();
    const int measured = value.measurements();
    value.setText(QStringLiteral("43%"));
    value.sizeHint();
    value.minimumSizeHint();
    value.sizeHint();
    // Three hints after one new text cost only one more measurement.
    EXPECT_EQ(value.measurements(), measured + 1);
    // Wrapped text is QLabel's own to measure.
    value.setWordWrap(true);
    QLabel wrapped(QStringLiteral("43%"));
    wrapped.setFont(value.font());
    wrapped.setWordWrap(true);
    EXPECT_EQ(value.sizeHint(), wrapped.sizeHint());
    // Once word wrap is on, the hint matches a wrapping QLabel and the count does not rise,
    // because this label no longer measures the text itself.
    EXPECT_EQ(value.measurements(), measured + 1);
}
