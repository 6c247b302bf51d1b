#include "platform/readings/KernelCounters.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace harborlite::platform {

namespace kerneltext {

// Without a line feed the rest of the text is the line and the text is left empty, so a last line
// without one is read like the others and the callers' loops end.
std::string_view nextLine(std::string_view& text)
{
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Text of blanks or tabs only is emptied as well, so a loop that asks for words until it gets an
// empty one always stops.
std::string_view nextWord(std::string_view& text)
{
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const std::size_t end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    return word;
}

// std::from_chars takes no sign or blanks, so "-1", "+5" and " 7" give none. So does "12kB",
// through the end check, and a number past 2^64 - 1, through result_out_of_range.
std::optional<quint64> toUnsigned(std::string_view word)
{
    quint64 value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// Accepts "inf" and "nan" as from_chars does; callers that need a finite value check for it
// themselves.
std::optional<double> toDouble(std::string_view word)
{
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace kerneltext

using namespace kerneltext;

namespace {

// Clamps at the largest value: adding 1 to 2^64 - 1 gives 2^64 - 1, not 0.
quint64 saturatingSum(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

// A meminfo value ("12345 kB") in bytes.
std::optional<quint64> kibibytes(std::string_view rest)
{
    // Only the number is read and the unit after it is passed over, so "12345 kB" gives 12345 *
    // 1024 = 12641280. A value above max / 1024 would wrap when multiplied, so it gives none.
    const std::optional<quint64> value = toUnsigned(nextWord(rest));
    if (!value || *value > std::numeric_limits<quint64>::max() / 1024) {
        return std::nullopt;
    }
    return *value * 1024;
}

} // namespace

std::optional<ProcessorTicks> parseProcessorTicks(std::string_view text)
{
    while (!text.empty()) {
        std::string_view line = nextLine(text);
        // Only the summed line is wanted; the lines of single processors start with "cpu0",
        // "cpu1"... and are passed over.
        if (nextWord(line) != "cpu") {
            continue;
        }
        // user nice system idle iowait irq softirq steal guest guest_nice
        quint64 fields[7] = {};
        // Seven fields are enough, since steal, guest and guest_nice are not used.
        for (int i = 0; i < 7; ++i) {
            const std::string_view word = nextWord(line);
            if (word.empty()) {
                // Past the fourth field the line may end, and the fields not read stay 0.
                if (i < 4) {
                    return std::nullopt;
                }
                break;
            }
            const std::optional<quint64> value = toUnsigned(word);
            if (!value) {
                return std::nullopt;
            }
            fields[i] = *value;
        }
        // Example: "cpu 10 2 5 100 3 1 1" gives user 10, system 5 + 1 + 1 = 7, idle 100 + 3 = 103
        // and nice 2.
        return ProcessorTicks{fields[0], saturatingSum(saturatingSum(fields[2], fields[5]), fields[6]),
                              saturatingSum(fields[3], fields[4]), fields[1]};
    }
    return std::nullopt;
}

MemoryInfo parseMemoryInfo(std::string_view text)
{
    MemoryInfo info;
    std::optional<quint64> free;
    std::optional<quint64> buffers;
    std::optional<quint64> cached;
    while (!text.empty()) {
        std::string_view line = nextLine(text);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        // A line whose value cannot be read sets its field to none, and a key found twice keeps
        // its last value.
        const std::optional<quint64> bytes = kibibytes(line.substr(colon + 1));
        if (key == "MemTotal") {
            info.total = bytes;
        } else if (key == "MemAvailable") {
            info.available = bytes;
        } else if (key == "MemFree") {
            free = bytes;
        } else if (key == "Buffers") {
            buffers = bytes;
        } else if (key == "Cached") {
            cached = bytes;
        } else if (key == "SwapTotal") {
            info.swapTotal = bytes;
        } else if (key == "SwapFree") {
            info.swapFree = bytes;
        }
    }
    // Only when MemAvailable is missing. A missing Buffers or Cached counts as 0, but without
    // MemFree the available value stays none.
    if (!info.available && free) {
        info.available = saturatingSum(saturatingSum(*free, buffers.value_or(0)), cached.value_or(0));
    }
    return info;
}

std::optional<double> parseMemoryStall(std::string_view text)
{
    while (!text.empty()) {
        std::string_view line = nextLine(text);
        // The "full" line is passed over; only the share in which some task waited is read.
        if (nextWord(line) != "some") {
            continue;
        }
        for (std::string_view word = nextWord(line); !word.empty(); word = nextWord(line)) {
            if (word.substr(0, 6) == "avg10=") {
                const std::optional<double> percent = toDouble(word.substr(6));
                // Written as a negation so that NaN, for which both comparisons are false, gives
                // none too. Example: "avg10=2.50" gives 0.025.
                if (!percent || !(*percent >= 0 && *percent <= 100)) {
                    return std::nullopt;
                }
                return *percent / 100;
            }
        }
    }
    return std::nullopt;
}

std::optional<LinkBytes> parseLinkBytes(std::string_view text, InterfaceFilter counts)
{
    std::optional<LinkBytes> totals;
    while (!text.empty()) {
        const std::string_view line = nextLine(text);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view name = line.substr(0, colon);
        // Names are padded with blanks in front of the colon; nextWord drops them.
        name = nextWord(name);
        std::string_view rest = line.substr(colon + 1);
        // Received bytes come first, sent bytes ninth.
        std::optional<quint64> received;
        std::optional<quint64> sent;
        // A line with fewer than nine words gets an empty word for the sent bytes, which
        // toUnsigned refuses, so the line is skipped.
        for (int i = 0; i < 9; ++i) {
            const std::string_view word = nextWord(rest);
            if (i == 0) {
                received = toUnsigned(word);
            } else if (i == 8) {
                sent = toUnsigned(word);
            }
        }
        if (name.empty() || !received || !sent) {
            continue;
        }
        // Made for any well-formed interface line, even one the filter refuses, so text whose
        // lines are all refused gives zero totals rather than none.
        if (!totals) {
            totals = LinkBytes{};
        }
        if (counts(name)) {
            totals->received = saturatingSum(totals->received, *received);
            totals->sent = saturatingSum(totals->sent, *sent);
        }
    }
    return totals;
}

std::optional<double> parseUptime(std::string_view text)
{
    // Only the first number of the first line is read; whatever follows it is not.
    std::string_view line = nextLine(text);
    const std::optional<double> seconds = toDouble(nextWord(line));
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace harborlite::platform
