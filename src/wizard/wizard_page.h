// CTlxPcWzdAbsPageDlg: a page of the wizard, a child dialog of the frame made
// from the template of the page's id on its first visit and kept until the
// frame closes. The frame drives it through the operations below; a page
// answers the frame's question where a button leads (nGetNextPage) with a
// page id, with WZD_STAY or with a finish.
//
// User-interface thread.
#pragma once

#include "mfc/afxwin.h"

class CTlxPcWzdFrameDlg;

class CTlxPcWzdAbsPageDlg : public CDialog {
  DECLARE_DYNAMIC(CTlxPcWzdAbsPageDlg)

 public:
  // `next` and `back`: the pages behind Next and Back.
  CTlxPcWzdAbsPageDlg(UINT pageId, int next, int back);
  ~CTlxPcWzdAbsPageDlg() override;
  CTlxPcWzdAbsPageDlg(const CTlxPcWzdAbsPageDlg&) = delete;
  CTlxPcWzdAbsPageDlg& operator=(const CTlxPcWzdAbsPageDlg&) = delete;

  // After the page's window was made; FALSE refuses the page. TRUE here.
  virtual BOOL bInitPage();
  // Before the page's window is destroyed. Nothing here.
  virtual void vExitPage();
  // Before the page is shown. Nothing here.
  virtual void vSetActive();
  // Whether the page may be left. TRUE here.
  virtual BOOL bKillActive();
  // The page was shown (sets the active flag), or hidden (clears it).
  virtual void vActivated();
  virtual void vDeactivated();
  // Where the frame's button `buttonId` leads from this page. WZD_STAY here.
  virtual int nGetNextPage(UINT buttonId);

  CTlxPcWzdFrameDlg* pGetFrame() const { return m_pFrame; }
  void vSetFrame(CTlxPcWzdFrameDlg* frame) { m_pFrame = frame; }
  BOOL bIsCreated() const { return m_bCreated; }
  void vSetCreated(BOOL created) { m_bCreated = created; }
  BOOL bIsActive() const { return m_bActive; }
  int nGetPageId() const { return m_nPageId; }

 protected:
  BOOL OnInitDialog() override;
  // Escape reaches the frame through the pages' key filter: nothing here.
  void OnCancel() override;

  CTlxPcWzdFrameDlg* m_pFrame = nullptr;
  int m_nPageId;
  int m_nNextId;
  int m_nBackId;
  BOOL m_bCreated = FALSE;
  BOOL m_bActive = FALSE;
};
