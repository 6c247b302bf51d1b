/*
 * Turns byte counts, fractions, time spans and dates into display text. Byte sizes come in two
 * styles: bytes and byteText round in integers to a unit and show at most two trimmed decimals,
 * while scale, byteValue and compactBytes divide a double by 1000 and print fixed decimals with
 * to_chars, untouched by the process locale. percent and relativeDate use ICU formatters built
 * once, in English, on first use; relativeDate picks the largest whole calendar unit between the
 * date and now. duration shows at most two units of whole seconds.
 */
#include "shared/Formatting.h"

#include "platform/machine/Clock.h"

#include <QCoreApplication>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace harborlite::Format {

namespace {

QString fromIcu(const icu::UnicodeString& text)
{
    // A UnicodeString holds UTF-16 code units, so its buffer and length copy straight into a
    // QString.
    return QString::fromUtf16(text.getBuffer(), text.length());
}

const icu::number::LocalizedNumberFormatter& percentFormatter()
{
    // Multiplies by 100 and rounds half to even: 0.125 reads "12%" and 0.375 reads "38%"; only
    // negative values get a sign.
    static const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale::getEnglish())
            .unit(icu::MeasureUnit::getPercent())
            .scale(icu::number::Scale::powerOfTen(2))
            .precision(icu::number::Precision::integer())
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .sign(UNUM_SIGN_NEGATIVE);
    return formatter;
}

// Null when ICU cannot build it (no locale data).
const icu::RelativeDateTimeFormatter* relativeFormatter()
{
    static const std::unique_ptr<const icu::RelativeDateTimeFormatter> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto built = std::make_unique<const icu::RelativeDateTimeFormatter>(
            icu::Locale::getEnglish(), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        // Built once; a failure keeps null for the whole run, so relativeDate then returns an
        // empty string every time.
        return U_SUCCESS(status) ? std::move(built) : nullptr;
    }();
    return formatter.get();
}

