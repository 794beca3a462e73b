// Page 03: the network check and a first search for base stations. The
// check button fills the progress bar in its own time while a connection to
// the check host is tried and the search runs; the page is done when the
// bar is full (or at once when the player registered a base station
// before). Leaving the page stops the search but not the bar, which goes on
// filling while the page is hidden.
//
// User-interface thread.
#pragma once

#include "common/tlx_pc_cmn_img_btn.h"
#include "common/tlx_pc_cmn_img_progress_ctrl.h"
#include "wizard/check_progress.h"
#include "wizard/wizard_common_page.h"

// The progress timer and its period.
inline constexpr UINT_PTR WZD_CHECK_TIMER = 5;
inline constexpr UINT WZD_CHECK_TIMER_MS = 14;

class CTlxPcWzdPage03Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage03Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;

  BOOL bIsDone() const { return m_progress.bDone(); }

 protected:
  void OnCheck();
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  CTlxPcCmnImgBtn m_btnCheck;
  CTlxPcCmnImgProgressCtrl m_bar;
  CTlxPcWzdCheckProgress m_progress;
  UINT_PTR m_nProgressTimer = 0;

  DECLARE_MESSAGE_MAP()
};
