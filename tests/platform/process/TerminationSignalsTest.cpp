#include "platform/process/TerminationSignals.h"
#include "support/EventWait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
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

// The first request is heard once, and what follows it belongs to it: a
// hangup always (a logout's scope sends SIGTERM and SIGHUP together, and the
// kernel hands pending signals over lowest number first, so the hangup may
// come first), a first SIGTERM or SIGINT after a hangup too. A second SIGTERM
// or SIGINT, sent because the first was not enough, ends a program that is
// still ending in order at once, by its default action.
TEST(TerminationSignals, WhatFollowsTheRequestBelongsToItUntilASecondTermOrInterrupt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        std::vector<int> sent;
        // The signal that ends the program at once; 0 when it lives on.
        int fatal;
    };
    const Row rows[] = {
        {{SIGTERM, SIGTERM}, SIGTERM},
        {{SIGTERM, SIGINT}, SIGINT},
        {{SIGINT, SIGINT}, SIGINT},
        {{SIGINT, SIGTERM}, SIGTERM},
        {{SIGTERM, SIGHUP}, 0},
        {{SIGINT, SIGHUP}, 0},
        {{SIGTERM, SIGHUP, SIGHUP}, 0},
        {{SIGHUP, SIGHUP}, 0},
        {{SIGHUP, SIGTERM}, 0},
        {{SIGHUP, SIGINT}, 0},
        {{SIGTERM, SIGHUP, SIGTERM}, SIGTERM},
        {{SIGHUP, SIGTERM, SIGHUP, SIGTERM}, SIGTERM},
        {{SIGHUP, SIGINT, SIGTERM}, SIGTERM},
    };
    for (const Row& row : rows) {
        testing::Message named;
        for (const int number : row.sent) {
            named << number << " ";
        }
        SCOPED_TRACE(named);
        // Each handler runs within its raise(): what it wrote is in the pipe
        // once the last has returned. The program ends with 0 when it heard
        // the first signal alone, and once.
        const auto heardTheFirstAlone = [&row] {
            TerminationSignals listener;
            std::vector<int> received;
            QObject::connect(&listener, &TerminationSignals::received, [&](int got) { received.push_back(got); });
            for (const int number : row.sent) {
                ::raise(number);
            }
            harborlite::test::waitFor([&] { return !received.empty(); });
            QCoreApplication::processEvents();
            std::_Exit(received == std::vector<int>{row.sent.front()} ? 0 : 3);
        };
        if (row.fatal == 0) {
            EXPECT_EXIT(heardTheFirstAlone(), testing::ExitedWithCode(0), "");
        } else {
            EXPECT_EXIT(heardTheFirstAlone(), testing::KilledBySignal(row.fatal), "");
        }
    }
}

// A disposition the program sets while the object listens (the widget host
// ignores a late hangup while it ends) is left as it was set when the object
// goes; the others come back.
TEST(TerminationSignals, ADispositionSetSinceStaysWhenTheObjectGoes)
{
    const auto hangup = handlerOf(SIGHUP);
    const auto term = handlerOf(SIGTERM);
    {
        TerminationSignals listener;
        ::signal(SIGHUP, SIG_IGN);
    }
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(handlerOf(SIGTERM), term);
    ::signal(SIGHUP, hangup);
}

TEST(TerminationSignals, OnlyOneObjectListensAtATime)
{
    TerminationSignals first;
    TerminationSignals second;
    EXPECT_TRUE(first.isListening());
    EXPECT_FALSE(second.isListening());
}
