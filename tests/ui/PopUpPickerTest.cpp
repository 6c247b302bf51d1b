/*
 * Tests a picker that works like a combo box: it holds a list of text entries and a current index,
 * and picks through a menu opened by mouse or keys. Two signals are checked apart:
 * currentIndexChanged fires only when the index really moves, while activated fires on every pick
 * from the menu or step by arrow key. The look of each kind is checked as a pure function of hover
 * and open state. The last test covers the rows of the menu's style in both appearances.
 */
#include "ui/components/PopUpPicker.h"
#include "ui/theme/MenuStyle.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;

namespace {

// The tests rely on there being three entries, with "Delete permanently" at index 1.
const QStringList kModes = {QStringLiteral("Move to Trash"), QStringLiteral("Delete permanently"),
                            QStringLiteral("Shred securely")};

} // namespace

TEST(PopUpPicker, ChoosesByIndexLikeAComboBox)
{
    PopUpPicker picker;
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_EQ(picker.currentText(), QString());
    // The spy is made before the first setItems, so the move from -1 to 0 when the list fills
    // counts as one change.
    QSignalSpy changes(&picker, &PopUpPicker::currentIndexChanged);
    picker.setItems(kModes);
    EXPECT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(changes.count(), 1);

    const struct {
        int set;
        int shown;
        int emitted;
    } rows[] = {{2, 2, 1}, {2, 2, 0}, {3, 2, 0}, {-1, 2, 0}, {1, 1, 1}};
    for (const auto& row : rows) {
        changes.clear();
        picker.setCurrentIndex(row.set);
        EXPECT_EQ(picker.currentIndex(), row.shown) << row.set;
        EXPECT_EQ(changes.count(), row.emitted) << row.set;
    }
    EXPECT_EQ(picker.currentText(), QStringLiteral("Delete permanently"));
    // The accessible name is the chosen entry.
    EXPECT_EQ(picker.text(), QStringLiteral("Delete permanently"));

    // Index 1 still fits in a two-entry list, so it stays; a one-entry list clamps it to 0, and an
    // empty list gives -1.
    picker.setItems({QStringLiteral("One"), QStringLiteral("Two")});
    EXPECT_EQ(picker.currentIndex(), 1);
    picker.setItems({QStringLiteral("Only")});
    EXPECT_EQ(picker.currentIndex(), 0);
    picker.setItems({});
    EXPECT_EQ(picker.currentIndex(), -1);
}

TEST(PopUpPicker, TheMenuChecksTheChosenEntryAndReportsAPick)
{
    PopUpPicker picker(kModes);
    picker.setCurrentIndex(1);
    // A width of 158 is set so that the menu's minimum width can be checked against it: the menu
    // is at least as wide as the picker.
    picker.resize(158, picker.sizeHint().height());
    picker.show();
    QSignalSpy picked(&picker, &PopUpPicker::activated);

    // A press alone opens the menu; no release is sent.
    QTest::mousePress(&picker, Qt::LeftButton, {}, picker.rect().center());
    QMenu* menu = picker.popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(picker.isPopupVisible());
    ASSERT_EQ(menu->actions().size(), 3);
    for (int index = 0; index < 3; ++index) {
        const QAction* action = menu->actions().at(index);
        EXPECT_EQ(action->text(), kModes.at(index));
        EXPECT_EQ(action->isChecked(), index == 1);
    }
    EXPECT_NE(qobject_cast<MenuStyle*>(menu->style()), nullptr);
    EXPECT_GE(menu->minimumWidth(), 158);

    // After the pick and the menu closing, the picker must not be left drawn as pressed.
    menu->actions().at(2)->trigger();
    menu->hide();
    EXPECT_EQ(picker.currentIndex(), 2);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(picker.isDown());

    // Picking the chosen entry again is reported, but changes nothing.
    QSignalSpy changes(&picker, &PopUpPicker::currentIndexChanged);
    // Picking entry 2 while it is already chosen brings the count of picks to two and leaves the
    // change spy empty.
    picker.showPopup();
    picker.popup()->actions().at(2)->trigger();
    picker.popup()->hide();
    EXPECT_EQ(picked.count(), 2);
    EXPECT_EQ(changes.count(), 0);
}

