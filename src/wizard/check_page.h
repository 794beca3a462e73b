// Page 03: the network check and a first search for base stations. The
// check button fills the progress bar in its own time while a connection to
// the check host is tried and the search runs; the page is done when the
// bar is full (or at once when the player registered a base station
// before). Leaving the page stops the search but not the bar, which goes on
// filling while the page is hidden.
//
// User-interface thread.
#pragma once

#include <memory>

#include "common/tlx_pc_cmn_img_btn.h"
#include "common/tlx_pc_cmn_img_progress_ctrl.h"
#include "wizard/base_list_box.h"
#include "wizard/check_progress.h"
#include "wizard/wizard_common_page.h"

// The progress timer and its period.
inline constexpr UINT_PTR WZD_CHECK_TIMER = 5;
inline constexpr UINT WZD_CHECK_TIMER_MS = 14;

class CTlxPcWzdPage03Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage03Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  // Done: the search is refreshed; not done: Next waits for the check.
  void vSetActive() override;
  // Stops the search (not the check's progress).
  BOOL bKillActive() override;
  // Next takes the base kind from what the search found.
  int nGetNextPage(UINT buttonId) override;

  BOOL bIsDone() const { return m_progress.bDone(); }

 protected:
  void OnCheck();
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  CTlxPcCmnImgBtn m_btnCheck;
  CTlxPcCmnImgProgressCtrl m_bar;
  CTlxPcWzdCheckProgress m_progress;
  UINT_PTR m_nProgressTimer = 0;
  // The search's list, hidden: no history rows, the base stations found.
  std::unique_ptr<CTlxPcWzdBaseListBox> m_pList;

  DECLARE_MESSAGE_MAP()
};
