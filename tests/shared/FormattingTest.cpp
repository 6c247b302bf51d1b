/*
 * Pins the exact text Format produces for byte counts, percentages, durations and relative dates,
 * including rounding ties, the extremes of qint64 and double, and invalid input. Relative dates
 * read the time through the platform clock seam, which each test overrides so results do not
 * depend on when it runs. The GermanLocale fixture switches both the C library and Qt to a
 * decimal-comma locale and checks that the same texts still use a decimal point.
 */
#include "shared/Formatting.h"
#include "platform/machine/Clock.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace harborlite;

namespace {

// Extremes that check negation and scaling for overflow, and that NaN and infinities fall back to
// zero text.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double doubleMax = std::numeric_limits<double>::max();

// One input paired with the exact text expected for it.
template <typename In>
struct TextCase {
    In input;
    const char* expected;
};

} // namespace

TEST(Formatting, ByteTextUsesDecimalFileUnitsWithTrimmedDecimals)
{
    // Units step by 1,000, not 1,024. KB shows no decimals, MB one, and GB and above up to two,
    // with trailing zeros dropped (25.3 GB, 1 TB). Halves round up: 1,500 gives 2 KB and 2,500
    // gives 3 KB. 999,500 bytes is 999.5 KB, which rounds to 1,000 KB and so is shown as 1 MB;
    // 999,950,000 likewise reaches 1 GB.
    const std::vector<TextCase<qint64>> cases{
        {0, "0 bytes"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1'000, "1 KB"},
        {1'499, "1 KB"},
        {1'500, "2 KB"},
        {2'500, "3 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'250'000, "1.3 MB"},
        {1'500'000, "1.5 MB"},
        {999'949'999, "999.9 MB"},
        {999'950'000, "1 GB"},
        {1'005'000'000, "1.01 GB"},
        {1'234'567'890, "1.23 GB"},
        {25'300'000'000, "25.3 GB"},
        {999'995'000'000, "1 TB"},
        {2'000'000'000'000, "2 TB"},
        {1'500'000'000'000'000, "1.5 PB"},
        {int64Max, "9.22 EB"},
        {-1, "-1 byte"},
        {-1'500'000, "-1.5 MB"},
        {int64Min, "-9.22 EB"},
    };
    // Negative counts mirror positive ones, 1 and -1 take the singular "byte", and int64Min, which
    // has no positive qint64 counterpart, still comes out as -9.22 EB.
    for (const auto& c : cases)
        EXPECT_EQ(Format::bytes(c.input).toStdString(), c.expected) << c.input;
}

TEST(Formatting, ShownByteTextIsZeroKilobytesForNothingOrLess)
{
    // byteText shows 0 KB for zero and anything below it; positive counts read as in bytes.
    const std::vector<TextCase<qint64>> cases{
        {0, "0 KB"}, {-1, "0 KB"}, {int64Min, "0 KB"}, {1, "1 byte"}, {1'500'000, "1.5 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format::byteText(c.input).toStdString(), c.expected) << c.input;
}

TEST(Formatting, PercentRoundsHalfToEvenOnTheDecimalValue)
{
    // Ties go to the even whole percent: 12.5 becomes 12, 13.5 becomes 14, 0.5 becomes 0 and 1.5
    // becomes 2. Values that round to zero lose their sign, NaN and infinities give 0%, and
    // thousands are grouped with a comma.
    const std::vector<TextCase<double>> cases{
        {0.256, "26%"},
        {0.0, "0%"},
        {1.0, "100%"},
        {0.125, "12%"},
        {0.135, "14%"},
        {0.005, "0%"},
        {0.015, "2%"},
        // 0.575 * 100 is 57.49999… in binary; the decimal value 57.5 rounds to 58.
        {0.575, "58%"},
        {12.5, "1,250%"},
        {-0.25, "-25%"},
        {-0.001, "0%"},
        {-0.0, "0%"},
        {notANumber, "0%"},
        {inf, "0%"},
        {-inf, "0%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format::percent(c.input).toStdString(), c.expected) << c.input;

    // For the largest double, only the leading 1 and the percent sign are checked, not how many
    // digits lie between.
    const QString huge = Format::percent(doubleMax);
    EXPECT_TRUE(huge.startsWith(QLatin1Char('1')) && huge.endsWith(QLatin1Char('%'))) << huge.toStdString();
}

TEST(Formatting, ScaleKeepsTheValueAtLeastOneUpToPetabytes)
{
    struct Case {
        qint64 count;
        double value;
        const char* unit;
    };
    // Below 1,000 the unit is B, and each further factor of 1,000 moves one unit up until PB; past
    // that the value grows instead, so 10^18 bytes is 1,000 PB. Zero and negative counts give 0 B.
    const std::vector<Case> cases{
        {-5, 0, "B"},
        {int64Min, 0, "B"},
        {0, 0, "B"},
        {999, 999, "B"},
        {1'000, 1, "KB"},
        {999'999, 999.999, "KB"},
        {123'456'789, 123.456789, "MB"},
        {25'300'000'000, 25.3, "GB"},
        {1'000'000'000'000, 1, "TB"},
        {1'000'000'000'000'000, 1, "PB"},
        {1'000'000'000'000'000'000, 1'000, "PB"},
        {int64Max, 9'223.372036854775807, "PB"},
    };
    for (const auto& c : cases) {
        const Format::Scaled scaled = Format::scale(c.count);
        EXPECT_DOUBLE_EQ(scaled.value, c.value) << c.count;
        EXPECT_EQ(scaled.unit.toStdString(), c.unit) << c.count;
    }
}

TEST(Formatting, ByteValueAndCompactBytesChooseDecimalsByMagnitude)
{
    // Three significant digits, with decimals chosen from the unrounded value: 99,999 bytes is
    // 99.999 KB, below 100, so it gets one decimal and prints as 100.0. 999 bytes and 123 MB
    // already have three digits and show none, and counts below zero print as 0.00.
    const std::vector<TextCase<qint64>> values{
        {999, "999"}, {1'000, "1.00"}, {123'456'789, "123"}, {25'300'000'000, "25.3"}, {99'999, "100.0"},
        {5, "5.00"},  {0, "0.00"},     {-7, "0.00"},         {int64Max, "9223"},
    };
    for (const auto& c : values)
        EXPECT_EQ(Format::byteValue(c.input).toStdString(), c.expected) << c.input;

    // The same value followed by a one-letter unit with no space; zero and below give a bare 0
    // with no unit.
    const std::vector<TextCase<qint64>> compact{
        {0, "0"},
        {-3, "0"},
        {int64Min, "0"},
        {999, "999B"},
        {5, "5.00B"},
        {1'000, "1.00K"},
        {1'500'000, "1.50M"},
        {25'300'000'000, "25.3G"},
        {2'000'000'000'000, "2.00T"},
        {int64Max, "9223P"},
    };
    for (const auto& c : compact)
        EXPECT_EQ(Format::compactBytes(c.input).toStdString(), c.expected) << c.input;
}

TEST(Formatting, DurationHasTwoPartsAndNeverOverflows)
{
    // Seconds round to the nearest whole, so 59.5 becomes 60 and shows as 1m 0s, and 86,399.5
    // becomes a full day. Only the two largest units appear: 190,800 s is 2 days and 18,000 s, so
    // 2d 5h.
    const std::vector<TextCase<double>> cases{
        {0, "0s"},
        {0.49, "0s"},
        {0.5, "1s"},
        {42, "42s"},
        {59.4, "59s"},
        {59.5, "1m 0s"},
        {247, "4m 7s"},
        {3'599, "59m 59s"},
        {3'600, "1h 0m"},
        {11'520, "3h 12m"},
        {86'399.5, "1d 0h"},
        {86'400, "1d 0h"},
        {190'800, "2d 5h"},
        {-1, "0s"},
        {-0.0, "0s"},
        {notANumber, "0s"},
        {inf, "0s"},
        {-inf, "0s"},
        {1e300, "106751991167300d 15h"},
        {doubleMax, "106751991167300d 15h"},
        {9.3e18, "106751991167300d 15h"},
    };
    // Every huge input gives the text for qint64 max seconds: 9,223,372,036,854,775,807 s is
    // 106,751,991,167,300 days and 55,807 s, which is 15 h once the rest is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(Format::duration(c.input).toStdString(), c.expected) << c.input;
}

TEST(Formatting, RelativeDateNamesTheLargestNonZeroUnit)
{
    // The clock is pinned so every case is measured from the same moment.
    const QDateTime now(QDate(2024, 5, 15), QTime(12, 0), Qt::UTC);
    platform::Seam<QDateTime>::Override pinned(platform::clock(), now);

    struct Case {
        QDateTime date;
        const char* expected;
    };
    // Units truncate rather than round: 5 min 59 s reads 5 min., 1 day 23 h reads 1 day, and 14
    // days is 2 wk. The +02:00 case is 12:00 UTC two days before now.
    const std::vector<Case> cases{
        // A moment that has come, even under a second ago, is in the past.
        {now, "0 sec. ago"},
        {now.addMSecs(400), "in 0 sec."},
        {now.addMSecs(-400), "0 sec. ago"},
        {now.addMSecs(-999), "0 sec. ago"},
        {now.addSecs(-1), "1 sec. ago"},
        {now.addSecs(-10), "10 sec. ago"},
        {now.addSecs(-5 * 60 - 59), "5 min. ago"},
        {now.addSecs(3 * 3'600), "in 3 hr."},
        {now.addSecs(-(86'400 + 23 * 3'600)), "1 day ago"},
        {now.addDays(-2), "2 days ago"},
        {now.addDays(6), "in 6 days"},
        {now.addDays(-14), "2 wk. ago"},
        {now.addMonths(-1), "1 mo. ago"},
        {now.addMonths(-3).addDays(-20), "3 mo. ago"},
        {now.addMonths(11).addDays(29), "in 11 mo."},
        {now.addYears(1), "in 1 yr."},
        {now.addYears(-30).addMonths(-11), "30 yr. ago"},
        {now.addYears(-1'500), "1,500 yr. ago"},
        // The same moment written in another time zone.
        {QDateTime(QDate(2024, 5, 13), QTime(14, 0), QTimeZone(7'200)), "2 days ago"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format::relativeDate(c.date).toStdString(), c.expected)
            << c.date.toString(Qt::ISODateWithMs).toStdString();

    // An invalid date gives empty text.
    EXPECT_TRUE(Format::relativeDate(QDateTime()).isEmpty());
}

TEST(Formatting, RelativeDateCountsCalendarMonthsAtMonthEnds)
{
    struct Case {
        QDateTime now;
        QDateTime date;
        const char* expected;
    };
    // A month after 31 January 2024 falls on 29 February at 12:00, so at 11:00 that day only 28
    // days 23 hours have passed, which reads as 4 weeks. In the last case 2024 has 366 days, and
    // one second short of a full year is still 11 months ahead.
    const std::vector<Case> cases{
        // A month after 29 February is 29 March.
        {QDateTime(QDate(2024, 3, 31), QTime(12, 0), Qt::UTC), QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC),
         "1 mo. ago"},
        // An hour short of the shortened month end is still weeks.
        {QDateTime(QDate(2024, 2, 29), QTime(11, 0), Qt::UTC), QDateTime(QDate(2024, 1, 31), QTime(12, 0), Qt::UTC),
         "4 wk. ago"},
        {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC),
         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58), Qt::UTC), "in 11 mo."},
    };
    for (const auto& c : cases) {
        platform::Seam<QDateTime>::Override pinned(platform::clock(), c.now);
        EXPECT_EQ(Format::relativeDate(c.date).toStdString(), c.expected) << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(Formatting, RelativeDateSurvivesTheFarEndsOfTheCalendar)
{
    const QDateTime now(QDate(2024, 5, 15), QTime(12, 0), Qt::UTC);
    platform::Seam<QDateTime>::Override pinned(platform::clock(), now);

    // Dates two hundred million years either side of now are valid QDates; only the direction
    // words of the result are checked.
    const QDateTime ancient(QDate(-200'000'000, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime distant(QDate(200'000'000, 1, 1), QTime(0, 0), Qt::UTC);
    ASSERT_TRUE(ancient.isValid());
    ASSERT_TRUE(distant.isValid());
    EXPECT_TRUE(Format::relativeDate(ancient).endsWith(QStringLiteral(" yr. ago")));
    EXPECT_TRUE(Format::relativeDate(distant).startsWith(QStringLiteral("in ")));
}

namespace {

// Switches the C library and Qt's default locale to German (decimal comma) and
// restores both afterwards. When no German locale is installed one is compiled
// into a temporary folder.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned name sits in a buffer that a later setlocale may overwrite, so it is copied
        // into a string at once.
        previousC_ = std::setlocale(LC_ALL, nullptr);
        // LOCPATH is saved only if set, so TearDown can tell restoring it apart from removing it.
        if (const char* path = std::getenv("LOCPATH"))
            previousLocPath_ = path;
        previousQt_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        const char* name = "de_DE.UTF-8";
        // If the system has no German locale, localedef compiles one into the temporary folder,
        // and LOCPATH then points the C library there before the second try.
        if (!std::setlocale(LC_ALL, name) && folder_.isValid()) {
            const QString target = QDir(folder_.path()).filePath(QString::fromLatin1(name));
            const int status = QProcess::execute(
                QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"), target});
            if (status == 0) {
                qputenv("LOCPATH", QFile::encodeName(folder_.path()));
                std::setlocale(LC_ALL, name);
            }
        }
        // Only a decimal comma in "%.1f" of 1.5 proves the C locale is in effect; otherwise the
        // test is skipped.
        char sample[16];
        std::snprintf(sample, sizeof sample, "%.1f", 1.5);
        if (std::string(sample) != "1,5")
            GTEST_SKIP() << "no German C locale can be installed or built here";
    }

    void TearDown() override
    {
        // Puts back the saved C locale, LOCPATH and Qt default, so later tests see the original
        // settings.
        std::setlocale(LC_ALL, previousC_.c_str());
        if (previousLocPath_)
            qputenv("LOCPATH", QByteArray::fromStdString(*previousLocPath_));
        else
            qunsetenv("LOCPATH");
        QLocale::setDefault(previousQt_);
    }

private:
    // Holds a compiled locale for the life of the fixture.
    QTemporaryDir folder_;
    std::string previousC_;
    std::optional<std::string> previousLocPath_;
    QLocale previousQt_;
};

} // namespace

TEST_F(GermanLocale, TextsKeepTheDecimalPoint)
{
    // Under a decimal-comma locale the texts still use a point for decimals and a comma for
    // thousands, exactly as in the tests above.
    EXPECT_EQ(Format::bytes(1'500'000).toStdString(), "1.5 MB");
    EXPECT_EQ(Format::bytes(1'234'567'890).toStdString(), "1.23 GB");
    EXPECT_EQ(Format::byteValue(25'300'000'000).toStdString(), "25.3");
    EXPECT_EQ(Format::compactBytes(1'500'000).toStdString(), "1.50M");
    EXPECT_EQ(Format::percent(12.5).toStdString(), "1,250%");
    EXPECT_EQ(Format::duration(190'800).toStdString(), "2d 5h");

    const QDateTime now(QDate(2024, 5, 15), QTime(12, 0), Qt::UTC);
    platform::Seam<QDateTime>::Override pinned(platform::clock(), now);
    EXPECT_EQ(Format::relativeDate(now.addSecs(-3 * 3'600)).toStdString(), "3 hr. ago");
    EXPECT_EQ(Format::relativeDate(now.addYears(-1'500)).toStdString(), "1,500 yr. ago");
}
