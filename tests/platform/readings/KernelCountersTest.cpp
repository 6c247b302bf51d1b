/*
 * Feeds fixed kernel text to each parser and checks what it keeps, rejects or saturates, without
 * reading the live system. Each test covers one parser: processor ticks, memory sizes, memory
 * stall, link byte counts, uptime and per-process stat lines.
 */
#include "platform/readings/KernelCounters.h"
#include "platform/readings/ProcessStat.h"

#include <gtest/gtest.h>

using namespace harborlite::platform;

namespace {

bool everyInterface(std::string_view)
{
    return true;
}

// A name shorter than three bytes gives a shorter prefix, so lo fails the match.
bool ethernetOnly(std::string_view name)
{
    return name.substr(0, 3) == "eth";
}

} // namespace

// Expected ticks are user, then system plus irq plus softirq, then idle plus iowait, then nice;
// steal and guest are dropped, so the first row gives 30+6+7=43 and 400+5=405.
TEST(KernelCounters, ProcessorTicksFoldInterruptsIntoSystemAndWaitingIntoIdle)
{
    struct Row {
        const char* text;
        std::optional<ProcessorTicks> ticks;
    };
    // Fewer than four values, a cpuN line in place of the total cpu line, empty text, a non-number
    // or a value past 64 bits each give no reading; in the last row 18446744073709551615 plus
    // softirq 5 stays at that largest value.
    const Row rows[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"cpu  100 20 30 400 5 6 7 8 9 10\ncpu0 1 2 3 4\nintr 1 2 3\n", ProcessorTicks{100, 43, 405, 20}},
        // The last line of a file without a line feed still counts.
        {"cpu 1 2 3 4", ProcessorTicks{1, 3, 4, 2}},
        // Older kernels print only the first four fields.
        {"cpu 10 0 5 85\n", ProcessorTicks{10, 5, 85, 0}},
        {"cpu 10 0 5\n", std::nullopt},
        {"cpu0 10 0 5 85\n", std::nullopt},
        {"", std::nullopt},
        {"cpu 10 0 x 85\n", std::nullopt},
        // Beyond 64 bits is no reading at all, not a wrapped one.
        {"cpu 99999999999999999999 0 5 85\n", std::nullopt},
        // Sums that would pass 64 bits stop at the largest value.
        {"cpu 1 0 18446744073709551615 0 0 5 0\n", ProcessorTicks{1, 18446744073709551615ULL, 0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parseProcessorTicks(row.text), row.ticks) << row.text;
    }
}

TEST(KernelCounters, MemoryInfoInBytesWithOldKernelFallback)
{
    const MemoryInfo info = parseMemoryInfo("MemTotal:       16000 kB\nMemFree:  1000 kB\nMemAvailable:   6000 kB\n"
                                            "SwapTotal: 2048 kB\nSwapFree: 1024 kB");
    EXPECT_EQ(info.total, 16000u * 1024);
    EXPECT_EQ(info.available, 6000u * 1024);
    EXPECT_EQ(info.swapTotal, 2048u * 1024);
    EXPECT_EQ(info.swapFree, 1024u * 1024);

    // Without MemAvailable, available is MemFree plus Buffers plus Cached, 10+5+20=35 kB, and swap
    // absent from the text stays unset.
    const MemoryInfo old = parseMemoryInfo("MemTotal: 100 kB\nMemFree: 10 kB\nBuffers: 5 kB\nCached: 20 kB\n");
    EXPECT_EQ(old.available, 35u * 1024);
    EXPECT_FALSE(old.swapTotal.has_value());

    // A total past 64 bits and a MemAvailable with no value are both left unset.
    const MemoryInfo broken = parseMemoryInfo("MemTotal: 99999999999999999999 kB\nMemAvailable:\ngarbage\n");
    EXPECT_FALSE(broken.total.has_value());
    EXPECT_FALSE(broken.available.has_value());
}

// Only the some line's avg10 counts, as a fraction, so 12.50 percent becomes 0.125; a missing some
// line, nan or a share above 100 percent gives no value.
TEST(KernelCounters, MemoryStallIsTheTenSecondShareOfSomeTasksWaiting)
{
    EXPECT_EQ(parseMemoryStall("some avg10=12.50 avg60=1.00 avg300=0.00 total=123\n"
                               "full avg10=3.00 avg60=0.00 avg300=0.00 total=12\n"),
              0.125);
    EXPECT_EQ(parseMemoryStall("full avg10=3.00\n"), std::nullopt);
    EXPECT_EQ(parseMemoryStall("some avg10=nan avg60=0.00\n"), std::nullopt);
    EXPECT_EQ(parseMemoryStall("some avg10=250.00\n"), std::nullopt);
    EXPECT_EQ(parseMemoryStall(""), std::nullopt);
}

