/*
 * Reads process facts from a proc tree. parseProcessStat splits one stat line into the fields
 * ProcessStat keeps. processStartTime reads a pid's stat file and parses it, and processOwner
 * scans the pid's status file for its "Uid:" line. Both readers take the proc root as an argument,
 * so they work on any tree laid out like /proc. Both answer 0 or none when the text they get does
 * not parse.
 */
#include "platform/readings/ProcessStat.h"

#include "platform/readings/KernelCounters.h"
#include "platform/readings/KernelFile.h"

#include <limits>

namespace harborlite::platform {

using namespace kerneltext;

std::optional<ProcessStat> parseProcessStat(std::string_view text)
{
    const std::size_t open = text.find('(');
    // For "7 (x) y) S 1 ..." the command is "x) y" and the scan starts at " S 1 ...".
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    ProcessStat stat;
    stat.command = text.substr(open + 1, close - open - 1);
    text.remove_prefix(close + 1);
    // Only the rest of the first line after the name is scanned.
    const std::string_view rest = nextLine(text);
    // Field 3 onwards; field n is at index n - 3. Read for every process
    // twice a sample: the words are found by a plain scan.
    const char* at = rest.data();
    const char* const end = at + rest.size();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    // Index 0 to 21 covers fields 3 to 24, so a line with fewer words gives none. Index 6 is field
    // 9 (flags), 11 and 12 are fields 14 and 15, 19 is field 22 and 21 is field 24.
    for (int index = 0; index <= 21; ++index) {
        while (at != end && isBlank(*at)) {
            ++at;
        }
        const char* const start = at;
        while (at != end && !isBlank(*at)) {
            ++at;
        }
        if (start == at) {
            return std::nullopt;
        }
        if (index == 0) {
            // The state is the first byte of field 3, such as 'R', 'S' or 'Z'.
            stat.state = *start;
            continue;
        }
        // Words in other fields are only counted, never read as numbers, so their form does not
        // matter as long as they are not empty.
        if (index != 6 && index != 11 && index != 12 && index != 19 && index != 21) {
            continue;
        }
        const std::optional<quint64> value = toUnsigned({start, std::size_t(at - start)});
        if (!value) {
            return std::nullopt;
        }
        (index == 6        ? stat.flags
             : index == 11 ? stat.userTicks
             : index == 12 ? stat.systemTicks
             : index == 19 ? stat.startTime
                           : stat.residentPages) = *value;
    }
    return stat;
}

quint64 processStartTime(const QString& procRoot, pid_t pid)
{
    const QByteArray text =
        readKernelFile(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat"));
    const std::optional<ProcessStat> stat = parseProcessStat({text.constData(), std::size_t(text.size())});
    // A zombie still has a stat line but answers 0, the same as a process that has gone.
    return stat && !stat->hasEnded() ? stat->startTime : 0;
}

std::optional<uid_t> processOwner(const QString& procRoot, pid_t pid)
{
    const QByteArray text =
        readKernelFile(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/status"));
    std::string_view rest(text.constData(), std::size_t(text.size()));
    while (!rest.empty()) {
        std::string_view line = nextLine(rest);
        // Lines before the "Uid:" line are passed over; the first such line decides.
        if (line.substr(0, 4) != "Uid:") {
            continue;
        }
        line.remove_prefix(4);
        // The first number on the line is the real user id; the effective, saved and filesystem
        // ids follow it and are not read.
        const std::optional<quint64> uid = toUnsigned(nextWord(line));
        // A value wider than uid_t gives none rather than a truncated id.
        if (!uid || *uid > quint64(std::numeric_limits<uid_t>::max())) {
            return std::nullopt;
        }
        return uid_t(*uid);
    }
    return std::nullopt;
}

} // namespace harborlite::platform
