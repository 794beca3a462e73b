/*
 * Runs page 06, where two linked lists choose the TV area. On the first activation of a run,
 * vSetActive loads the set-up parameters and keeps pointers to the edited parameters and channel
 * configuration held by the settings manager. It copies the saved local label into the
 * configuration and fills both lists from the names and indices the configuration then holds. A
 * prefecture change refills the local list. Next writes both selections back and saves only when
 * the resulting local label differs from the saved one.
 */
#include "wizard/tv_area_page.h"

#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/page_ids.h"
#include "wizard/page_parts.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"

namespace {

// Both lists: seven rows of 338 x 32 at y 182.
constexpr int kListRows = 7;
// Seven rows of 32 pixels each: 7 x 32 = 224.
constexpr int kListHeight = 224;
constexpr int kListTop = 182;
constexpr int kPrefectureLeft = 52;
constexpr int kLocalLeft = 410;

CTlxPcSetUpDataManager* DataManager() {
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  return wizard != nullptr ? wizard->pGetDataMng() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcWzdPage06Dlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(LBN_SELCHANGE, IDC_WZD_PREFECTURES, OnPrefectureChanged)
END_MESSAGE_MAP()

CTlxPcWzdPage06Dlg::CTlxPcWzdPage06Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage06Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetText(IDC_WZD_SLOT_TEXT, IDS_WZD_TV_AREA, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_LIST_LABEL, IDS_WZD_PREFECTURE, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_RIGHT_LIST_LABEL, IDS_WZD_LOCAL_AREA, WS_VISIBLE, 0, 0);
  // Each list is paired with its control id and left edge, so one loop builds both lists with the
  // same rows, top and height.
  const std::pair<CTlxPcCmnImgListBox*, std::pair<UINT, int>> lists[2] = {
      {&m_lstPrefecture, {IDC_WZD_PREFECTURES, kPrefectureLeft}}, {&m_lstLocal, {IDC_WZD_LOCAL_AREAS, kLocalLeft}}};
  for (const auto& [list, place] : lists) {
    TlxPcWzdSetUpChoiceList(*this, *list, place.first, kListRows, place.second, kListTop, kListHeight);
  }
  return TRUE;
}

void CTlxPcWzdPage06Dlg::vSetActive() {
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  STLXPC_WIZARD_INFO* info = m_pFrame != nullptr ? m_pFrame->pGetWizardInfo() : nullptr;
  CTlxPcSetUpDataManager* settings = DataManager();
  // When either pointer comes back null the flag stays 0, so the next activation tries again; the
  // handlers return early while m_pConfig is null.
  if (info != nullptr && settings != nullptr && info->nPage06Prepared == 0) {
    settings->vLoadSetUpParams();
    m_pParams = settings->pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    m_pConfig = settings->pGetChannelConfig(TLXPC_SETUP_KIND_EDITED);
    if (m_pParams != nullptr && m_pConfig != nullptr) {
      // The label is copied before the search call, and both lists are filled from the names and
      // indices the configuration holds after that call.
      m_pConfig->strLocalLabel = m_pParams->stChannel.strLocalLabel;
      settings->vSearchPrefectureAndLocalIndex(m_pConfig);
      vFill(m_lstPrefecture, m_pConfig->strPrefectureNames, m_pConfig->nPrefectureIndex);
      vFill(m_lstLocal, m_pConfig->strLocalNames, m_pConfig->nLocalIndex);
      info->nPage06Prepared = 1;
    }
  }
  for (CTlxPcCmnImgListBox* list : {&m_lstPrefecture, &m_lstLocal}) {
    // On every activation each list with a selection scrolls so that its selection is the top row.
    if (list->GetSafeHwnd() != nullptr && list->GetCurSel() >= 0) list->SetTopIndex(list->GetCurSel());
  }
  if (m_lstPrefecture.GetSafeHwnd() != nullptr) m_lstPrefecture.SetFocus();
  m_bVisited = TRUE;
}

void CTlxPcWzdPage06Dlg::vFill(CTlxPcCmnImgListBox& list, const CStringArray& names, int index) {
  if (list.GetSafeHwnd() == nullptr) return;
  while (list.GetCount() > 0) list.DeleteListItem(list.GetCount() - 1);
  for (const CString& name : names.items()) {
    CExtItem item(name, 0, 0);
    list.SetListItem(list.AddListItem(), &item);
  }
  // An index outside the list, such as 9 in a list of 5, or -1, selects nothing.
  list.SetCurSel(index >= 0 && index < list.GetCount() ? index : -1);
}

int CTlxPcWzdPage06Dlg::nChosen(CTlxPcCmnImgListBox& list) {
  if (list.GetSafeHwnd() == nullptr || list.GetCount() == 0) return 0;
  const int selection = list.GetCurSel();
  // With no selection this returns 0, the first entry, never -1.
  return selection < 0 ? 0 : selection;
}

void CTlxPcWzdPage06Dlg::OnPrefectureChanged() {
  CTlxPcSetUpDataManager* settings = DataManager();
  if (m_pConfig == nullptr || settings == nullptr) return;
  const int prefecture = nChosen(m_lstPrefecture);
  // Choosing the same prefecture again keeps the local list and its selection.
  if (prefecture == m_pConfig->nPrefectureIndex) return;
  m_pConfig->nPrefectureIndex = prefecture;
  // The local index goes back to 0, so the refilled list selects its first entry.
  m_pConfig->nLocalIndex = 0;
  settings->vSearchLocalList(m_pConfig);
  vFill(m_lstLocal, m_pConfig->strLocalNames, m_pConfig->nLocalIndex);
}

int CTlxPcWzdPage06Dlg::nGetNextPage(UINT buttonId) {
  // The choice is saved only for Next on a visible page; Back leaves the settings alone.
  if (buttonId == IDC_WZD_NEXT && IsWindowVisible()) vSaveChoice();
  return CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}

void CTlxPcWzdPage06Dlg::vSaveChoice() {
  CTlxPcSetUpDataManager* settings = DataManager();
  if (m_pParams == nullptr || m_pConfig == nullptr || settings == nullptr) return;
  m_pConfig->nPrefectureIndex = nChosen(m_lstPrefecture);
  m_pConfig->nLocalIndex = nChosen(m_lstLocal);
  // vSearchLocalList runs before the label lookup here, in the same order as in
  // OnPrefectureChanged.
  settings->vSearchLocalList(m_pConfig);
  const CString label = settings->strSearchLocalLabel(m_pConfig->nLocalIndex);
  // An unchanged label returns without saving and without setting nChAreaChanged, so pressing Next
  // again with the same area saves nothing.
  if (label == m_pParams->stChannel.strLocalLabel) return;
  m_pParams->stChannel.strLocalLabel = label;
  settings->vSetLocalTVStationList(&m_pParams->stChannel);
  settings->bSaveSetUpParams();
  // The flag is set only after a save, for a label that really changed.
  if (m_pFrame != nullptr) m_pFrame->pGetWizardInfo()->nChAreaChanged = 1;
}
