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

TEST(TerminationSignals, OnlyOneObjectListensAtATime)
{
    TerminationSignals first;
    TerminationSignals second;
    EXPECT_TRUE(first.isListening());
    EXPECT_FALSE(second.isListening());
}
