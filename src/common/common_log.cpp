/*
 * Formats printf-style diagnostics into one fixed 512-byte line. Log sends the line to standard
 * error with a "TlxPcCommon: " prefix. DebugLog sends it to the library's own debug log file.
 */
#include "common/common_log.h"

#include <cstdarg>
#include <cstdio>

#include "win32/debug_log.h"

namespace tlx::common {

namespace {

// One line, cut at 511 characters.
struct Line {
  char text[512];
};

Line Format(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
Line Format(const char* format, va_list arguments) {
  Line line;
  // vsnprintf cuts longer output short and still ends the line with a NUL.
  std::vsnprintf(line.text, sizeof(line.text), format, arguments);
  return line;
}

}  // namespace

void Log(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const Line line = Format(format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "TlxPcCommon: %s\n", line.text);
}

void DebugLog(const char* format, ...) {
  // Closed when the library unloads.
  static win32::DebugLog log;
  // Static initialisation runs once, on the first DebugLog call, so the file is opened lazily.
  // Open's result is kept only so that the call happens once; Write is called either way.
  static const bool opened [[maybe_unused]] = log.Open(win32::DebugLogFolder(), "TlxPcCommonDbg.log");
  va_list arguments;
  va_start(arguments, format);
  const Line line = Format(format, arguments);
  va_end(arguments);
  log.Write("%s\n", line.text);
}

}  // namespace tlx::common
