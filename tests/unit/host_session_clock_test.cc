// SPDX-License-Identifier: MIT
// The host session's time and idle limits: when each warning and end falls due.
#include <gtest/gtest.h>

#include "host/session_clock.h"

namespace keldrun {
namespace {

using tools::host::ClockEvent;
using tools::host::SessionClock;

TEST(SessionClock, TimeLimitWarnsAMinuteBeforeItsEnd) {
  SessionClock clock(1000, 600, 0);  // ten minutes left, no idle limit
  EXPECT_EQ(clock.seconds_to_next(1000), 540);
  EXPECT_EQ(clock.due(1539), ClockEvent::kNone);
  EXPECT_EQ(clock.due(1540), ClockEvent::kTimeWarning);
  EXPECT_EQ(clock.due(1541), ClockEvent::kNone);  // once
  EXPECT_EQ(clock.seconds_to_next(1541), 59);
  clock.keystroke(1590);  // typing does not stop the clock
  EXPECT_EQ(clock.due(1600), ClockEvent::kTimeEnd);
}

TEST(SessionClock, IdleLimitStartsAgainAtEveryKeystroke) {
  SessionClock clock(0, 0, 300);  // five minutes idle
  EXPECT_EQ(clock.seconds_to_next(0), 240);
  EXPECT_EQ(clock.due(240), ClockEvent::kIdleWarning);
  clock.keystroke(250);
  EXPECT_EQ(clock.due(489), ClockEvent::kNone);
  EXPECT_EQ(clock.due(490), ClockEvent::kIdleWarning);  // warned anew
  EXPECT_EQ(clock.due(549), ClockEvent::kNone);
  EXPECT_EQ(clock.due(550), ClockEvent::kIdleEnd);
}

TEST(SessionClock, ShortLimitsWarnHalfwayAndNoLimitWaitsForever) {
  SessionClock clock(0, 3, 2);  // seconds, as the tests run them
  EXPECT_EQ(clock.due(1), ClockEvent::kIdleWarning);
  EXPECT_EQ(clock.due(1.5), ClockEvent::kTimeWarning);
  EXPECT_EQ(clock.due(2), ClockEvent::kIdleEnd);
  EXPECT_EQ(SessionClock::warning_lead(120), 60);
  EXPECT_EQ(SessionClock::warning_lead(121), 60);
  EXPECT_EQ(SessionClock::warning_lead(90), 45);
  SessionClock unlimited(0, 0, 0);
  EXPECT_LT(unlimited.seconds_to_next(5), 0);
  EXPECT_EQ(unlimited.due(1e9), ClockEvent::kNone);
}

}  // namespace
}  // namespace keldrun
