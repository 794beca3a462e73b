// The remote control's debug output: one line each, on standard error unless
// a sink was installed. The texts are for people chasing a fault; no
// behaviour depends on them.
#pragma once

#include <functional>
#include <string>

namespace tlx::remote {

void Log(const std::string& line);

// Sends the lines to `sink` (empty: standard error again) and returns the
// sink that was installed. User-interface thread, like the lines' writers.
using LogSink = std::function<void(const std::string& line)>;
LogSink SetLogSink(LogSink sink);

}  // namespace tlx::remote
