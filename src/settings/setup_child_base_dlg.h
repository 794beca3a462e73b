// CTlxPcSetUpChildBaseDlg: a page of the settings window. Each page is made
// from its own template, either as a hidden child of the main dialog that
// the main dialog shows for its topics (bCreatePage) or as a modal dialog
// (nDoModalWith). Its focus list hands Enter, Escape and Alt+F4 to its
// owner, the main dialog, and continues the Tab cycle there past its ends.
// A page on its template alone, with no focus order of its own, stands for
// a page that shows nothing more (the guide pages).
#pragma once

#include "mfc/afxwin.h"
#include "settings/setup_focus_list.h"

class CTlxPcSetUpDataManager;
class CTlxPcSetUpMainDlg;

class CTlxPcSetUpChildBaseDlg : public CDialog {
  DECLARE_DYNAMIC(CTlxPcSetUpChildBaseDlg)

 public:
  explicit CTlxPcSetUpChildBaseDlg(UINT templateId);
  ~CTlxPcSetUpChildBaseDlg() override;

  // Remembers the main dialog and its data manager and makes the page a
  // hidden child of the main dialog from nGetTemplateId(); FALSE when the
  // page cannot be made.
  virtual BOOL bCreatePage(CTlxPcSetUpMainDlg* main);
  // Remembers the main dialog and its data manager and runs the page
  // modally over it; the dialog's result.
  virtual INT_PTR nDoModalWith(CTlxPcSetUpMainDlg* main);
  virtual UINT nGetTemplateId() const;
  // Appends the page's controls in focus order; a plain page has none.
  virtual void vAddFocusControls(CTlxPcSetUpFocusList& list);
  // WM_TLXSETUP_KEYNAV at the page: (256, 8) focuses its last focusable
  // control, else asks its fallback for the same; (256, 9) likewise with its
  // first. 0.
  virtual LRESULT nOnKeyNav(WPARAM message, LPARAM key);

  // The key rules of the focus list, then the dialog's own.
  BOOL PreTranslateMessage(MSG* msg) override;
  CTlxPcSetUpFocusList& GetFocusList() { return m_focusList; }

 protected:
  // The dialog's step, then the focus list afresh: owner and fallback the
  // parent window, the page's controls, the index. FALSE: the focus stays
  // where it was.
  BOOL OnInitDialog() override;
  // A child page never ends itself; a modal one ends as a dialog does.
  void OnOK() override;
  void OnCancel() override;
  LRESULT OnKeyNavMessage(WPARAM wParam, LPARAM lParam);
  // Shows message `id` over this page; the button pressed.
  int nMessageBox(UINT id, UINT style);
  // Refills list box `id` with the names and selects `index` (none when out
  // of range).
  void vFillList(int id, const CStringArray& names, int index);

  CTlxPcSetUpDataManager* m_pDataMng = nullptr;
  CTlxPcSetUpMainDlg* m_pMainDlg = nullptr;
  CTlxPcSetUpFocusList m_focusList;

  DECLARE_MESSAGE_MAP()

 private:
  UINT m_nTemplateId;
  bool m_bModal = false;
};
