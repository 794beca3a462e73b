// Decimal numbers in texts from the base station and the command mailslot,
// read as the link's 32-bit C library reads them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tlx::link {

// The decimal number at the start of `text` (after white space, with its
// sign), 0 when there is none. A number beyond 32 bits reads as the nearest
// 32-bit one, as a 32-bit strtol gives it, so it is never wrapped into a
// value that looks valid.
inline int32_t tlxDecimal32(const char* text) {
  return static_cast<int32_t>(std::clamp<long>(std::strtol(text, nullptr, 10), INT32_MIN, INT32_MAX));
}

}  // namespace tlx::link
