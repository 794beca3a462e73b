/*
 * Finds the CWnd of a Qt widget through the WndBridge object that a wrapped widget holds as a
 * child, and builds focus, activation, owner-chain, dialog-item and point-mapping queries on that
 * lookup. ActivationReturn and ActivationPass pick, in their constructors, the window that should
 * be active next and hand the activation to it in their destructors, only where no X window
 * manager runs. SubclassWindow, Attach and Detach move a window's widget, bridge and styles from
 * one CWnd to another through TakeOver. Attach and Detach keep a lent-from/lent-to link, so Detach
 * can give the window back to the object it came from.
 */
#include "mfc/wnd.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "mfc/activation_return.h"
#include "mfc/internal/activation_pass.h"
#include "mfc/internal/child_windows.h"
#include "mfc/internal/message_pump.h"
#include "mfc/internal/window_manager.h"
#include "mfc/internal/window_table.h"
#include "mfc/internal/wnd_bridge.h"

using namespace tlx::mfc;

CWnd* CWnd::SetFocus() {
  AssertGuiThread();
  CWnd* old = GetFocus();
  if (m_pWidget != nullptr) m_pWidget->setFocus(Qt::OtherFocusReason);
  return old;
}

// Starts at the widget and moves up through its parents, returning the first bridge found among a
// widget's children. A plain Qt child therefore resolves to its nearest wrapped ancestor, and a
// null widget gives null.
CWnd* tlx::mfc::WindowOfWidget(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    for (QObject* o : w->children()) {
      if (auto* bridge = dynamic_cast<WndBridge*>(o)) return bridge->window();
    }
  }
  return nullptr;
}

CWnd* CWnd::GetFocus() {
  AssertGuiThread();
  return WindowOfWidget(QApplication::focusWidget());
}

CWnd* CWnd::SetActiveWindow() {
  AssertGuiThread();
  CWnd* old = nullptr;
  if (QWidget* active = QApplication::activeWindow()) {
    for (QObject* o : active->children()) {
      // Looks only at the active window's own children, without walking up, and the last bridge
      // found wins.
      if (auto* bridge = dynamic_cast<WndBridge*>(o)) old = bridge->window();
    }
  }
  if (m_pWidget != nullptr) m_pWidget->window()->activateWindow();
  return old;
}

namespace {

// Activates `back` and gives it the keyboard, where no window manager does
// so, unless another shown window took the activation meanwhile.
void GiveActivation(QWidget* back) {
  // A window manager gives the activation on itself; asked as well, it may
  // first pass it to the window that is going, and a key typed meanwhile is
  // lost.
  if (back == nullptr || !back->isVisible() || back->isMinimized() || XWindowManagerRuns()) return;
  QWidget* active = QApplication::activeWindow();
  // If another visible window is already active, activation has moved on and is not taken back.
  if (active != nullptr && active != back && active->isVisible()) return;
  // Asked again also when the application still counts the window active:
  // the window system's focus may have gone with the window that went.
  back->activateWindow();
}

// Whether `window` may take the activation from `going`: a shown, enabled
// top-level window that goes neither with it nor as a menu.
bool CanTakeActivation(QWidget* window, QWidget* going) {
  if (window == nullptr || !window->isWindow() || !window->isVisible() || !window->isEnabled() ||
      window->isMinimized() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) {
    return false;
  }
  // Any window owned by the going one, at any depth, goes with it and cannot take the activation.
  for (QWidget* w = window; w != nullptr; w = w->parentWidget()) {
    if (w == going) return false;
  }
  return true;
}

}  // namespace

tlx::mfc::ActivationReturn::ActivationReturn(QWidget* owner) {
  AssertGuiThread();
  back_ = QApplication::activeWindow();
  // With no active window, the owner's top-level window becomes the one to return to.
  if (back_ == nullptr && owner != nullptr) back_ = owner->window();
}

tlx::mfc::ActivationReturn::~ActivationReturn() { GiveActivation(back_); }

tlx::mfc::ActivationPass::ActivationPass(QWidget* going) {
  AssertGuiThread();
  // Only the window that is active and going passes the activation. With an X window manager
  // running, that manager picks the next window.
  if (going == nullptr || !going->isWindow() || going != QApplication::activeWindow() || XWindowManagerRuns()) return;
  // The owner's window is preferred; otherwise the first eligible window in topLevelWidgets order
  // is chosen.
  if (QWidget* owner = going->parentWidget(); owner != nullptr && CanTakeActivation(owner->window(), going)) {
    next_ = owner->window();
    return;
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (CanTakeActivation(window, going)) {
      next_ = window;
      return;
    }
  }
}

tlx::mfc::ActivationPass::~ActivationPass() { GiveActivation(next_); }

BOOL CWnd::SetForegroundWindow() {
  AssertGuiThread();
  if (m_pWidget == nullptr) return FALSE;
  m_pWidget->window()->raise();
  m_pWidget->window()->activateWindow();
  return TRUE;
}

CWnd* CWnd::GetTopLevelParent() const {
  AssertGuiThread();
  const CWnd* wnd = this;
  // Stops at the first object whose widget is its own window; an object without a parent is
  // returned as it is.
  while (CWnd* parent = wnd->GetParent()) {
    if (wnd->m_pWidget != nullptr && wnd->m_pWidget->isWindow()) break;
    wnd = parent;
  }
  return const_cast<CWnd*>(wnd);
}

