/*
 * Supplies the panel's collaborator table, the single place where streams, setup, wizard, remote
 * window, windows, clock, host, Winsock and COM are reached. A default table is built once on
 * first use with the real functions. TlxPcPanelSetCollaborators atomically installs a replacement,
 * which TlxPcPanelGetCollaborators prefers over the default. TlxPcPanelGetHost reaches the panel
 * host through whichever table is current.
 */
#include "panel/collaborators.h"

#include <atomic>
#include <new>

#include "com/class_registry.h"
#include "engine/tlx_pc_stm_file_src_av_if.h"
#include "engine/tlx_pc_stm_ravix_if.h"
#include "panel/bitrate_dlg.h"
#include "panel/busy_dlg.h"
#include "panel/ch_disp_dlg.h"
#include "panel/channel_panel_dlg.h"
#include "panel/ctrl_bar_dlg.h"
#include "panel/cursor_hider.h"
#include "panel/facade_host.h"
#include "panel/port_adapters.h"
#include "panel/speed_test.h"
#include "win32/winsock.h"

namespace {

// The windows the panel makes: the overlays over the picture, the busy and
// quality dialogs with the speed test, and the cursor hider.
class CTlxPcPanelDefaultWindows final : public CTlxPcPanelWindowFactory {
 public:
  // With nothrow, a failed allocation yields null instead of throwing.
  CTlxPcPanelChDispIf* pCreateChDisp() override { return new (std::nothrow) CTlxPcPanelChDispDlg; }
  CTlxPcPanelCtrlBarIf* pCreateCtrlBar() override { return new (std::nothrow) CTlxPcPanelCtrlBarDlg; }
  CTlxPcPanelChannelIf* pCreateChannel() override { return new (std::nothrow) CTlxPcPanelChannelDlg; }
  CTlxPcPanelBusyIf* pCreateBusy(CTlxPcPanelBusyRequests& controller) override {
    return new (std::nothrow) CTlxPcPanelBusyDlg(controller);
  }
  CTlxPcPanelBitrateIf* pCreateBitrate() override { return new (std::nothrow) CTlxPcPanelBitrateDlg(); }
  CTlxPcPanelMouseWatch* pCreateCursorHider() override {
    // The clock is read from the current table, so an installed table's clock drives the hider.
    return new CTlxPcPanelCursorHider(*TlxPcPanelGetCollaborators().pClock);
  }
  int nSpeedTest(const WCHAR* address, int port, int& rateKbps) override {
    // The speed test runs with its default settings, and its result comes back through rateKbps.
    return TlxPcPanelSpeedTest(address, port, rateKbps, TlxPcPanelSpeedTestDefaults());
  }
};

// The table and its window factory are never destroyed: the controller
// thread may still use them while the process ends.
const STLXPC_PANEL_COLLABORATORS& Defaults() {
  // Function-local statics are built once, on the first call, even when several threads call at
  // the same time.
  static auto* windows = new CTlxPcPanelDefaultWindows();
  static const auto* table = new STLXPC_PANEL_COLLABORATORS{
      .pCreateRavixStream = [](const WCHAR* registryPath) -> CTlxPcStmModeIf* {
        return CTlxPcStmRavixIf::pCreate(registryPath);
      },
      .pCreateFileStream = []() -> CTlxPcStmModeIf* { return CTlxPcStmFileSrcAVIf::pCreate(); },
      .vDeleteStream = [](CTlxPcStmModeIf* stream) { delete stream; },
      .pCreateSetUp = &TlxPcPanelCreateSetUp,
      .bDeleteSetUp = &TlxPcPanelDeleteSetUp,
      .pCreateWizard = &TlxPcPanelCreateWizard,
      .bDeleteWizard = &TlxPcPanelDeleteWizard,
      .pCreateRemocon = &TlxPcPanelCreateRemocon,
      .bDeleteRemocon = &TlxPcPanelDeleteRemocon,
      .pWindows = windows,
      .pClock = &TlxPcPanelSystemClock(),
      .pGetPanel = &TlxPcPanelFacadeHost,
      .nWSAStartup = [] {
        WSADATA data;
        // Asks for Winsock 2.2 and answers WSAStartup's result, 0 on success.
        return WSAStartup(MAKEWORD(2, 2), &data);
      },
      .nWSACleanup = [] { return WSACleanup(); },
      .hCoInitialize = [] { return CoInitialize(nullptr); },
      .vCoUninitialize = [] { CoUninitialize(); },
      .bCreateStepFails = {},
  };
  return *table;
}

// Null means no table is installed and the defaults serve.
std::atomic<const STLXPC_PANEL_COLLABORATORS*> g_installed{nullptr};

}  // namespace

const STLXPC_PANEL_COLLABORATORS& TlxPcPanelGetCollaborators() {
  // The acquire load pairs with the exchange's release, so the fields of an installed table are
  // seen complete.
  const STLXPC_PANEL_COLLABORATORS* installed = g_installed.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : Defaults();
}

const STLXPC_PANEL_COLLABORATORS* TlxPcPanelSetCollaborators(const STLXPC_PANEL_COLLABORATORS* table) {
  // The previous table is answered, or the defaults' address when none was installed, so a caller
  // can restore the earlier state by installing it again.
  const STLXPC_PANEL_COLLABORATORS* previous = g_installed.exchange(table, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &Defaults();
}

CTlxPcPanelHost* TlxPcPanelGetHost() {
  const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
  // An unset pGetPanel gives a null host; vApplySelect and the list menu then skip closing the
  // remote window.
  return table.pGetPanel ? table.pGetPanel() : nullptr;
}
