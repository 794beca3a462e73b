// An output of our own that takes a buffer's sound at real time: one period
// of 20 ms at a time, each at its due time counted from Play, on a thread
// that sleeps until then. It stands in for a device that plays without
// hardware where the driver's own pace is not the format's byte rate; no
// one hears it, so its period is longer than a sound card's and its thread
// wakes half as often (the play cursor between two pulls is still read at
// the byte rate).
#pragma once

#include <memory>

#include "dsound/backend.h"

namespace tlx::dsound {

// The output of `stream` in `format` (a playable format); paced.
std::unique_ptr<Output> OpenPacedOutput(const WAVEFORMATEX& format, Stream* stream);

}  // namespace tlx::dsound
