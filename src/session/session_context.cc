// The process-wide SessionContext.
#include "session/session_context.h"

namespace keldrun {

SessionContext& session() {
  static SessionContext context;
  return context;
}

void reset_session_for_fuzzing() {
  session() = SessionContext{};
}

}  // namespace keldrun
