/*
 * Formats a printf-style message, cut to 255 characters, and writes it with the panel's prefix to
 * standard error.
 */
#include "panel/panel_log.h"

#include <cstdarg>
#include <cstdio>

void TlxPcPanelLog(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "TlxPcPanel: %s\n", line);
}
