// A stand-in for the shell library, for the launcher's tests: its entry
// prints the show command and the command line's UTF-16 units in hex, one
// line each, and answers 7. Built without the entry (TLX_STUB_NO_ENTRY) it
// is a library the launcher cannot use.
#include <cstdio>

#include "app/tlx_pc_application.h"

#ifndef TLX_STUB_NO_ENTRY
int TlxPcApplicationWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  std::printf("%s %s %d\n", instance != nullptr ? "instance" : "none", previous == nullptr ? "none" : "previous",
              showCommand);
  for (const WCHAR* p = commandLine; *p != 0; ++p) std::printf("%04X ", static_cast<unsigned>(*p));
  std::printf("\n");
  return 7;
}
#endif
