// SPDX-License-Identifier: MIT
// What a guarded read of a mapped file (file_mapping.cc) and the reads it guards (file.cc)
// share: the count of bytes delivered so far, which the SIGBUS handler's return must find.
// A signal handler can reach nothing but process-wide state, hence this one variable.
#pragma once

#include <cstddef>

namespace keldrun::platform {

// The bytes a guarded read has delivered so far (volatile: read again after the return from
// the handler).
extern volatile size_t guarded_delivered;

}  // namespace keldrun::platform