quint64 powerOfTen(int exponent)
{
    quint64 power = 1;
    // Exponents passed here stay at or below 16, so the product fits in quint64.
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// `scaled` holds the value times 10^decimals; trailing fraction zeros are dropped.
QString trimmedDecimal(quint64 scaled, int decimals)
{
    // E.g. (1250, 2): whole part 12, fraction 50 trims to 5 with one digit, giving "12.5"; (1205,
    // 2) keeps "05" by zero padding, giving "12.05".
    const quint64 divisor = powerOfTen(decimals);
    QString text = QString::number(scaled / divisor);
    quint64 fraction = scaled % divisor;
    int digits = decimals;
    while (digits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    if (digits > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, digits, 10, QLatin1Char('0'));
    return text;
}

struct ByteUnit {
    const char* name;
    int decimals;
};

// Index i is a unit of 1000^(i+1) bytes, and decimals is how many fraction digits it shows.
constexpr std::array<ByteUnit, 6> byteUnits{{
    {"KB", 0},
    {"MB", 1},
    {"GB", 2},
    {"TB", 2},
    {"PB", 2},
    {"EB", 2},
}};

// The count in steps of the last printed digit of byteUnits[index], rounded half up.
quint64 roundedSteps(quint64 count, std::size_t index)
{
    // The step is one unit of the last shown digit: for MB (index 1, one decimal) it is 10^5
    // bytes, a tenth of a megabyte. remainder >= step - remainder is remainder >= step/2 without
    // dividing; 1,250,000 gives 12 steps, remainder 50,000, so 13, "1.3 MB".
    const quint64 step = powerOfTen(3 * static_cast<int>(index + 1) - byteUnits[index].decimals);
    const quint64 remainder = count % step;
    return count / step + (remainder >= step - remainder ? 1 : 0);
}

QString magnitudeText(quint64 count)
{
    // Below 1000 the count shows as plain bytes, singular only for exactly 1.
    if (count < 1000)
        return count == 1 ? QCoreApplication::translate("Format", "%1 byte").arg(count)
                          : QCoreApplication::translate("Format", "%1 bytes").arg(count);
    std::size_t index = 0;
    quint64 steps = roundedSteps(count, index);
    // Rounding can carry into the next unit: 999,600 bytes rounds to 1000 KB, so MB is tried and
    // gives 10 steps, "1 MB". EB is the last unit, however large the value.
    while (steps >= 1000 * powerOfTen(byteUnits[index].decimals) && index + 1 < byteUnits.size())
        steps = roundedSteps(count, ++index);
    return trimmedDecimal(steps, byteUnits[index].decimals) + QLatin1Char(' ') + QLatin1String(byteUnits[index].name);
}

// printf("%.*f") without the process locale.
QString fixed(double value, int decimals)
{
    // to_chars writes no terminator, so the length comes from result.ptr; 400 chars hold the
    // largest double's 309 integer digits with decimals.
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

int decimalsFor(double value)
{
    // Keeps about three significant digits: 3.14, 31.4, 314.
    return value >= 100 ? 0 : value >= 10 ? 1 : 2;
}

struct Span {
    qint64 amount;
    URelativeDateTimeUnit unit;
};

QDateTime addMonths(const QDateTime& date, qint64 months)
{
    // E.g. 26 months is addYears(2) then addMonths(2).
    return date.addYears(static_cast<int>(months / 12)).addMonths(static_cast<int>(months % 12));
}

// The largest calendar unit with a non-zero count from `from` to the later `to`.
Span largestUnit(const QDateTime& from, const QDateTime& to)
{
    const QDate start = from.date();
    const QDate end = to.date();
    // The calendar count can overshoot: from Jan 31 to Feb 1 it is 1, but Jan 31 plus a month lies
    // past Feb 1, so the loop steps back to 0; the time of day counts the same way.
    qint64 months = (qint64{end.year()} - start.year()) * 12 + (end.month() - start.month());
    QDateTime shifted = addMonths(from, months);
    while (months > 0 && (!shifted.isValid() || shifted > to)) {
        --months;
        shifted = addMonths(from, months);
    }
    if (months >= 12)
        return {months / 12, UDAT_REL_UNIT_YEAR};
    if (months > 0)
        return {months, UDAT_REL_UNIT_MONTH};

    // Below a month whole seconds are divided by the first unit the span reaches, truncating:
    // 864,000 s (10 days) is 1 week, 90 s is 1 minute.
    const qint64 seconds = from.secsTo(to);
    static constexpr std::array<Span, 5> steps{{
        {7 * 86'400, UDAT_REL_UNIT_WEEK},
        {86'400, UDAT_REL_UNIT_DAY},
        {3'600, UDAT_REL_UNIT_HOUR},
        {60, UDAT_REL_UNIT_MINUTE},
        {1, UDAT_REL_UNIT_SECOND},
    }};
    for (const Span& step : steps) {
        if (seconds >= step.amount)
            return {seconds / step.amount, step.unit};
    }
    // Reached only when no time at all lies between the two.
    return {0, UDAT_REL_UNIT_SECOND};
}

qint64 wholeSeconds(double seconds)
{
    // NaN, infinities, zero and negatives all read as 0 seconds.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double rounded = std::round(seconds);
    // 2^63: the first double past the largest qint64.
    constexpr double limit = 9223372036854775808.0;
    // Converting a double at or above 2^63 to qint64 is undefined, so such values clamp to the
    // maximum.
    return rounded >= limit ? std::numeric_limits<qint64>::max() : static_cast<qint64>(rounded);
}

} // namespace

QString bytes(qint64 count)
{
    if (count >= 0)
        return magnitudeText(static_cast<quint64>(count));
    // Negating in unsigned arithmetic keeps the most negative count defined.
    return QLatin1Char('-') + magnitudeText(0 - static_cast<quint64>(count));
}

QString byteText(qint64 count)
{
    // Zero and negative counts read "0 KB" rather than a byte count.
    return count > 0 ? bytes(count) : QStringLiteral("0 KB");
}

QString percent(double fraction)
{
    const QString zero = QStringLiteral("0%");
    // NaN and infinities, like an ICU failure or empty text, read "0%".
    if (!std::isfinite(fraction))
        return zero;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = percentFormatter().formatDouble(fraction, status).toString(status);
    return U_SUCCESS(status) && !text.isEmpty() ? fromIcu(text) : zero;
}

QString relativeDate(const QDateTime& date)
{
    const icu::RelativeDateTimeFormatter* formatter = relativeFormatter();
    const QDateTime now = platform::now().toUTC();
    // Without a formatter or with an invalid date or clock the result is an empty string.
    if (!formatter || !date.isValid() || !now.isValid())
        return {};
    const QDateTime then = date.toUTC();
    // A moment that has come reads "… ago", even under a second ago; the
    // formatter tells the past by the sign, so no time at all is -0.
    const bool past = then <= now;
    // largestUnit needs the earlier moment first, so the order swaps for a future date.
    const Span span = past ? largestUnit(then, now) : largestUnit(now, then);
    const double offset = past ? -static_cast<double>(span.amount) : static_cast<double>(span.amount);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    formatter->formatNumeric(offset, span.unit, text, status);
    return U_SUCCESS(status) ? fromIcu(text) : QString();
}

Scaled scale(qint64 count)
{
    static constexpr std::array<const char*, 6> units{"B", "KB", "MB", "GB", "TB", "PB"};
    // Negative counts scale as 0; 1,500,000 divides twice to 1.5 with unit "MB". PB is the last
    // unit, so larger counts show values of 1000 or more.
    double value = count > 0 ? static_cast<double>(count) : 0.0;
    std::size_t index = 0;
    if (value >= 1000) {
        value /= 1000;
        index = 1;
        while (value >= 1000 && index < units.size() - 1) {
            value /= 1000;
            ++index;
        }
    }
    return {value, QLatin1String(units[index])};
}

QString byteValue(qint64 count)
{
    const double value = scale(count).value;
    // The number only, with decimals by size; the unit comes separately from scale.
    return fixed(value, decimalsFor(value));
}

QString compactBytes(qint64 count)
{
    if (count <= 0)
        return QStringLiteral("0");
    const Scaled scaled = scale(count);
    // "B" stays whole, other units shorten to their first letter: 1,500,000 gives "1.50M".
    const QString suffix = scaled.unit == QLatin1String("B") ? scaled.unit : scaled.unit.left(1);
    return fixed(scaled.value, decimalsFor(scaled.value)) + suffix;
}

QString duration(double seconds)
{
    const qint64 s = wholeSeconds(seconds);
    if (s >= 86'400)
        return QStringLiteral("%1d %2h").arg(s / 86'400).arg(s % 86'400 / 3'600);
    if (s >= 3'600)
        return QStringLiteral("%1h %2m").arg(s / 3'600).arg(s % 3'600 / 60);
    // Under a minute only seconds show; 60 to 3,599 fall through to minutes and seconds.
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
}

} // namespace harborlite::Format
