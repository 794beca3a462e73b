/*
 * Common base of the settings pages. It ties a page to the main dialog and its data manager, and
 * builds the page from its own template either as a child window or as a modal dialog. Each dialog
 * initialization rebuilds the page's focus list, which sees every message before the dialog does.
 * Keynav requests move the focus to the page's ends, and OK and Cancel end only a modal run.
 */
#include "settings/setup_child_base_dlg.h"

#include "messages/tlx_pc_message.h"
#include "mfc/keys.h"
#include "settings/setup_main_dlg.h"

IMPLEMENT_DYNAMIC(CTlxPcSetUpChildBaseDlg, CDialog)

BEGIN_MESSAGE_MAP(CTlxPcSetUpChildBaseDlg, CDialog)
  ON_MESSAGE(WM_TLXSETUP_KEYNAV, OnKeyNavMessage)
END_MESSAGE_MAP()

CTlxPcSetUpChildBaseDlg::CTlxPcSetUpChildBaseDlg(UINT templateId) : CDialog(templateId), m_nTemplateId(templateId) {}

CTlxPcSetUpChildBaseDlg::~CTlxPcSetUpChildBaseDlg() = default;

BOOL CTlxPcSetUpChildBaseDlg::bCreatePage(CTlxPcSetUpMainDlg* main) {
  m_pMainDlg = main;
  m_pDataMng = main != nullptr ? main->pGetDataMng() : nullptr;
  // Set before Create, so Enter or Escape reaching OnOK or OnCancel never ends a child page.
  m_bModal = false;
  return Create(nGetTemplateId(), main);
}

INT_PTR CTlxPcSetUpChildBaseDlg::nDoModalWith(CTlxPcSetUpMainDlg* main) {
  m_pMainDlg = main;
  m_pDataMng = main != nullptr ? main->pGetDataMng() : nullptr;
  // The template and parent are set again here, since nGetTemplateId is virtual and may differ
  // from the constructor's template.
  m_nIDTemplate = nGetTemplateId();
  m_pParentWnd = main;
  m_bModal = true;
  const INT_PTR result = DoModal();
  // The page returns to child behaviour once DoModal returns.
  m_bModal = false;
  return result;
}

UINT CTlxPcSetUpChildBaseDlg::nGetTemplateId() const { return m_nTemplateId; }

void CTlxPcSetUpChildBaseDlg::vAddFocusControls(CTlxPcSetUpFocusList&) {}

LRESULT CTlxPcSetUpChildBaseDlg::nOnKeyNav(WPARAM message, LPARAM key) {
  if (message != WM_KEYDOWN) return 0;
  // passOn is true, so a page with nothing focusable forwards the request to its own fallback,
  // which is the parent.
  if (key == VK_BACK) m_focusList.bFocusLast(true);
  if (key == VK_TAB) m_focusList.bFocusFirst(true);
  return 0;
}

LRESULT CTlxPcSetUpChildBaseDlg::OnKeyNavMessage(WPARAM wParam, LPARAM lParam) { return nOnKeyNav(wParam, lParam); }

BOOL CTlxPcSetUpChildBaseDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CWnd* parent = GetParent();
  // The list is emptied first, so a page initialized again does not keep old handles.
  m_focusList.vRemoveAll();
  m_focusList.vSetOwner(parent);
  m_focusList.vSetFallback(parent);
  vAddFocusControls(m_focusList);
  m_focusList.vBuildIndex();
  // FALSE keeps the dialog from setting its default focus.
  return FALSE;
}

BOOL CTlxPcSetUpChildBaseDlg::PreTranslateMessage(MSG* msg) {
  // Keys the list takes never reach CDialog's own Tab and Enter handling.
  if (m_focusList.bPreTranslate(msg)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

void CTlxPcSetUpChildBaseDlg::OnOK() {
  if (m_bModal) CDialog::OnOK();
}

void CTlxPcSetUpChildBaseDlg::OnCancel() {
  if (m_bModal) CDialog::OnCancel();
}

int CTlxPcSetUpChildBaseDlg::nMessageBox(UINT id, UINT style) { return nTlxPcMessageBox(id, style, m_hWnd); }

void CTlxPcSetUpChildBaseDlg::vFillList(int id, const CStringArray& names, int index) {
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(id));
  if (list == nullptr) return;
  list->ResetContent();
  for (INT_PTR i = 0; i < names.GetSize(); ++i) list->AddString(names.GetAt(i));
  // An index out of range, such as 5 in a three-name list or -1, selects nothing.
  list->SetCurSel(index >= 0 && index < list->GetCount() ? index : -1);
}
