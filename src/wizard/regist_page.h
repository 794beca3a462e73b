// CTlxPcWzdRegistPageDlg: what the two registration pages share (page 05,
// the automatic registration, and page 33, the registration with a
// registration-info file): the register button, the band and channel label
// over the preview, the history entry added for a base station until the
// connection confirms it, and the end of a registration once the player
// reports the connection.
//
// User-interface thread.
#pragma once

#include <memory>

#include "common/tlx_pc_cmn_img_btn.h"
#include "wizard/base_list_box.h"
#include "wizard/page_parts.h"
#include "wizard/pending_history.h"
#include "wizard/wizard_common_page.h"

class CTlxPcSetUpDataManager;
class CTlxPcSetupConnectInfo;

class CTlxPcWzdRegistPageDlg : public CTlxPcWzdPageCmnDlg {
 public:
  // `registerButton`: the look of the page's register button; `listFlags`:
  // what the page's hidden base list holds.
  CTlxPcWzdRegistPageDlg(const SWzdPageRow& row, const SWzdPageButton& registerButton, int listFlags);

  // The band and the empty channel label over the preview, the register
  // button and the base list.
  BOOL bInitPage() override;
  // The preview without choosing an input, the default states, Next shown
  // but disabled until registered, the register button blinking on the
  // first visit, the channel label of the connected player; a pending
  // entry is no longer held.
  void vSetActive() override;
  // Drops the pending history entry.
  BOOL bKillActive() override;

  BOOL bIsRegistered() const { return m_bRegistered; }

 protected:
  // The start of a press of the register button: FALSE when it goes no
  // further (the player is connected, or the history is full: 22258). A
  // pending entry is dropped first.
  BOOL bBeginRegister();
  // The registration is confirmed by the connection: the channel label, the
  // settings reloaded with the video inputs' aspects set back to 0 (the
  // main window then takes the frame's place again), Next enabled.
  void vCompleteRegistration();
  // The label over the preview: the selected channel while connected, else
  // none.
  void vShowChannelLabel();
  void OnDestroy() override;

  static BOOL bIsConnected();
  static CTlxPcSetUpDataManager* pDataManager();
  static CTlxPcSetupConnectInfo* pHistory();

  // Lets the list prepare the connection to its selected row; a base
  // station the history did not know is pending until the connection.
  // FALSE when no row is selected.
  BOOL bConnectSelected();

  const SWzdPageButton m_registerLook;
  const int m_nListFlags;
  CTlxPcCmnImgBtn m_btnRegister;
  BOOL m_bRegistered = FALSE;
  CTlxPcWzdPendingHistory m_pending;
  // The page's hidden base list.
  std::unique_ptr<CTlxPcWzdBaseListBox> m_pList;
};