TEST(PopUpPicker, KeysOpenTheMenuOrStepThroughTheEntries)
{
    PopUpPicker picker(kModes);
    picker.show();
    QSignalSpy picked(&picker, &PopUpPicker::activated);
    // Three Downs from 0 give 1, then 2, then nothing at the last entry: steps don't wrap, and a
    // step that moves nothing is not reported, so two picks.
    QTest::keyClick(&picker, Qt::Key_Down);
    QTest::keyClick(&picker, Qt::Key_Down);
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.currentIndex(), 2);
    EXPECT_EQ(picked.count(), 2);
    QTest::keyClick(&picker, Qt::Key_Up);
    EXPECT_EQ(picker.currentIndex(), 1);
    // Arrow keys step through the entries without opening the menu.
    EXPECT_FALSE(picker.isPopupVisible());
    QTest::keyClick(&picker, Qt::Key_Space);
    EXPECT_TRUE(picker.isPopupVisible());
    picker.popup()->hide();
    // StrongFocus lets the picker take focus both by Tab and by click, so these keys reach it.
    EXPECT_EQ(picker.focusPolicy(), Qt::StrongFocus);
}

// Whichever key opens the menu, it opens on the chosen entry, highlighted,
// so Down goes to the next one and Return picks it.
TEST(PopUpPicker, TheMenuOpensOnTheChosenEntryForTheKeyboard)
{
    PopUpPicker picker(kModes);
    picker.show();
    QSignalSpy picked(&picker, &PopUpPicker::activated);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } openers[] = {{Qt::Key_Space, Qt::NoModifier},
                   {Qt::Key_Return, Qt::NoModifier},
                   {Qt::Key_Enter, Qt::NoModifier},
                   {Qt::Key_F4, Qt::NoModifier},
                   {Qt::Key_Down, Qt::AltModifier}};
    for (const auto& opener : openers) {
        SCOPED_TRACE(QKeySequence(opener.key | opener.modifiers).toString().toStdString());
        // Each round starts again from entry 1, since the round before it left entry 2 chosen.
        picker.setCurrentIndex(1);
        picked.clear();
        QTest::keyClick(&picker, opener.key, opener.modifiers);
        QMenu* menu = picker.popup();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(picker.isPopupVisible());
        // The chosen entry's action is already active when the menu opens, before any key reaches
        // it.
        EXPECT_EQ(menu->activeAction(), menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_EQ(menu->activeAction(), menu->actions().at(2));
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_FALSE(picker.isPopupVisible());
        EXPECT_EQ(picker.currentIndex(), 2);
        ASSERT_EQ(picked.count(), 1);
        EXPECT_EQ(picked.at(0).at(0).toInt(), 2);
    }
}

TEST(PopUpPicker, GlassCapsuleAlwaysBorderlessOnlyWhileHoveredOrOpen)
{
    using Kind = PopUpPicker::Kind;
    // The glass kind always shows its capsule and its number goes from 0.50 at rest to 0.70
    // hovered and 0.85 open, hovered or not; the borderless kind shows a capsule only when hovered
    // or open, and keeps 0.6 when merely hovered.
    const struct {
        Kind kind;
        bool hovered;
        bool open;
        PopUpPicker::Look look;
    } rows[] = {
        {Kind::glass, false, false, {true, 0.50}},      {Kind::glass, true, false, {true, 0.70}},
        {Kind::glass, false, true, {true, 0.85}},       {Kind::glass, true, true, {true, 0.85}},
        {Kind::borderless, false, false, {false, 0.6}}, {Kind::borderless, true, false, {true, 0.6}},
        {Kind::borderless, false, true, {true, 0.85}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PopUpPicker::look(row.kind, row.hovered, row.open), row.look)
            << static_cast<int>(row.kind) << row.hovered << row.open;
    }
    // The borderless kind is narrower: no capsule padding to keep.
    EXPECT_LT(PopUpPicker(kModes, Kind::borderless).sizeHint().width(), PopUpPicker(kModes).sizeHint().width());
}

TEST(MenuStyle, RowsKeepInkLegibleAndDimDisabledOnes)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // A highlighted row is filled with mint under ink text; a row at rest has no fill and the
        // same ink.
        const MenuStyle::RowLook highlighted = MenuStyle::rowLook(true, true, appearance);
        EXPECT_TRUE(highlighted.highlighted);
        EXPECT_EQ(highlighted.text, Palette::ink().resolve(appearance));
        EXPECT_EQ(highlighted.fill, Palette::mint().resolve(appearance));
        const MenuStyle::RowLook rest = MenuStyle::rowLook(false, true, appearance);
        EXPECT_FALSE(rest.fill.has_value());
        EXPECT_EQ(rest.text, Palette::ink().resolve(appearance));
        // A disabled row is never highlighted, even under the pointer.
        const MenuStyle::RowLook disabled = MenuStyle::rowLook(true, false, appearance);
        EXPECT_FALSE(disabled.highlighted);
        EXPECT_EQ(disabled.text, Palette::inkTertiary().resolve(appearance));
    }
}