BOOL CWnd::IsTopParentActive() const {
  AssertGuiThread();
  CWnd* top = GetTopLevelParent();
  return top != nullptr && top->m_pWidget != nullptr && top->m_pWidget->isActiveWindow() ? TRUE : FALSE;
}

CWnd* CWnd::GetLastActivePopup() const {
  AssertGuiThread();
  // The active window when it is one of this window's owned windows.
  if (QWidget* active = QApplication::activeWindow(); active != nullptr && m_pWidget != nullptr) {
    // The active window counts as this window's popup if this window's widget is any of its
    // ancestors.
    for (QWidget* p = active->parentWidget(); p != nullptr; p = p->parentWidget()) {
      if (p != m_pWidget) continue;
      for (QObject* o : active->children()) {
        if (auto* bridge = dynamic_cast<WndBridge*>(o)) return bridge->window();
      }
    }
  }
  return const_cast<CWnd*>(this);
}

void CWnd::TrackMouseLeave() {
  AssertGuiThread();
  if (m_pBridge != nullptr) static_cast<WndBridge*>(m_pBridge)->TrackLeave();
}

CWnd* CWnd::GetDlgItem(int id) const {
  AssertGuiThread();
  if (m_pWidget == nullptr) return nullptr;
  // Only direct children are searched; if two children share an ID, the first in child order wins.
  for (QWidget* child : m_pWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    for (QObject* o : child->children()) {
      auto* bridge = dynamic_cast<WndBridge*>(o);
      if (bridge != nullptr && bridge->window()->m_nID == static_cast<UINT_PTR>(id)) return bridge->window();
    }
  }
  return nullptr;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const {
  AssertGuiThread();
  if (control == nullptr || control->GetParent() != this) return nullptr;
  std::vector<CWnd*> group = GroupOf(control);
  auto it = std::find(group.begin(), group.end(), control);
  // A control missing from its group, or alone in it, is its own next item.
  if (it == group.end() || group.size() < 2) return control;
  size_t i = static_cast<size_t>(it - group.begin());
  size_t n = group.size();
  // Wraps around the group: with n = 3 and i = 0, previous gives (0+3-1)%3 = 2 and next gives 1.
  return group[previous ? (i + n - 1) % n : (i + 1) % n];
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw ? 1 : 0, 0));
}

CFont* CWnd::GetFont() const { return reinterpret_cast<CFont*>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)); }

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
  // Each point passes through screen coordinates; with a null target, the points end in screen
  // coordinates.
  for (UINT i = 0; i < count; ++i) {
    ClientToScreen(&points[i]);
    if (to != nullptr) to->ScreenToClient(&points[i]);
  }
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
  // A RECT's two corners lie as two consecutive POINTs, so both corners are mapped.
  MapWindowPoints(to, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::PreSubclassWindow() {}

void CWnd::TakeOver(CWnd* old) {
  HWND hwnd = old->m_hWnd;
  m_hWnd = hwnd;
  // The old object gives up its widget and bridge, leaving this object as their only holder.
  m_pWidget = std::exchange(old->m_pWidget, nullptr);
  m_pBridge = std::exchange(old->m_pBridge, nullptr);
  m_dwStyle = old->m_dwStyle;
  m_dwExStyle = old->m_dwExStyle;
  m_nID = old->m_nID;
  m_nBorder = old->m_nBorder;
  m_pFont = old->m_pFont;
  old->m_hWnd = nullptr;
  // The bridge and the window table must name this object, or messages and lookups would still
  // reach the old one.
  static_cast<WndBridge*>(m_pBridge)->SetWindow(this);
  ReplaceWindow(hwnd, this);
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  AssertGuiThread();
  CWnd* old = LookupWindow(hwnd);
  if (old == nullptr || m_hWnd != nullptr) return FALSE;
  // Subclassing a window this object already holds succeeds with no change.
  if (old == this) return TRUE;
  TakeOver(old);
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::Attach(HWND hwnd) {
  AssertGuiThread();
  CWnd* old = LookupWindow(hwnd);
  if (old == nullptr || old == this || m_hWnd != nullptr) return FALSE;
  TakeOver(old);
  // Earlier links on both sides are cut before the new pair is linked, so each object has at most
  // one lender and one borrower.
  if (m_pLentFrom != nullptr) m_pLentFrom->m_pLentTo = nullptr;
  m_pLentFrom = old;
  if (old->m_pLentTo != nullptr) old->m_pLentTo->m_pLentFrom = nullptr;
  old->m_pLentTo = this;
  return TRUE;
}

namespace {

// Keeps a window whose object let it go; goes with the window.
class DetachedWnd : public CWnd {
 protected:
  // Nothing else owns this object, so it deletes itself once the window is destroyed.
  void PostNcDestroy() override { delete this; }
};

}  // namespace

HWND CWnd::Detach() {
  AssertGuiThread();
  HWND hwnd = m_hWnd;
  if (hwnd == nullptr || LookupWindow(hwnd) != this) return nullptr;
  CWnd* back = m_pLentFrom;
  if (back != nullptr) {
    back->m_pLentTo = nullptr;
    m_pLentFrom = nullptr;
  }
  // The window goes back to the object it was attached from if that object holds no window now;
  // otherwise a new DetachedWnd takes it.
  if (back == nullptr || back->m_hWnd != nullptr) back = new DetachedWnd();
  back->TakeOver(this);
  return hwnd;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* item = parent == nullptr ? nullptr : parent->GetDlgItem(static_cast<int>(id));
  // Fails when the parent is null, when no child has the ID, or when subclassing is refused.
  return item != nullptr && SubclassWindow(item->m_hWnd);
}
