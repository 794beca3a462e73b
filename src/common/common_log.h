// The common library's diagnostics: one line each on standard error or in its
// debug log. The texts
// are for people reading a log; no behaviour depends on them.
#pragma once

namespace tlx::common {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What is worth knowing only to someone chasing a fault: one line in the
// library's debug log, "TlxPcCommonDbg.log", opened with the first line when
// the debug logs are asked for (win32/debug_log.h); otherwise nowhere.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tlx::common
