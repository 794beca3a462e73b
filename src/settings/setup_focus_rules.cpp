/*
 * Implements the focus rules apart from any window. A control is focusable when visible and
 * enabled, except an unchecked automatic radio button. The search walks positions one way from a
 * start clamped into range. Key messages map to actions by message kind, key, Shift and whether
 * the focus is in an edit field.
 */
#include "settings/setup_focus_rules.h"

#include "mfc/controls.h"
#include "mfc/keys.h"
#include "mfc/message_ids.h"

namespace tlx::settings {

namespace {

constexpr UINT kKeyCancel = 3;    // the break key
constexpr UINT kKeyExecute = 43;  // the execute key

}  // namespace

BOOL bIsSetUpFocusable(const SetUpFocusView& view, int position) {
  if (!view.bIsVisible(position) || !view.bIsEnabled(position)) return FALSE;
  const bool autoRadio = view.strGetClassName(position) == CString(u"Button") &&
                         (view.dwGetStyle(position) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
  // A checked automatic radio button and every other kind of control pass. For example, with three
  // radios where the second is checked, only the second is focusable.
  return autoRadio && !view.bIsChecked(position) ? FALSE : TRUE;
}

int nSearchSetUpFocus(const SetUpFocusView& view, int from, bool forward) {
  const int count = view.nGetCount();
  if (forward) {
    // A negative start is raised to 0. With a count of 4 and a start of 6, the forward search
    // finds nothing, while the backward search starts at 3.
    for (int position = from < 0 ? 0 : from; position < count; ++position) {
      if (bIsSetUpFocusable(view, position)) return position;
    }
  } else {
    for (int position = from >= count ? count - 1 : from; position >= 0; --position) {
      if (bIsSetUpFocusable(view, position)) return position;
    }
  }
  return -1;
}

SetUpKeyAction SetUpKeyActionOf(const MSG& msg, bool shiftHeld, bool focusInEdit) {
  if (msg.message == WM_SYSKEYDOWN) {
    // F4 is the only system key that counts; every other Alt key passes to the dialog.
    return msg.wParam == kSetUpKeyF4 ? SetUpKeyAction::kPostClose : SetUpKeyAction::kPass;
  }
  if (msg.message != WM_KEYDOWN) return SetUpKeyAction::kPass;
  switch (msg.wParam) {
    case VK_TAB:
      return shiftHeld ? SetUpKeyAction::kTabBackward : SetUpKeyAction::kTabForward;
    case VK_RETURN:
      // An edit field keeps its Enter; anywhere else Enter asks the owner for OK.
      return focusInEdit ? SetUpKeyAction::kPass : SetUpKeyAction::kPostOk;
    case VK_ESCAPE:
      return SetUpKeyAction::kPostEscape;
    case kKeyCancel:
    case kKeyExecute:
      return SetUpKeyAction::kConsume;
    default:
      return SetUpKeyAction::kPass;
  }
}

}  // namespace tlx::settings
