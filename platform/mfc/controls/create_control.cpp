/*
 * Makes a control from its class name, matched regardless of case; InitCommonControls has nothing
 * to set up.
 */
#include "mfc/controls.h"
#include "mfc/internal/control_classes.h"

using namespace tlx::mfc;

CWnd* AfxCreateControl(const CString& className) {
  const ControlClass* controlClass = FindControlClass(className.qstring());
  return controlClass == nullptr ? nullptr : controlClass->make();
}

void InitCommonControls() {}
