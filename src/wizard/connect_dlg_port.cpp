#include "wizard/connect_dlg_port.h"

#include <utility>

#include "settings/tlx_pc_setup_if.h"
#include "wizard/connect_dialog.h"

namespace {

// The library's own connect dialog, over the main window, on the settings
// interface's data manager; null without one.
std::unique_ptr<CTlxPcWzdConnectDlgPort> CreateConnectDialog() {
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  if (setUp == nullptr || setUp->pGetDataMng() == nullptr) return nullptr;
  auto dialog = std::make_unique<CTlxPcPnlConnectDlg>(AfxGetMainWnd(), *setUp->pGetDataMng());
  if (!dialog->bCreate()) return nullptr;
  return dialog;
}

TlxPcWzdConnectDlgCreator& Creator() {
  static TlxPcWzdConnectDlgCreator creator = CreateConnectDialog;
  return creator;
}

}  // namespace

TlxPcWzdConnectDlgCreator TlxPcWzdSetConnectDlgCreator(TlxPcWzdConnectDlgCreator creator) {
  return std::exchange(Creator(), std::move(creator));
}

std::unique_ptr<CTlxPcWzdConnectDlgPort> TlxPcWzdCreateConnectDlg() {
  return Creator() ? Creator()() : nullptr;
}
