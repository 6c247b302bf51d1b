#include "engine/scanners/ProgressMeter.h"

#include "engine/scanners/ScanSteps.h"
#include "platform/machine/SteadyClock.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace harborlite {

namespace {

// Entries after which a step shows half its way: a small folder moves the bar
// visibly, a very large one still never reaches the step's end.
constexpr double halfWayEntries = 1000;

auto ticksNow()
{
    return platform::steadyClock().get().time_since_epoch().count();
}

// A step's message (%1) followed by the entries read so far (%2).
QString entriesForm()
{
    return QCoreApplication::translate("ProgressMeter", "%1 (%2)");
}

} // namespace

ProgressMeter::ProgressMeter(std::function<bool()> isCancelled, Send send, std::chrono::milliseconds every)
    : isCancelled_(std::move(isCancelled))
    , send_(std::move(send))
    , test_([this] { return countEntry(); })
    , every_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(every).count())
{
}

void ProgressMeter::step(double from, double to)
{
    from_ = from;
    to_ = to;
    stepEntries_ = 0;
    due_ = ticksNow() + every_;
    if (send_) {
        send_(from_, entries_);
    }
}

QString ProgressMeter::withEntries(const QString& message, qint64 entries)
{
    // Kept short: the dial's one line has room for little more than the message.
    return entries <= 0 ? message : withEntries(message, QString::number(entries));
}

QString ProgressMeter::withEntries(const QString& message, const QString& entries)
{
    return entriesForm().arg(message, entries);
}

ProgressMeter::Counted ProgressMeter::splitEntries(const QString& text)
{
    // The same form withEntries() fills, in whatever language it reads.
    const QString form = entriesForm();
    const qsizetype message = form.indexOf(QLatin1String("%1"));
    const qsizetype entries = form.indexOf(QLatin1String("%2"));
    if (message < 0 || entries < 0) {
        return {text, std::nullopt};
    }
    QString pattern = QRegularExpression::escape(form);
    pattern.replace(QRegularExpression::escape(QStringLiteral("%1")), QStringLiteral("(?<message>.*)"));
    pattern.replace(QRegularExpression::escape(QStringLiteral("%2")), QStringLiteral("(?<entries>[0-9]+)"));
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption)
            .match(text);
    bool counted = false;
    const qint64 count = match.hasMatch() ? match.captured(QStringLiteral("entries")).toLongLong(&counted) : 0;
    if (!counted || count <= 0) {
        return {text, std::nullopt};
    }
    return {match.captured(QStringLiteral("message")), count};
}

bool ProgressMeter::countEntry()
{
    entries_.fetch_add(1, std::memory_order_relaxed);
    stepEntries_.fetch_add(1, std::memory_order_relaxed);
    if (send_ && ticksNow() >= due_.load(std::memory_order_relaxed)) {
        const std::unique_lock lock(sending_, std::try_to_lock);
        const Ticks now = ticksNow();
        if (lock.owns_lock() && now >= due_.load(std::memory_order_relaxed)) {
            due_.store(now + every_, std::memory_order_relaxed);
            const double read = double(stepEntries_.load(std::memory_order_relaxed));
            send_(from_ + (to_ - from_) * read / (read + halfWayEntries), entries_.load(std::memory_order_relaxed));
        }
    }
    return ScanSteps::cancelled(isCancelled_);
}

} // namespace harborlite
