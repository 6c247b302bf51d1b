/*
 * Exercises the update sheet: the static content() function, which turns an UpdateChecker's state
 * into a state, symbol, title and detail, and the live widget built on it. The tests fix some
 * precedence: a build without a site is noSite whether or not a check was asked for, and an
 * available release beats a check in flight. A shown sheet follows the checker as it changes. Its
 * buttons open URLs or skip the build through the checker. Return downloads only while a release
 * is available, and Escape and Skip call the close callback that the fixture counts.
 */
#include "ui/updates/UpdateSheet.h"
#include "ui/components/CheckBoxStyle.h"

#include "WindowFixture.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace harborlite;
using Framing = test::FeedServer::Response::Framing;
using State = UpdateSheet::State;

namespace {

// Each test gets a fresh window fixture with a model already made; closes counts calls to the
// sheet's close callback, so a test can tell buttons that close from ones that leave the sheet
// open.
class UpdateSheetTest : public testing::Test {
protected:
    test::WindowFixture fixture;
    int closes = 0;

    UpdateSheetTest() { fixture.makeModel(); }

    UpdateChecker& updates() { return fixture.model->updates(); }

    std::unique_ptr<UpdateSheet> makeSheet()
    {
        // The sheet is shown before it is handed back, so width and wrapping checks measure a
        // widget that has been laid out.
        auto sheet = std::make_unique<UpdateSheet>(updates(), [this] { ++closes; });
        sheet->show();
        return sheet;
    }

    // Starts a manual check the server never answers.
    void startHangingCheck()
    {
        // The silent framing keeps the server from answering, so the check stays in flight;
        // clearing the manual result first keeps an earlier failure out of the state.
        fixture.serve({200, {}, {}, Framing::silent});
        updates().clearManualResult();
        updates().checkNow();
        ASSERT_TRUE(updates().isChecking());
    }

