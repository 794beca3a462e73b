// The end of the process.
#pragma once

#include "win32/types.h"

// Ends the process at once with `exitCode`, without running destructors or
// exit handlers and without flushing buffered output, as the system ends a
// process that asks for it. -1 ends it with status 255. While a test has
// installed a handler, the handler is called instead and ExitProcess returns.
void ExitProcess(UINT exitCode);

namespace tlx::win32 {
using ExitProcessHandler = void (*)(UINT exitCode);
// Puts `handler` in place of the process's end (null: ExitProcess ends the
// process again) and returns the handler it replaces. Any thread.
ExitProcessHandler SetExitProcessHandler(ExitProcessHandler handler);
}  // namespace tlx::win32