TEST(KernelCounters, LinkBytesSumTheChosenInterfaces)
{
    const char* text = "Inter-|   Receive                                                |  Transmit\n"
                       " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop "
                       "fifo colls carrier compressed\n"
                       "    lo: 5000000000 10 0 0 0 0 0 0 5000000000 10 0 0 0 0 0 0\n"
                       "  eth0: 10000000000 10 0 0 0 0 0 0 300 10 0 0 0 0 0 0\n"
                       "  eth1:12 1 0 0 0 0 0 0 7 1 0 0 0 0 0 0\n"
                       "  eth2: 12 1 0 0\n"
                       "  eth3: x 1 0 0 0 0 0 0 7 1 0 0 0 0 0 0";
    // eth1 has no space after its colon yet counts, while eth2 has too few fields and eth3 a
    // non-number, so both are dropped: received is 10000000000+12 and sent is 300+7.
    const std::optional<LinkBytes> ethernet = parseLinkBytes(text, ethernetOnly);
    ASSERT_TRUE(ethernet.has_value());
    EXPECT_EQ(ethernet->received, 10000000012u);
    EXPECT_EQ(ethernet->sent, 307u);
    // Adding lo's 5000000000 gives 15000000012; text with only header lines gives no reading.
    EXPECT_EQ(parseLinkBytes(text, everyInterface)->received, 15000000012u);
    EXPECT_FALSE(parseLinkBytes("Inter-|   Receive\n", everyInterface).has_value());
}

TEST(KernelCounters, UptimeIsTheFirstNumber)
{
    EXPECT_EQ(parseUptime("12345.67 54321.00\n"), 12345.67);
    EXPECT_EQ(parseUptime("12.5"), 12.5);
    // A negative or infinite first number, or empty text, gives no uptime.
    EXPECT_EQ(parseUptime("-3 4\n"), std::nullopt);
    EXPECT_EQ(parseUptime("inf 4\n"), std::nullopt);
    EXPECT_EQ(parseUptime(""), std::nullopt);
}

// Only the flags field decides: 2129984 and 69238880 carry the 2097152 bit, 4194560 and 4194304 do
// not, and the 2097152 inside the last command name is not read as flags.
TEST(KernelCounters, ProcessStatTellsTheKernelsOwnThreadsByTheirFlag)
{
    const struct {
        const char* line;
        bool kernelThread;
    } rows[] = {
        {"2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 3 0 0 18446744073709551615", true},
        {"61 (kworker/3:1-events) I 2 0 0 0 -1 69238880 0 0 0 0 9 31 0 0 20 0 1 0 75 0 0 18446744073709551615", true},
        {"1 (systemd) S 0 1 1 0 -1 4194560 9 0 0 0 52 30 0 0 20 0 1 0 4 1048576 3000 18446744073709551615", false},
        {"900 (a (2097152) b) S 1 900 900 0 -1 4194304 0 0 0 0 1 1 0 0 20 0 1 0 9 9 5 9", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const std::optional<ProcessStat> stat = parseProcessStat(row.line);
        ASSERT_TRUE(stat.has_value());
        EXPECT_EQ(stat->isKernelThread(), row.kernelThread);
    }
}

// The command runs from the first opening to the last closing parenthesis, and fields are counted
// after that last one: state is the first, flags the seventh, user and system ticks the twelfth
// and thirteenth, start time the twentieth and resident pages the twenty-second.
TEST(KernelCounters, ProcessStatCountsFieldsAfterTheLastParenthesis)
{
    const std::string text = "4242 (tricky) name) (x) S 1 4242 4242 0 -1 4194560 100 0 0 0 "
                             "250 75 0 0 20 0 1 0 987654 123456789 512 18446744073709551615";
    const std::optional<ProcessStat> stat = parseProcessStat(text);
    ASSERT_TRUE(stat.has_value());
    EXPECT_EQ(stat->command, "tricky) name) (x");
    EXPECT_EQ(stat->state, 'S');
    EXPECT_EQ(stat->userTicks, 250u);
    EXPECT_EQ(stat->systemTicks, 75u);
    EXPECT_EQ(stat->startTime, 987654u);
    EXPECT_EQ(stat->residentPages, 512u);
    EXPECT_EQ(stat->flags, 4194560u);
    EXPECT_FALSE(stat->isKernelThread());

    // Too few fields after the name, no parentheses, or a non-number where user ticks belong each
    // give no stat.
    EXPECT_FALSE(parseProcessStat("4242 (short) S 1 2 3").has_value());
    EXPECT_FALSE(parseProcessStat("no parentheses at all").has_value());
    EXPECT_FALSE(parseProcessStat("1 (a) S 1 1 1 0 -1 0 0 0 0 0 x 75 0 0 20 0 1 0 9 9 5 9").has_value());
}
