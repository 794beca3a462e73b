// The remote control's windows as the interface drives them: the preset
// remote window and the TV channel window (modeless, owned by the
// interface), the custom-remote dialog and the find-remote dialog (modal,
// made for the call that runs them), and the factory that makes them.
//
// A modeless window's close operation (its close button, its keys, or the
// interface's bCloseRcnWindow) tells the interface its displayed kinds where
// it has them, keeps its position, destroys its window, calls the
// interface's vSetRcnDlgDispFlag(0), which deletes the object, and then
// sends WM_TLXAPP_SHOWREMOCON (0, 0) to the application's main window; after
// the interface's call it touches none of its members.
//
// User-interface thread only.
#pragma once

#include <memory>

#include "mfc/afxwin.h"
#include "remote/tlx_pc_remocon_if.h"

class RcnModelessWindow {
 public:
  virtual ~RcnModelessWindow() = default;
  // Where the window goes when it is created (screen coordinates).
  virtual void vSetPosition(const POINT& point) = 0;
  // Creates the window from its dialog template, without a parent; FALSE on
  // failure.
  virtual BOOL bCreate(UINT templateId) = 0;
  // ShowWindow: whether the window was visible before.
  virtual BOOL bShowWindow(int command) = 0;
  virtual BOOL bIsVisible() = 0;
  // Its top-left corner: the window's while it exists, else the last kept.
  virtual POINT ptGetPosition() = 0;
  // The close operation described above.
  virtual void vClose() = 0;
  virtual void vDestroyWindow() = 0;
  virtual CWnd* pGetWnd() = 0;
};

class RcnRemoteWindow : public RcnModelessWindow {
 public:
  // The selection to show, before the window is created.
  virtual void vSetShowInfo(const RcnShowInfo& info) = 0;
};

class RcnTvWindow : public RcnModelessWindow {
 public:
  // A channel key of the keyboard, handled as the window's own keys are.
  virtual void vEntryKey(UINT key) = 0;
};

class RcnModalDialog {
 public:
  virtual ~RcnModalDialog() = default;
  virtual INT_PTR nDoModal() = 0;
  // Sends the dialog WM_COMMAND with IDCANCEL while it runs.
  virtual void vCancel() = 0;
  virtual CWnd* pGetWnd() = 0;
};

class RcnCustomDialog : public RcnModalDialog {
 public:
  // The learned file of the slot being edited.
  virtual void vSetFileName(const CString& name) = 0;
  virtual void vSetShowInfo(const RcnShowInfo& info) = 0;
  virtual void vSetPosition(const POINT& point) = 0;
};

class RcnFindDialog : public RcnModalDialog {
 public:
  // The all-index the user chose; -1 when the dialog was cancelled or
  // nothing was chosen.
  virtual int nGetResult() = 0;
};

// Makes each window object; null when it cannot be made.
class RcnWindowFactory {
 public:
  virtual ~RcnWindowFactory() = default;
  virtual std::unique_ptr<RcnRemoteWindow> pMakeRemoteWindow() = 0;
  virtual std::unique_ptr<RcnTvWindow> pMakeTvWindow() = 0;
  virtual std::unique_ptr<RcnCustomDialog> pMakeCustomDialog() = 0;
  virtual std::unique_ptr<RcnFindDialog> pMakeFindDialog() = 0;
};

// The library's own windows.
std::unique_ptr<RcnWindowFactory> tlxRcnMakeWindowFactory();
