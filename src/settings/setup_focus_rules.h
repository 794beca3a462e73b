// How the settings window moves the keyboard focus, apart from any window:
// which controls take the focus, the search forward and backward through a
// focus order, and what a key press seen before the dialog's own handling
// asks for. CTlxPcSetUpFocusList applies them to the windows of a dialog.
#pragma once

#include "mfc/cstring.h"
#include "win32/messages.h"
#include "win32/types.h"

// Keyboard navigation between the settings window and its pages. wParam is
// WM_KEYDOWN (256) or WM_SYSKEYDOWN (260), lParam a virtual key: (256, 8)
// asks the receiver to focus its last focusable control, (256, 9) its first,
// (260, 13) to run OK, (260, 27) and (260, 115) to run Cancel.
inline constexpr UINT WM_TLXSETUP_KEYNAV = WM_USER + 0x401;

namespace tlx::settings {

// The virtual key of F4, which closes the window with Alt held.
inline constexpr UINT kSetUpKeyF4 = 115;

// What the focus rules ask of the controls of a focus order, by position.
class SetUpFocusView {
 public:
  virtual ~SetUpFocusView() = default;
  virtual int nGetCount() const = 0;
  virtual BOOL bIsVisible(int position) const = 0;
  virtual BOOL bIsEnabled(int position) const = 0;
  // The Windows class name ("Button", "Edit", ...).
  virtual CString strGetClassName(int position) const = 0;
  virtual DWORD dwGetStyle(int position) const = 0;
  virtual BOOL bIsChecked(int position) const = 0;
};

// Visible and enabled, except an automatic radio button ("Button" of style
// kind 9) that is not checked: a group of them is entered at its checked one.
BOOL bIsSetUpFocusable(const SetUpFocusView& view, int position);

// The first focusable position at `from` or later (forward) or at `from` or
// earlier (backward); -1 when there is none. Any `from` is allowed.
int nSearchSetUpFocus(const SetUpFocusView& view, int from, bool forward);

// What a key press asks of the settings window.
enum class SetUpKeyAction {
  kPass,          // the key goes on to the control
  kConsume,       // the key is dropped
  kTabForward,    // focus the next focusable control
  kTabBackward,   // focus the previous one
  kPostOk,        // WM_TLXSETUP_KEYNAV (260, 13) to the owner
  kPostEscape,    // (260, 27)
  kPostClose,     // (260, 115)
};

// The action for a key message: Tab (backward while Shift is held), Enter
// (passed on in an edit field), Escape, the keys 3 and 43 (dropped) and
// Alt+F4 (a system key press of F4); every other message passes.
SetUpKeyAction SetUpKeyActionOf(const MSG& msg, bool shiftHeld, bool focusInEdit);

}  // namespace tlx::settings
