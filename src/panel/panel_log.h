// The panel's diagnostics: one line each on standard error, for people
// reading a log; no behaviour depends on them.
#pragma once

void TlxPcPanelLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
