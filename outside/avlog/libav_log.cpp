#include "avlog/libav_log.h"

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

#include "win32/debug_log.h"

namespace tlx::avlog {

namespace {

// Opened with the first line, when the debug logs are asked for; closed when
// the library unloads.
win32::DebugLog& Log() {
  static win32::DebugLog log;
  static const bool opened [[maybe_unused]] = log.Open(win32::DebugLogFolder(), "LibavDbg.log");
  return log;
}

void WriteLibavLine(void* context, int level, const char* format, va_list arguments) {
  if (level > av_log_get_level()) return;
  // libav may hand a line over in pieces: only a line's first piece gets the
  // "[codec @ address]" prefix, as on the terminal.
  thread_local int printPrefix = 1;
  char line[1024];
  av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
  Log().Write("%s", line);
}

}  // namespace

void RouteLibavLog() {
  static std::once_flag routed;
  std::call_once(routed, [] { av_log_set_callback(WriteLibavLine); });
}

void LogLine(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Log().WriteV(format, arguments);
  va_end(arguments);
}

}  // namespace tlx::avlog
