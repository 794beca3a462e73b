// The wizard frame: one modal, borderless 800 x 600 window that shows one
// page at a time between its title band and its band of six buttons, and
// asks the page on screen where each button leads.
//
// CTlxPcWzdAbsFrameDlg holds the pages by id and moves between them;
// CTlxPcWzdFrameDlg (template 30000) adds the buttons, the bands it paints,
// the record the pages share, the keep-alive timer and the main window's
// part: the whole frame drags the main window along under it, and as it
// closes the movie window goes back to the main window's view.
//
// User-interface thread.
#pragma once

#include <map>
#include <memory>

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "common/tlx_pc_cmn_img_btn.h"
#include "mfc/afxwin.h"
#include "wizard/wizard_info.h"

class CTlxPcWzdAbsPageDlg;
class CTlxPcWzdFontCache;

class CTlxPcWzdAbsFrameDlg : public CDialog {
  DECLARE_DYNAMIC(CTlxPcWzdAbsFrameDlg)

 public:
  CTlxPcWzdAbsFrameDlg(UINT templateId, CWnd* parent);
  ~CTlxPcWzdAbsFrameDlg() override;

  // Shows or hides the button and enables or disables it.
  virtual void vShowButton(UINT id, BOOL show, BOOL enable, BOOL blink);

  // Keeps the page (not owned) under its id. FALSE for null or an id held
  // already.
  BOOL bAddWizardPage(CTlxPcWzdAbsPageDlg* page);
  // Makes the page of `id` the current one; FALSE when there is none.
  BOOL bSelectPage(UINT id);
  // The page of `id`; null when there is none.
  CTlxPcWzdAbsPageDlg* pGetPage(UINT id) const;
  // The active page of lowest id; null when none is active.
  CTlxPcWzdAbsPageDlg* pGetActivePage() const;
  // The current page; null before one was selected.
  CTlxPcWzdAbsPageDlg* pGetCurrentPage() const { return pGetPage(static_cast<UINT>(m_nCurrentId)); }
  BOOL bIsButtonEnabled(UINT id) const;
  // Shows `page`: its window is made on its first visit (FALSE when the
  // template fails or the page refuses its start, and the page is as
  // before), the active page may refuse to be left (FALSE), and the page
  // becomes the current one, shown and active.
  BOOL bChangePage(CTlxPcWzdAbsPageDlg* page);

 protected:
  // The pages by id: in id order, so the active page found first is the
  // one of lowest id.
  std::map<UINT, CTlxPcWzdAbsPageDlg*> m_pages;
  int m_nCurrentId = 0;
};

class CTlxPcWzdFrameDlg : public CTlxPcWzdAbsFrameDlg {
  DECLARE_DYNAMIC(CTlxPcWzdFrameDlg)

 public:
  explicit CTlxPcWzdFrameDlg(CWnd* parent);
  ~CTlxPcWzdFrameDlg() override;

  // Only one button blinks at a time: one set blinking stops the others.
  void vShowButton(UINT id, BOOL show, BOOL enable, BOOL blink) override;
  // Stops the blinking of all six buttons.
  void vStopBlinking();
  // Ends the wizard unless the active page refuses to be left (FALSE), as
  // vEndWizard does.
  BOOL bFinishWizard();
  // Ends the wizard without asking the page: the timer stops, the main
  // window is told the remote settings may have changed, and the modal run
  // ends with 0. For a wizard whose parent goes away under it.
  void vEndWizard();
  STLXPC_WIZARD_INFO* pGetWizardInfo() { return &m_stInfo; }
  // The title image in the top band, on or off.
  void vSetTitleImage(BOOL show);
  // The text of `stringId` in the bottom band, or none.
  void vSetStatusText(BOOL show, UINT stringId);

  // Asks the current page where Cancel leads (the frame's own cancel, as
  // Escape and Alt+F4 on a page give it).
  void OnCancel() override;
  // Enter and Space never press a button.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  void OnDestroy() override;

 private:
  void OnClose();
  void OnHelp();
  void OnBack();
  void OnNext();
  void OnSecond();
  void OnCancelButton();
  // Asks the current page where `button` leads and goes there.
  void vNavigate(UINT button);
  CTlxPcCmnImgBtn* pGetButton(UINT id);
  void vSetUpButtons();
  void vDrawImage(CDC* dc, const CImgBitmap& image, POINT at, SIZE size);

  CImgBitmap m_imgTitle;
  CImgBitmap m_imgRule;
  // In the order of the layout's button table: close, help, back, next,
  // second choice, cancel.
  CTlxPcCmnImgBtn m_buttons[6];
  STLXPC_WIZARD_INFO m_stInfo;
  CString m_strStatus;
  BOOL m_bTitleImage = TRUE;
  BOOL m_bStatusText = FALSE;
  UINT_PTR m_nTimerId = 0;
  // The wizard font, for the frame and its pages while the frame lives.
  std::unique_ptr<CTlxPcWzdFontCache> m_pFonts;

  DECLARE_MESSAGE_MAP()
};
