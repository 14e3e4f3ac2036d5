// SPDX-License-Identifier: MIT
// The time a host session may last: the time left that the board gives the caller, and how
// long the caller may type nothing. Each limit is preceded by a warning: a minute before it,
// or halfway for a limit of two minutes or less.
#pragma once

namespace keldrun::tools::host {

// What is due on the clock.
enum class ClockEvent { kNone, kIdleWarning, kIdleEnd, kTimeWarning, kTimeEnd };

class SessionClock {
 public:
  // Times in seconds on a monotonic clock; a limit of 0 or less is none. The idle limit
  // counts from `start` and from every keystroke after it.
  SessionClock(double start, double time_limit, double idle_limit);

  // The caller typed something at `now`: the idle limit starts again, warning included.
  void keystroke(double now);

  // Seconds from `now` to the next event (0 when one is due); negative when there is none.
  double seconds_to_next(double now) const;

  // The event due at `now`, if any; a warning is given once.
  ClockEvent due(double now);

  // How long before its limit each warning comes.
  static double warning_lead(double limit);

 private:
  double time_end_;  // negative: no time limit
  double time_warning_;
  bool time_warned_ = false;
  double idle_limit_;
  double idle_end_ = -1;
  double idle_warning_ = -1;
  bool idle_warned_ = false;
};

}  // namespace keldrun::tools::host
