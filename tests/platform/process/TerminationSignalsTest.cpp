#include "platform/process/TerminationSignals.h"
#include "support/EventWait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using harborlite::platform::TerminationSignals;

namespace {

// The handler a signal has now.
void (*handlerOf(int number))(int)
{
    struct sigaction found { };
    ::sigaction(number, nullptr, &found);
    return found.sa_handler;
}

} // namespace

// A signal that asks the program to end reaches it as a Qt signal in its event
// loop, and the program lives on to end in order.
TEST(TerminationSignals, EachSignalThatAsksForTheEndComesThroughTheEventLoop)
{
    for (const int number : TerminationSignals::kHandled) {
        SCOPED_TRACE(number);
        const auto before = handlerOf(number);
        {
            TerminationSignals listener;
            ASSERT_TRUE(listener.isListening());
            std::vector<int> received;
            QObject::connect(&listener, &TerminationSignals::received, [&](int got) { received.push_back(got); });

            ASSERT_EQ(::raise(number), 0);
            harborlite::test::waitFor([&] { return !received.empty(); });

            EXPECT_EQ(received, std::vector<int>{number});
        }
        EXPECT_EQ(handlerOf(number), before) << "the handler found is put back";
    }
}

// Started with a signal ignored (nohup), the program keeps ignoring it.
TEST(TerminationSignals, ASignalTheProgramWasStartedToIgnoreStaysIgnored)
{
    const auto before = ::signal(SIGHUP, SIG_IGN);
    {
        TerminationSignals listener;
        std::vector<int> received;
        QObject::connect(&listener, &TerminationSignals::received, [&](int got) { received.push_back(got); });

        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        harborlite::test::waitFor([&] { return !received.empty(); });

        EXPECT_EQ(received, std::vector<int>{SIGTERM});
    }
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    ::signal(SIGHUP, before);
}

// The first request is heard once; from then on every signal that asks for
// the end has its default action again, so a second one ends a program that
// is still ending in order at once.
TEST(TerminationSignals, AfterTheFirstSignalASecondEndsTheProgramAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        int first;
        int second;
    };
    for (const Row row : {Row{SIGTERM, SIGTERM}, Row{SIGTERM, SIGINT}, Row{SIGHUP, SIGTERM}, Row{SIGINT, SIGINT}}) {
        SCOPED_TRACE(testing::Message() << row.first << " then " << row.second);
        {
            std::vector<void (*)(int)> before;
            for (const int number : TerminationSignals::kHandled) {
                before.push_back(handlerOf(number));
            }
            TerminationSignals listener;
            std::vector<int> received;
            QObject::connect(&listener, &TerminationSignals::received, [&](int got) { received.push_back(got); });

            ASSERT_EQ(::raise(row.first), 0);
            for (std::size_t i = 0; i < TerminationSignals::kHandled.size(); ++i) {
                // One the program was started to ignore stays ignored.
                EXPECT_EQ(handlerOf(TerminationSignals::kHandled[i]), before[i] == SIG_IGN ? SIG_IGN : SIG_DFL)
                    << TerminationSignals::kHandled[i];
            }
            harborlite::test::waitFor([&] { return !received.empty(); });
            EXPECT_EQ(received, std::vector<int>{row.first});
        }
        EXPECT_EXIT(
            {
                TerminationSignals listener;
                ::raise(row.first);
                ::raise(row.second);
            },
            testing::KilledBySignal(row.second), "");
    }
}

TEST(TerminationSignals, OnlyOneObjectListensAtATime)
{
    TerminationSignals first;
    TerminationSignals second;
    EXPECT_TRUE(first.isListening());
    EXPECT_FALSE(second.isListening());
}
