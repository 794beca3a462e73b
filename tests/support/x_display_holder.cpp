// Makes an X display of its own (with openbox given "--window-manager"),
// writes its name, and is killed at once, as a test that a sanitizer stops
// is: whatever the display started must end with it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/x_display.h"

int main(int argc, char** argv) {
  const bool windowManager = argc > 1 && std::string(argv[1]) == "--window-manager";
  tlx::test::XDisplay display(windowManager);
  if (!display.ready()) return 2;
  std::printf("%s\n", std::getenv("DISPLAY"));
  std::fflush(stdout);
  std::raise(SIGKILL);
}
