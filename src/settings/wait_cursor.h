// The application's wait cursor over a settings call that blocks the
// user-interface thread: shown while the object holds it, and never left
// behind, whichever way the call returns.
#pragma once

#include "mfc/shell.h"

namespace tlx::settings {

class WaitCursor {
 public:
  WaitCursor() { Show(); }
  ~WaitCursor() { End(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  void Show() {
    if (shown_) return;
    AfxBeginWaitCursor();
    shown_ = true;
  }
  void End() {
    if (!shown_) return;
    AfxEndWaitCursor();
    shown_ = false;
  }

 private:
  bool shown_ = false;
};

}  // namespace tlx::settings
