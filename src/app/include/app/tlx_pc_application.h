// The application shell's entry. The launcher loads libTlxPcApplication.so
// and calls TlxPcApplicationWinMain as a program's entry, handing it its own
// arguments as one command line.
#pragma once

#include "export/tlx_export.h"
#include "win32/types.h"

// Runs the player and returns its exit code. `commandLine` holds the options
// "-l <language code>" and "-d <value>", separated by blanks or tabs (a token
// in double quotes is taken without them); `showCommand` is the ShowWindow
// command of a program's start. The instance handles are not used: the shell
// takes its own module's.
extern "C" TLX_EXPORT int TlxPcApplicationWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine,
                                                  int showCommand);
