// The trial jumps with which the name search crosses long stretches of the name database.
#pragma once

#include <cstdint>

namespace keldrun {

// Jump distances in bytes, tried in this order; each is repeated until it is refused.
inline constexpr int32_t SKIP_STEPS[] = {100000, 10000, 1000};

}  // namespace keldrun
