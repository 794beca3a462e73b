// Gives the activation back when a modal run ends: a dialog's, a message
// box's or a menu's.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tlx::mfc {

// Made as a modal run begins, it notes the window that is active then; when
// it goes, after the run's own window is gone, that window is active again
// and has the keyboard, as before the run. A run begun while no window of
// the application was active gives the activation to `owner`'s window. A
// window that took the activation meanwhile keeps it, and a window hidden or
// minimized meanwhile is left so. On an X display a window manager gives
// it back itself; without one the X input focus would stay on the root
// window when the run's window goes, and keys would reach only a window
// that happens to lie under the mouse. GUI thread.
class ActivationReturn {
 public:
  explicit ActivationReturn(QWidget* owner);
  ~ActivationReturn();
  ActivationReturn(const ActivationReturn&) = delete;
  ActivationReturn& operator=(const ActivationReturn&) = delete;

 private:
  QPointer<QWidget> back_;
};

}  // namespace tlx::mfc
