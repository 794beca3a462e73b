// What the wizard interface needs of the connect dialog, and the creator
// that makes it. The interface owns the dialog it made: it places, shows,
// hides and destroys its window and deletes it.
//
// User-interface thread.
#pragma once

#include <functional>
#include <memory>

#include "mfc/afxwin.h"

class CTlxPcWzdConnectDlgPort {
 public:
  virtual ~CTlxPcWzdConnectDlgPort() = default;

  // The dialog's window.
  virtual CWnd* pGetWnd() = 0;
  // The rows of its base-station list.
  virtual int nGetListCount() = 0;
  // Stops the list's refresh by discovery.
  virtual void vStopDiscovery() = 0;
};

// Makes the connect dialog with its window created, hidden and without a
// parent; null when it cannot.
using TlxPcWzdConnectDlgCreator = std::function<std::unique_ptr<CTlxPcWzdConnectDlgPort>()>;

// The creator the interface makes its connect dialog with: the library's own
// connect dialog (CTlxPcPnlConnectDlg) until another is set; with none set
// the dialog cannot be made. Returns the one it replaces.
TlxPcWzdConnectDlgCreator TlxPcWzdSetConnectDlgCreator(TlxPcWzdConnectDlgCreator creator);
// A new connect dialog from the creator; null without a creator or when it
// fails.
std::unique_ptr<CTlxPcWzdConnectDlgPort> TlxPcWzdCreateConnectDlg();