    QString text(const UpdateSheet& sheet, const char* name)
    {
        const auto* label = sheet.findChild<RoleLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(UpdateSheetTest, FirstMatchingRuleChoosesTheState)
{
    // Nothing known yet.
    UpdateSheet::Content content = UpdateSheet::content(updates());
    // With no check made, no result and no release, the sheet falls back to up to date and names
    // the fixture's installed version 1.0, build 100.
    EXPECT_EQ(content.state, State::upToDate);
    EXPECT_EQ(content.symbol, QStringLiteral("checkmark.seal.fill"));
    EXPECT_EQ(content.title, QStringLiteral("Harborlite is up to date"));
    EXPECT_EQ(content.detail, QStringLiteral("You have version 1.0 (100), the latest there is."));

    // A failed manual check shows its message verbatim.
    fixture.serve({503, "busy"});
    // A 503 reply with body "busy" makes the manual check fail, and the sheet uses the checker's
    // own description unchanged as its detail.
    fixture.checkNow();
    content = UpdateSheet::content(updates());
    EXPECT_EQ(content.state, State::failed);
    EXPECT_EQ(content.symbol, QStringLiteral("wifi.exclamationmark"));
    EXPECT_EQ(content.title, QStringLiteral("Could not check for updates"));
    ASSERT_EQ(updates().lastManualResult()->kind, UpdateChecker::ManualResult::Kind::failed);
    EXPECT_EQ(content.detail, updates().lastManualResult()->description);

    // A check in flight.
    startHangingCheck();
    content = UpdateSheet::content(updates());
    EXPECT_EQ(content.state, State::checking);
    // Checking carries no symbol; the live sheet shows a spinner widget in its place.
    EXPECT_EQ(content.symbol, std::nullopt);
    EXPECT_EQ(content.title, QString::fromUtf8("Checking for updates\u2026"));
    // The detail names the host being asked, here the local feed server.
    EXPECT_EQ(content.detail, QStringLiteral("Asking 127.0.0.1 for the latest version."));
}

TEST(UpdateSheet, ABuildWithoutASiteSaysSoPlainly)
{
    test::WindowFixture fixture;
    AppModel::Setup setup = fixture.setup();
    // An empty site URL builds a model whose checker has nowhere to ask.
    setup.updateConfiguration = QuorvaneConfiguration(QStringLiteral("harborlite"), QUrl());
    fixture.model = std::make_unique<AppModel>(fixture.defaults, std::move(setup));
    UpdateChecker& updates = fixture.model->updates();

    // The same noSite content holds before and after a manual check, so asking never turns it into
    // failed or checking.
    for (bool asked : {false, true}) {
        if (asked) {
            fixture.checkNow();
        }
        const UpdateSheet::Content content = UpdateSheet::content(updates);
        EXPECT_EQ(content.state, State::noSite);
        EXPECT_EQ(content.symbol, QStringLiteral("info.circle.fill"));
        EXPECT_EQ(content.title, QStringLiteral("This build has no update site"));
        EXPECT_EQ(content.detail,
                  QStringLiteral("Harborlite 1.0 (100) was built without an update site, so it never "
                                 "checks for updates. New versions come from wherever you installed it."));
    }
    // Neither pass sent a request to the feed server.
    EXPECT_TRUE(fixture.feed.requests().isEmpty());

    // Nothing checks automatically here, so the box says so and cannot be
    // ticked; the stored choice is left as it was.
    UpdateSheet sheet(updates, [] {});
    sheet.show();
    // The stored preference still says automatic, yet the box shows it unchecked and disabled, and
    // a click changes neither the box nor the preference.
    ASSERT_TRUE(updates.automaticallyChecks());
    EXPECT_FALSE(sheet.automaticCheckBox()->isChecked());
    EXPECT_FALSE(sheet.automaticCheckBox()->isEnabled());
    QTest::mouseClick(sheet.automaticCheckBox(), Qt::LeftButton);
    EXPECT_FALSE(sheet.automaticCheckBox()->isChecked());
    EXPECT_TRUE(updates.automaticallyChecks());
}

TEST_F(UpdateSheetTest, AvailableWinsOverAcheckInFlightAndRemindLaterFallsToUpToDate)
{
    fixture.makeAvailable();
    startHangingCheck();
    // A release already found outranks the check now in flight.
    EXPECT_EQ(UpdateSheet::content(updates()).state, State::available);

    // The second makeAvailable leaves an updateAvailable manual result; remindLater then drops the
    // sheet to upToDate even with that result still recorded.
    fixture.makeAvailable();
    ASSERT_EQ(updates().lastManualResult()->kind, UpdateChecker::ManualResult::Kind::updateAvailable);
    updates().remindLater();
    EXPECT_EQ(UpdateSheet::content(updates()).state, State::upToDate);
}

TEST_F(UpdateSheetTest, InstalledLineEndsWithTheReleaseDateAsReceived)
{
    AppUpdate update;
    // Three cases: with no release date only version and build are shown; an empty date still adds
    // the separator and the word released; any other string is appended exactly as received,
    // without parsing.
    EXPECT_EQ(UpdateSheet::installedLine(QStringLiteral("1.0"), 100, update), QStringLiteral("You have 1.0 (100)"));
    update.releasedAt = QString();
    EXPECT_EQ(UpdateSheet::installedLine(QStringLiteral("1.0"), 100, update),
              QString::fromUtf8("You have 1.0 (100) \u00B7 released "));
    update.releasedAt = QStringLiteral("2026-03-01T10:00:00Z");
    EXPECT_EQ(UpdateSheet::installedLine(QStringLiteral("1.0"), 100, update),
              QString::fromUtf8("You have 1.0 (100) \u00B7 released 2026-03-01T10:00:00Z"));
}

TEST_F(UpdateSheetTest, FollowsTheCheckerWhileOpen)
{
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->state(), State::upToDate);
    EXPECT_EQ(text(*sheet, "statusTitle"), QStringLiteral("Harborlite is up to date"));

    startHangingCheck();
    // settle delivers queued events so the sheet can pick up the checker's change; the test never
    // tells the sheet directly.
    test::WindowFixture::settle();
    EXPECT_EQ(sheet->state(), State::checking);
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("checkingSpinner")), nullptr);

