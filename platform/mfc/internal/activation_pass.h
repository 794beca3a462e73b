// Passes the activation on when the active top-level window is hidden or
// destroyed.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tlx::mfc {

// Made just before the top-level `going` is hidden or destroyed. When
// `going` is the active window, then once it is gone its owner is active
// and has the keyboard, when shown and enabled; else another shown, enabled
// top-level window of the application. A window manager does so itself;
// without one the X input focus would stay on the root window, and keys
// would reach only a window that happens to lie under the mouse. GUI thread.
class ActivationPass {
 public:
  explicit ActivationPass(QWidget* going);
  ~ActivationPass();
  ActivationPass(const ActivationPass&) = delete;
  ActivationPass& operator=(const ActivationPass&) = delete;

 private:
  QPointer<QWidget> next_;
};

}  // namespace tlx::mfc
