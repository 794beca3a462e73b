// The pages that end the wizard: the outside-access test (page 15), set-up
// complete (page 13), outside access not confirmed (page 14), a base station of a family the wizard does not
// set up (page 41), and the explanation of a base station that cannot be
// reached from outside yet (page 63).
//
// User-interface thread.
#pragma once

#include "common/tlx_pc_cmn_img_btn.h"
#include "common/tlx_pc_cmn_img_progress_ctrl.h"
#include "wizard/check_progress.h"
#include "wizard/wizard_common_page.h"

// Pages 13 and 41: a blinking finish button that acts as the frame's Next;
// only Help shows, disabled, and Cancel finishes without asking.
class CTlxPcWzdFinishPageDlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdFinishPageDlg(const SWzdPageRow& row);

  void vSetActive() override;

 protected:
  // The finish button on control `id` with its text and tool tip.
  void vSetUpFinish(UINT id, UINT text, UINT toolTip);
  void OnFinish();
  void OnDestroy() override;
  // The preview and its label as the page shows them.
  virtual void vShowPreview() = 0;

  CTlxPcCmnImgBtn m_btnFinish;

  DECLARE_MESSAGE_MAP()
};

// Page 13: the set-up is complete; the preview shows the input the set-up
// ended on.
class CTlxPcWzdPage13Dlg : public CTlxPcWzdFinishPageDlg {
 public:
  explicit CTlxPcWzdPage13Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;

 protected:
  void vShowPreview() override;
};

// Page 41: the base station is of a family the wizard does not set up; the
// preview shows the selected input as it is.
class CTlxPcWzdPage41Dlg : public CTlxPcWzdFinishPageDlg {
 public:
  explicit CTlxPcWzdPage41Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;

 protected:
  void vShowPreview() override;
};

// Page 14: outside access was not confirmed. Next opens the base station's
// web page (at its address found again, else the record's) and finishes;
// from then on the page answers nothing.
class CTlxPcWzdPage14Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage14Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;
  int nGetNextPage(UINT buttonId) override;
};

// Page 15: the outside-access test. The test button fills the progress bar
// in its own time; once it is full, Next finds the base station again and
// goes on by the network test result it reports.
class CTlxPcWzdPage15Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage15Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  // Until the bar is full, Next waits.
  void vSetActive() override;
  int nGetNextPage(UINT buttonId) override;

 protected:
  void OnTest();
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  CTlxPcCmnImgBtn m_btnTest;
  CTlxPcCmnImgProgressCtrl m_bar;
  CTlxPcWzdCheckProgress m_progress;
  UINT_PTR m_nProgressTimer = 0;

  DECLARE_MESSAGE_MAP()
};

// Page 63: why the base station must be set for outside access first.
class CTlxPcWzdPage63Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage63Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;
};

// The record's base station found again on the network (waiting up to
// three seconds); FALSE when it did not answer.
BOOL TlxPcWzdFindBaseAgain(const CTlxPcWzdPageCmnDlg& page, BASESETINFO* found);

// The preview of pages 13, 14 and 15: the input the set-up ended on, and its
// label.
void TlxPcWzdShowEndPreview(CTlxPcWzdPageCmnDlg& page);
