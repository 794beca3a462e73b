/*
 * Applies the focus rules to real windows. Controls are kept as window handles in focus order, and
 * an id-to-position map is built once all are added. bPreTranslate classifies each message with
 * SetUpKeyActionOf and moves the focus by searching a WindowView over the handles. It posts
 * whole-window keys to the owner, and when the search runs off either end it sends the fallback
 * WM_TLXSETUP_KEYNAV to continue the cycle. vKeepKeyNav is the receiving side for a dialog that
 * handles those requests itself.
 */
#include "settings/setup_focus_list.h"

#include "mfc/controls.h"
#include "mfc/keys.h"

// The order's windows as the focus rules see them.
class CTlxPcSetUpFocusList::WindowView : public tlx::settings::SetUpFocusView {
 public:
  // Holds a reference to m_controls, and a view lives only for one search over it.
  explicit WindowView(const std::vector<HWND>& controls) : controls_(controls) {}
  int nGetCount() const override { return static_cast<int>(controls_.size()); }
  BOOL bIsVisible(int position) const override { return ::IsWindowVisible(At(position)); }
  BOOL bIsEnabled(int position) const override { return ::IsWindowEnabled(At(position)); }
  // The name is read into a 64-character buffer, so longer class names are cut.
  CString strGetClassName(int position) const override {
    WCHAR name[64] = {};
    ::GetClassNameW(At(position), name, 64);
    return CString(name);
  }
  DWORD dwGetStyle(int position) const override {
    const CWnd* control = CWnd::FromHandle(At(position));
    return control != nullptr ? control->GetStyle() : 0;
  }
  BOOL bIsChecked(int position) const override {
    return ::SendMessage(At(position), BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE : FALSE;
  }

 private:
  // There is no bounds check; the search only passes positions from 0 up to below nGetCount.
  HWND At(int position) const { return controls_[static_cast<size_t>(position)]; }
  const std::vector<HWND>& controls_;
};

void CTlxPcSetUpFocusList::vRemoveAll() {
  m_controls.clear();
  m_positionOfId.clear();
}

void CTlxPcSetUpFocusList::vAddControl(CWnd* control) {
  // Only the handle is kept; a CWnd without a window is skipped like null.
  if (control != nullptr && control->m_hWnd != nullptr) m_controls.push_back(control->m_hWnd);
}

void CTlxPcSetUpFocusList::vAddControl(CWnd* dialog, int id) {
  if (dialog != nullptr) vAddControl(dialog->GetDlgItem(id));
}

void CTlxPcSetUpFocusList::vBuildIndex() {
  m_positionOfId.clear();
  for (size_t position = 0; position < m_controls.size(); ++position) {
    if (const CWnd* control = CWnd::FromHandle(m_controls[position])) {
      // emplace keeps the first position when two controls share an id.
      m_positionOfId.emplace(control->GetDlgCtrlID(), static_cast<int>(position));
    }
  }
}

int CTlxPcSetUpFocusList::nGetFocusPosition() const {
  const CWnd* focus = CWnd::GetFocus();
  // With no focused window the result is -1, the same as a focus outside the order.
  if (focus == nullptr) return -1;
  const auto found = m_positionOfId.find(focus->GetDlgCtrlID());
  // The id must name this very window: a page and its dialog may share ids.
  if (found == m_positionOfId.end() || m_controls[static_cast<size_t>(found->second)] != focus->m_hWnd) return -1;
  return found->second;
}

BOOL CTlxPcSetUpFocusList::bMoveFocus(int from, bool forward, bool passOn) {
  // When the search finds nothing, the focus is left where it was.
  const int position = tlx::settings::nSearchSetUpFocus(WindowView(m_controls), from, forward);
  if (position >= 0) {
    vSetFocusAt(position);
    return TRUE;
  }
  // A destroyed fallback is skipped. The request asks the fallback for its first control when
  // moving forward and its last when moving backward.
  if (passOn && ::IsWindow(m_hFallback)) {
    ::SendMessage(m_hFallback, WM_TLXSETUP_KEYNAV, WM_KEYDOWN, forward ? VK_TAB : VK_BACK);
  }
  return FALSE;
}

void CTlxPcSetUpFocusList::vSetFocusAt(int position) {
  // A position out of range does nothing.
  if (position < 0 || position >= nGetCount()) return;
  if (CWnd* control = CWnd::FromHandle(m_controls[static_cast<size_t>(position)])) control->SetFocus();
}

CString CTlxPcSetUpFocusList::strFocusClassName() {
  // The buffer is cleared first, so with no focus window the name is empty.
  m_szClassName[0] = 0;
  if (const CWnd* focus = CWnd::GetFocus()) ::GetClassNameW(focus->m_hWnd, m_szClassName, 64);
  return CString(m_szClassName);
}

BOOL CTlxPcSetUpFocusList::bPreTranslate(const MSG* msg) {
  using tlx::settings::SetUpKeyAction;
  if (msg == nullptr) return FALSE;
  // The high bit of GetKeyState tells whether Shift is down as this message is processed.
  const bool shift = (::GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
  // Only an Enter key-down reads the focus class; the match is exact, so only the class "Edit"
  // counts as an edit field.
  const bool inEdit = msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && strFocusClassName() == CString(u"Edit");
  auto post = [this](UINT key) {
    // The request is posted, not sent, so the owner acts after this message's handling ends; a
    // destroyed owner gets nothing.
    if (::IsWindow(m_hOwner)) ::PostMessage(m_hOwner, WM_TLXSETUP_KEYNAV, WM_SYSKEYDOWN, key);
  };
  switch (tlx::settings::SetUpKeyActionOf(*msg, shift, inEdit)) {
    case SetUpKeyAction::kPass:
      return FALSE;
    case SetUpKeyAction::kConsume:
      return TRUE;
    case SetUpKeyAction::kTabForward:
      // With no focused control this searches forward from 0, and Shift+Tab searches backward from
      // -2. That backward search finds nothing, so the request is passed to the fallback.
      bMoveFocus(nGetFocusPosition() + 1, true, true);
      return TRUE;
    case SetUpKeyAction::kTabBackward:
      bMoveFocus(nGetFocusPosition() - 1, false, true);
      return TRUE;
    case SetUpKeyAction::kPostOk:
      post(VK_RETURN);
      return TRUE;
    case SetUpKeyAction::kPostEscape:
      post(VK_ESCAPE);
      return TRUE;
    case SetUpKeyAction::kPostClose:
      post(tlx::settings::kSetUpKeyF4);
      return TRUE;
  }
  // Reached only for a value outside the enum.
  return FALSE;
}

void CTlxPcSetUpFocusList::vKeepKeyNav(CWnd* dialog, WPARAM message, LPARAM key) {
  if (message == WM_KEYDOWN) {
    // passOn is false: the dialog that keeps these requests ends the cycle, so nothing is
    // forwarded further.
    if (key == VK_BACK) bFocusLast(false);
    if (key == VK_TAB) bFocusFirst(false);
    return;
  }
  if (message != WM_SYSKEYDOWN || dialog == nullptr) return;
  // Enter and Escape become clicks of IDOK and IDCANCEL, so the dialog's own OK and Cancel
  // handlers run; Alt+F4 is treated as Cancel.
  if (key == VK_RETURN) dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  if (key == VK_ESCAPE || key == static_cast<LPARAM>(tlx::settings::kSetUpKeyF4)) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
}
