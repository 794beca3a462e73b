// The remote search's pages: page 09 lists the remotes found for the
// equipment on video input 1, page 11 for video input 2. Next makes the
// selected remote the input's remote in the settings (none when nothing was
// found) and sends it to the base station; Back stores nothing. Pages 10 and
// 12 then test the remote found with the equipment's power command.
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

// What a power test page shows for its input.
struct SWzdPowerPageLook {
  int nInput;
  UINT nText;        // slot 35042
  UINT nFoundText;   // slot 35044, followed by the remote found
  UINT nTestId;      // the test button's control
  UINT nTestText;
  UINT nTestToolTip;
  int nChannel;      // the preview's input and the label's channel index
};

// Pages 10 and 12: the remote the search found for the input, and a power
// test of it; Next waits for the test. Without a remote found the test
// button stays disabled.
class CTlxPcWzdPowerTestPageDlg : public CTlxPcWzdPageCmnDlg {
 public:
  CTlxPcWzdPowerTestPageDlg(const SWzdPageRow& row, const SWzdPowerPageLook& look);

  BOOL bInitPage() override;
  void vSetActive() override;

 protected:
  void OnTest();
  // The (maker id, model id) the search found for the input; FALSE when it
  // found none.
  BOOL bFound(int* maker, int* model) const;

  const SWzdPowerPageLook m_look;
  CTlxPcCmnImgBtn m_btnTest;
  BOOL m_bTested = FALSE;

  DECLARE_MESSAGE_MAP()
};

class CTlxPcWzdPage10Dlg : public CTlxPcWzdPowerTestPageDlg {
 public:
  explicit CTlxPcWzdPage10Dlg(const SWzdPageRow& row);
};

class CTlxPcWzdPage12Dlg : public CTlxPcWzdPowerTestPageDlg {
 public:
  explicit CTlxPcWzdPage12Dlg(const SWzdPageRow& row);
};
