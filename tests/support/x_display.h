// An X display of the test's own: an Xvfb server on a display number it
// picks itself, with openbox as its window manager when asked, and xdotool
// to type and move the mouse on it as a user does. DISPLAY names it from the
// start on; a window test makes its application after it, on the xcb
// platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tlx::test {

class XDisplay {
 public:
  // The programs missing on this machine for such a display ("" when none).
  static std::string MissingTools(bool windowManager);

  XDisplay(bool windowManager, const std::string& size = "640x480x24");
  // The server is up (and the window manager has announced itself).
  bool ready() const { return ready_; }
  // Runs xdotool with `arguments`; its exit status.
  int Xdotool(const std::vector<std::string>& arguments);
  // The output of xprop for the properties `names` of X window `window`,
  // one line each.
  static std::string Properties(unsigned long window, const std::vector<std::string>& names);
  // Where X window `window` lies on the screen and its size, as the X server
  // says; all zero when it cannot tell.
  struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  static Place WindowPlace(unsigned long window);

 private:
  ChildProcess server_;
  std::unique_ptr<ChildProcess> windowManager_;
  bool ready_ = false;
};

}  // namespace tlx::test
