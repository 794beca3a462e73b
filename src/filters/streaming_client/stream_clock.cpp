/*
 * Unwraps millisecond stamps by keeping the last accepted stamp and a base that rises one wrap at
 * each large backward step; AlignWrapped gives two wrapped clocks the larger base and clears both
 * flags.
 */
#include "stream_clock.h"

#include <algorithm>

namespace {
constexpr uint32_t kHalfRange = 0x80000000u;
constexpr REFERENCE_TIME kUnitsPerMs = 10000;
}  // namespace

REFERENCE_TIME StreamClock::Unwrap(uint32_t stampMs) {
  if (fHave && fLast > stampMs && fLast - stampMs > kHalfRange) {
    if (fBase < kMaxWraps * kWrapUnits) fBase += kWrapUnits;
    fWrapped = true;
  } else if (fHave && stampMs > fLast && stampMs - fLast > kHalfRange && fBase >= kWrapUnits) {
    // Not stored as fLast, so the clock stays past the wrap.
    return stampMs * kUnitsPerMs + fBase - kWrapUnits;
  }
  fHave = true;
  fLast = stampMs;
  return stampMs * kUnitsPerMs + fBase;
}

void StreamClock::AlignWrapped(StreamClock& a, StreamClock& b) {
  if (!a.fWrapped || !b.fWrapped) return;
  const REFERENCE_TIME base = std::max(a.fBase, b.fBase);
  a.fBase = base;
  b.fBase = base;
  a.fWrapped = false;
  b.fWrapped = false;
}
