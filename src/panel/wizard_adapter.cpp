// The wizard port over CTlxPcWizardIF.
#include "panel/port_adapters.h"
#include "wizard/tlx_pc_wizard_if.h"

namespace {

// The panel opens, places and closes the connect dialog on the
// user-interface thread only (its connect request, the play-file request,
// the settings and quality operations and the control bar). What it asks
// from the controller thread, the flags and the connection notices, the
// wizard interface takes from any thread itself: every member goes straight
// through.
class CTlxPcPanelWizardAdapter final : public CTlxPcPanelWizardPort {
 public:
  BOOL bShowConnectDialog(int mode, const RECT* anchor) override { return W().bShowConnectDialog(mode, anchor); }
  BOOL bIsShowConnectDialog() override { return W().bIsShowConnectDialog(); }
  CWnd* pGetConnectDlgHWnd() override { return W().pGetConnectDlgHWnd(); }
  BOOL bIsShowWizard() override { return W().bIsShowWizard(); }
  void vMoveConnectDialog(const RECT* anchor) override { W().vMoveConnectDialog(anchor); }
  void vNotifyConnected() override { W().vNotifyConnected(); }
  void vNotifyDisconnected() override { W().vNotifyDisconnected(); }
  void vNotifyAutoDisconnected() override { W().vNotifyAutoDisconnected(); }

 private:
  static CTlxPcWizardIF& W() { return *CTlxPcWizardIF::pGetInstance(); }
};

}  // namespace

CTlxPcPanelWizardPort* TlxPcPanelCreateWizard() {
  // Never destroyed: the controller thread may still call it while the
  // process ends.
  static auto* adapter = new CTlxPcPanelWizardAdapter();
  return CTlxPcWizardIF::pCreate() != nullptr ? adapter : nullptr;
}

BOOL TlxPcPanelDeleteWizard() { return CTlxPcWizardIF::bDelete(); }
