/*
 * Binds the interface's window types to the library's dialog classes. Each bound type forwards
 * calls to a dialog object it owns, and the factory makes one bound object per request. Modeless
 * windows hold their dialog on the heap for as long as they live; modal ones hold it by value for
 * one run.
 */
#include "remote/rcn_windows.h"

#include "remote/rcn_custom_dlg.h"
#include "remote/rcn_dlg.h"
#include "remote/rcn_find_remote_dlg.h"
#include "remote/rcn_tv_dlg.h"

namespace {

// A floating window as the interface holds it: the window object it owns.
// Deleting it deletes the window object, which the window's own close
// operation asks for (vSetRcnDlgDispFlag(0)): after that nothing of either
// is touched.
template <typename Interface, typename Dialog>
class BoundWindow : public Interface {
 public:
  void vSetPosition(const POINT& point) override { m_dialog->vSetPosition(point); }
  BOOL bCreate(UINT templateId) override { return m_dialog->bCreate(templateId); }
  BOOL bShowWindow(int command) override { return m_dialog->bShowWindow(command); }
  BOOL bIsVisible() override { return m_dialog->bIsVisible(); }
  POINT ptGetPosition() override { return m_dialog->ptGetPosition(); }
  void vClose() override { m_dialog->vClose(); }
  void vDestroyWindow() override { m_dialog->vDestroyWindow(); }
  // The pointer stays valid only while this bound object lives, since the object owns the dialog.
  CWnd* pGetWnd() override { return m_dialog.get(); }

 protected:
  // Every bound window gets its dialog when it is constructed, so m_dialog is set for the object's
  // whole life.
  std::unique_ptr<Dialog> m_dialog = std::make_unique<Dialog>();
};

class BoundRemoteWindow : public BoundWindow<RcnRemoteWindow, CTlxPcRcnDlg> {
 public:
  void vSetShowInfo(const RcnShowInfo& info) override { m_dialog->vSetShowInfo(info); }
};

class BoundTvWindow : public BoundWindow<RcnTvWindow, CTlxPcTvDlg> {
 public:
  void vEntryKey(UINT key) override { m_dialog->vEntryKey(key); }
};

// A modal dialog as the interface runs it: the dialog object, made for the
// call.
template <typename Interface, typename Dialog>
class BoundDialog : public Interface {
 public:
  INT_PTR nDoModal() override { return m_dialog.DoModal(); }
  void vCancel() override {
    // Does nothing outside a run, when the dialog has no window; SendMessage delivers the cancel
    // before it returns.
    if (m_dialog.GetSafeHwnd() != nullptr) m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  CWnd* pGetWnd() override { return &m_dialog; }

 protected:
  Dialog m_dialog;
};

class BoundCustomDialog : public BoundDialog<RcnCustomDialog, CTlxPcRcnCustomDlg> {
 public:
  void vSetFileName(const CString& name) override { m_dialog.vSetFileName(name); }
  void vSetShowInfo(const RcnShowInfo& info) override { m_dialog.vSetShowInfo(info); }
  void vSetPosition(const POINT& point) override { m_dialog.vSetPosition(point); }
};

class BoundFindDialog : public BoundDialog<RcnFindDialog, CTlxPcRcnFindRemoteDlg> {
 public:
  int nGetResult() override { return m_dialog.nGetResult(); }
};

class RcnLibraryWindows : public RcnWindowFactory {
 public:
  // Each call makes a fresh bound object with its own dialog, and the caller owns it.
  std::unique_ptr<RcnRemoteWindow> pMakeRemoteWindow() override { return std::make_unique<BoundRemoteWindow>(); }
  std::unique_ptr<RcnTvWindow> pMakeTvWindow() override { return std::make_unique<BoundTvWindow>(); }
  std::unique_ptr<RcnCustomDialog> pMakeCustomDialog() override { return std::make_unique<BoundCustomDialog>(); }
  std::unique_ptr<RcnFindDialog> pMakeFindDialog() override { return std::make_unique<BoundFindDialog>(); }
};

}  // namespace

// The caller owns the factory; the interface takes one through vSetWindowFactory.
std::unique_ptr<RcnWindowFactory> tlxRcnMakeWindowFactory() { return std::make_unique<RcnLibraryWindows>(); }
