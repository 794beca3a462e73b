// The search results of the remote set-up: page 09 lists the remotes found
// for the equipment on video input 1, page 11 for video input 2. Next makes
// the selected remote the input's remote in the settings (none when nothing
// was found) and sends it to the base station; Back stores nothing.
//
// User-interface thread.
#pragma once

#include "wizard/wizard_rcn_find_page.h"

// What a search result page shows for its input.
struct SWzdSearchPageLook {
  int nInput;
  UINT nImage;        // slot 35040
  UINT nText;         // slot 35042
  UINT nFoundFormat;  // slot 35049: one "%d", the number of results
  UINT nNothingText;  // slot 35050
  UINT nFootText;     // slot 35043, 0: none
  UINT nStartOverId;  // the start-over button's control
  UINT nStartOverText;
  UINT nStartOverToolTip;
  BOOL bSecond;       // the second choice (skip) shows
};

class CTlxPcWzdSearchPageDlg : public CTlxPcWzdPageRcnFindDlg {
 public:
  CTlxPcWzdSearchPageDlg(const SWzdPageRow& row, const SWzdSearchPageLook& look);

  BOOL bInitPage() override;
  // The first time in a wizard run the search starts over.
  void vSetActive() override;
  int nGetNextPage(UINT buttonId) override;
  void vUpdateResultList() override;

 protected:
  void OnStartOver();
  // The list and the start-over button with results, the no-result text
  // without.
  void vRefreshView();
  // Where the record keeps that this page's search was started over.
  int* pSearchPrepared();

  const SWzdSearchPageLook m_look;

  DECLARE_MESSAGE_MAP()
};

class CTlxPcWzdPage09Dlg : public CTlxPcWzdSearchPageDlg {
 public:
  explicit CTlxPcWzdPage09Dlg(const SWzdPageRow& row);
};

class CTlxPcWzdPage11Dlg : public CTlxPcWzdSearchPageDlg {
 public:
  explicit CTlxPcWzdPage11Dlg(const SWzdPageRow& row);
};
