// SPDX-License-Identifier: MIT
// The host session's time and idle limits (see session_clock.h).
#include "host/session_clock.h"

namespace keldrun::tools::host {
namespace {

constexpr double kWarningLead = 60.0;

}  // namespace

double SessionClock::warning_lead(double limit) {
  // Both branches give 60 at a limit of 120, so the lead has no jump there. A 90-second limit is
  // warned of at 45.
  return limit > 2 * kWarningLead ? kWarningLead : limit / 2;
}

SessionClock::SessionClock(double start, double time_limit, double idle_limit)
    : time_end_(time_limit > 0 ? start + time_limit : -1),
      time_warning_(time_limit > 0 ? time_end_ - warning_lead(time_limit) : -1),
      idle_limit_(idle_limit) {
  keystroke(start);
}

void SessionClock::keystroke(double now) {
  // Without an idle limit idle_end_ keeps its -1, which seconds_to_next() and due() read as no
  // limit.
  if (idle_limit_ <= 0) return;
  idle_end_ = now + idle_limit_;
  idle_warning_ = idle_end_ - warning_lead(idle_limit_);
  idle_warned_ = false;
}

double SessionClock::seconds_to_next(double now) const {
  double next = -1;
  auto consider = [&](double at) {
    if (at < 0) return;
    double wait = at > now ? at - now : 0;
    if (next < 0 || wait < next) next = wait;
  };
  // Once due() has given the warning, the wait is for the end itself; still counting to the past
  // warning would give 0 each time.
  if (time_end_ >= 0) consider(time_warned_ ? time_end_ : time_warning_);
  if (idle_end_ >= 0) consider(idle_warned_ ? idle_end_ : idle_warning_);
  return next;
}

ClockEvent SessionClock::due(double now) {
  // Ends are tested before warnings, so a call that comes late, after both moments, reports the
  // end and skips the warning.
  if (time_end_ >= 0 && now >= time_end_) return ClockEvent::kTimeEnd;
  if (idle_end_ >= 0 && now >= idle_end_) return ClockEvent::kIdleEnd;
  if (time_end_ >= 0 && !time_warned_ && now >= time_warning_) {
    time_warned_ = true;
    return ClockEvent::kTimeWarning;
  }
  if (idle_end_ >= 0 && !idle_warned_ && now >= idle_warning_) {
    idle_warned_ = true;
    return ClockEvent::kIdleWarning;
  }
  return ClockEvent::kNone;
}

}  // namespace keldrun::tools::host