    // Two notes and a release date: the notes fill the What's New block and the date ends the
    // installed line.
    fixture.makeAvailable({QStringLiteral("Faster scans"), QStringLiteral("Fewer clicks")}, QStringLiteral("March 1"));
    test::WindowFixture::settle();
    EXPECT_EQ(sheet->state(), State::available);
    EXPECT_EQ(text(*sheet, "availableTitle"), QStringLiteral("Harborlite 2.0 is available"));
    EXPECT_EQ(text(*sheet, "installedLine"), QString::fromUtf8("You have 1.0 (100) \u00B7 released March 1"));
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("whatsNew")), nullptr);
    EXPECT_EQ(sheet->downloadButton()->text(), QStringLiteral("Download Harborlite 2.0"));
    EXPECT_EQ(sheet->downloadButton()->symbol(), QStringLiteral("arrow.down.circle"));
    // The preference's box is the kit's, visible in the dark too.
    auto* automatic = sheet->findChild<QCheckBox*>(QStringLiteral("automaticCheckBox"));
    ASSERT_NE(automatic, nullptr);
    EXPECT_NE(qobject_cast<CheckBoxStyle*>(automatic->style()), nullptr);
    // The sheet keeps the fixed width kWidth whatever its content.
    EXPECT_EQ(sheet->width(), UpdateSheet::kWidth);
}

TEST_F(UpdateSheetTest, NoWhatsNewBlockWithoutNotes)
{
    // An empty notes list drops the What's New block but keeps the download and skip buttons.
    fixture.makeAvailable({});
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->state(), State::available);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("whatsNew")), nullptr);
    EXPECT_NE(sheet->downloadButton(), nullptr);
    EXPECT_NE(sheet->skipButton(), nullptr);
}

TEST_F(UpdateSheetTest, ButtonsActOnTheRelease)
{
    fixture.makeAvailable();
    auto sheet = makeSheet();
    QTest::mouseClick(sheet->downloadButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->releaseNotesButton(), Qt::LeftButton);
    // Download and release notes open their URLs in click order and leave the sheet open.
    EXPECT_EQ(fixture.opened, (QList<QUrl>{QUrl("https://example.org/download"), QUrl("https://example.org/notes")}));
    EXPECT_EQ(closes, 0);

    QTest::mouseClick(sheet->skipButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(updates().available(), std::nullopt);
    // Skip closes once, clears the available release and stores its build, 200, under the
    // skipped-build key.
    EXPECT_EQ(fixture.defaults.values().value(QStringLiteral("QuorvaneKit.update.skippedBuild")).toInteger(), 200);
}

TEST_F(UpdateSheetTest, ReturnDownloadsOnlyWhenAvailableAndEscapeAlwaysCloses)
{
    auto sheet = makeSheet();
    // With no release, Return does nothing: no close and no URL opened. Escape closes in any
    // state.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(fixture.opened.isEmpty());
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);

    fixture.makeAvailable();
    test::WindowFixture::settle();
    // Once a release arrives, Return downloads without closing; Escape still closes, bringing the
    // count to two.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(fixture.opened, (QList<QUrl>{QUrl("https://example.org/download")}));
    EXPECT_EQ(closes, 1);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
}

TEST_F(UpdateSheetTest, CheckboxStoresThePreferenceAtOnce)
{
    auto sheet = makeSheet();
    const QString key = QStringLiteral("QuorvaneKit.update.automaticallyChecks");
    // With nothing stored, automatic checks are on; each click writes the new value to the
    // defaults at once and leaves the sheet open.
    ASSERT_TRUE(sheet->automaticCheckBox()->isChecked());
    EXPECT_TRUE(sheet->automaticCheckBox()->isEnabled());
    sheet->automaticCheckBox()->click();
    EXPECT_FALSE(updates().automaticallyChecks());
    EXPECT_EQ(fixture.defaults.values().value(key), QJsonValue(false));
    sheet->automaticCheckBox()->click();
    EXPECT_EQ(fixture.defaults.values().value(key), QJsonValue(true));
    EXPECT_EQ(closes, 0);
}

TEST_F(UpdateSheetTest, LongFailureWrapsInsideTheSheet)
{
    // The repeated sentence gives a failure long enough to need several lines at the sheet's
    // width.
    const QString message = QString(QStringLiteral("The server could not be reached at all. ")).repeated(8);
    fixture.serve({404, message.toUtf8()});
    fixture.checkNow();
    auto sheet = makeSheet();
    ASSERT_EQ(sheet->state(), State::failed);
    const auto* detail = sheet->findChild<RoleLabel*>(QStringLiteral("statusDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->wordWrap());
    // The label's right edge, mapped into sheet coordinates, stays within kWidth, and its height
    // is at least what wrapping at its width needs, so no line is cut off.
    EXPECT_LE(detail->mapTo(sheet.get(), QPoint(detail->width(), 0)).x(), UpdateSheet::kWidth);
    EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
}
