// CTlxPcCmnImgMsgDlg: the small modal dialog the wizard shows while it waits
// for the user to put a base station into registration mode. It shows one
// text, asks its page every 3 seconds how many base stations of the page's
// list are in registration mode, and ends with IDOK as soon as there is one,
// or at the latest at the eleventh tick (33 seconds): the page must look
// again then. Cancel ends it with IDCANCEL.
//
// User-interface thread.
#pragma once

#include "mfc/afxwin.h"
#include "win32/types.h"

// What the wait dialog asks of the page that shows it.
class CTlxPcWzdRegModeCounter {
 public:
  virtual ~CTlxPcWzdRegModeCounter() = default;
  // The base stations of the page's list that are in registration mode now.
  virtual int nCountRegistrationModeBases() = 0;
};

class CTlxPcCmnImgMsgDlg : public CDialog {
  DECLARE_DYNAMIC(CTlxPcCmnImgMsgDlg)

 public:
  // Template 20840 of the region's resources over `parent`; `page` is asked
  // at every tick and outlives the dialog.
  CTlxPcCmnImgMsgDlg(CTlxPcWzdRegModeCounter* page, CWnd* parent);
  ~CTlxPcCmnImgMsgDlg() override;

  void DoDataExchange(CDataExchange* dx) override;
  // The text, and the timer started.
  BOOL OnInitDialog() override;
  void OnDestroy() override;
  void OnTimer(UINT_PTR idEvent) override;
  // End the dialog with IDOK and IDCANCEL.
  void OnBnClickedOk();
  void OnBnClickedCancel();

 protected:
  CTlxPcWzdRegModeCounter* m_pPage;
  UINT_PTR m_nTimerId = 0;
  int m_nWaitedMs = 0;

  DECLARE_MESSAGE_MAP()
};
