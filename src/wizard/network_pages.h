// The pages that set the base station up for access from outside: page 61
// opens its wireless-network settings page in the browser and waits until
// the base station, found again on the local network, reports the changed
// set-up; page 62 connects to it again.
//
// User-interface thread.
#pragma once

#include <memory>

#include "common/tlx_pc_cmn_img_btn.h"
#include "wizard/base_list_box.h"
#include "wizard/wizard_common_page.h"

// Page 61. While shown it searches for base stations every second; it is
// ready when exactly one of the base station's rows shows the set-up done.
class CTlxPcWzdPage61Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage61Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  // Ends a running stream first; then the search and its poll start.
  void vSetActive() override;
  BOOL bKillActive() override;

 protected:
  void OnOpen();
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  CTlxPcCmnImgBtn m_btnOpen;
  BOOL m_bReady = FALSE;
  UINT_PTR m_nPollTimer = 0;
  // The base station's address as last found; empty before.
  CString m_strAddress;
  std::unique_ptr<CTlxPcWzdBaseListBox> m_pList;

  DECLARE_MESSAGE_MAP()
};

// Page 62. The connect button connects to the base station as found again;
// the player's report of the connection completes the page. The wait cursor
// the button shows ends with that report, or when the page is left or
// destroyed, whichever comes first.
class CTlxPcWzdPage62Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage62Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;
  BOOL bKillActive() override;
  // The wizard's record takes the base station's record with the network
  // value and address of its row; Next is offered.
  void vNotifyConnected() override;

 protected:
  void OnConnect();
  void OnDestroy() override;
  void vEndWait();

  CTlxPcCmnImgBtn m_btnConnect;
  BOOL m_bConnected = FALSE;
  BOOL m_bWaiting = FALSE;
  std::unique_ptr<CTlxPcWzdBaseListBox> m_pList;

  DECLARE_MESSAGE_MAP()
};
