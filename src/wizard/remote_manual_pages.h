// The manual choice of the remotes: pages 51 and 53 choose the maker of the
// equipment on video input 1 and 2, pages 52 and 54 its model, with a power
// test. The maker chosen goes to the wizard record; the model chosen becomes
// the input's remote in the settings and is sent to the base station.
//
// User-interface thread.
#pragma once

#include <vector>

#include "common/tlx_pc_cmn_img_btn.h"
#include "common/tlx_pc_cmn_img_list_box.h"
#include "wizard/wizard_common_page.h"

// What a maker page shows for its input.
struct SWzdMakerPageLook {
  int nInput;
  UINT nText;        // slot 35042
  UINT nListLabel;   // slot 35054
  UINT nFootText;    // slot 35043, 0: none
  int nChannel;      // the preview's input and the label's channel index
  BOOL bSecond;      // the second choice (skip) shows
};

// Pages 51 and 53: the maker list of the remote database, the record's
// manual maker (else the maker of the input's current remote) preselected.
// Next and Back keep the selected maker in the record.
class CTlxPcWzdMakerPageDlg : public CTlxPcWzdPageCmnDlg {
 public:
  CTlxPcWzdMakerPageDlg(const SWzdPageRow& row, const SWzdMakerPageLook& look);

  BOOL bInitPage() override;
  void vSetActive() override;
  int nGetNextPage(UINT buttonId) override;

 protected:
  void vFillMakers();

  const SWzdMakerPageLook m_look;
  CTlxPcCmnImgListBox m_lstMaker;
  // The maker id of each row.
  std::vector<int> m_makers;
};

class CTlxPcWzdPage51Dlg : public CTlxPcWzdMakerPageDlg {
 public:
  explicit CTlxPcWzdPage51Dlg(const SWzdPageRow& row);
};

class CTlxPcWzdPage53Dlg : public CTlxPcWzdMakerPageDlg {
 public:
  explicit CTlxPcWzdPage53Dlg(const SWzdPageRow& row);
};

// What a model page shows for its input.
struct SWzdModelPageLook {
  int nInput;
  UINT nText;        // slot 35042
  UINT nListLabel;   // slot 35054, followed by " (maker)"
  UINT nTestId;      // the test button's control
  UINT nTestText;
  UINT nTestToolTip;
  int nChannel;
};

// Pages 52 and 54: the models of the chosen maker, the kept model (else the
// input's current one) preselected, and a power test of the selected model;
// while there are models, Next waits for the test. Next makes the selected
// model the input's remote and forgets the manual choice; Back keeps the
// selected model for the next visit.
class CTlxPcWzdModelPageDlg : public CTlxPcWzdPageCmnDlg {
 public:
  CTlxPcWzdModelPageDlg(const SWzdPageRow& row, const SWzdModelPageLook& look);

  BOOL bInitPage() override;
  void vSetActive() override;
  int nGetNextPage(UINT buttonId) override;

 protected:
  void vFillModels();
  void OnTest();
  // The selected row, -1 for none.
  int nSelected();

  const SWzdModelPageLook m_look;
  CTlxPcCmnImgListBox m_lstModel;
  CTlxPcCmnImgBtn m_btnTest;
  BOOL m_bTested = FALSE;
  // The all-index and the model id of each row.
  std::vector<int> m_allIndices;
  std::vector<int> m_models;

  DECLARE_MESSAGE_MAP()
};

class CTlxPcWzdPage52Dlg : public CTlxPcWzdModelPageDlg {
 public:
  explicit CTlxPcWzdPage52Dlg(const SWzdPageRow& row);
};

class CTlxPcWzdPage54Dlg : public CTlxPcWzdModelPageDlg {
 public:
  explicit CTlxPcWzdPage54Dlg(const SWzdPageRow& row);
};
