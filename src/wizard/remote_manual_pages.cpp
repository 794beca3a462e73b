/*
 * Implements the manual remote pages. The maker pages 51 and 53 share one class, the model pages
 * 52 and 54 share another, and a constant look record per page sets their texts, input and
 * channel. Each visit refills the list from the remote-control singleton, preselects the record's
 * manual choice or else the input's current remote, and keeps id vectors parallel to the rows. On
 * leaving the page, nGetNextPage turns the selected row into ids in the wizard record's
 * nRemoconChoice slots. The model page's Next also stores the remote and clears both manual slots.
 * The power test sets m_bTested; until then, each refill that finds models shows Next disabled.
 */
#include "wizard/remote_manual_pages.h"

#include "remote/tlx_pc_remocon_if.h"
#include "wizard/page_ids.h"
#include "wizard/page_parts.h"
#include "wizard/remote_page_parts.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_remote_rules.h"

namespace {

// Both lists: seven rows of 338 x 32 at (52, 182).
constexpr int kListRows = 7;
constexpr int kListLeft = 52;
constexpr int kListTop = 182;
// Seven rows of 32 give 7 × 32 = 224.
constexpr int kListHeight = 224;

// The test button: its text to the right, its right edge at x 389.
constexpr POINT kTestAt = {389, 406};

// The database's remotes of presets, as the model lists ask for them.
constexpr int kPresetKind = 1;

// Page 51 has no foot text (0) and no second choice; page 53 has both.
constexpr SWzdMakerPageLook kPage51 = {WZD_INPUT_1, 34087, 34088, 0, kWzdPreviewVideoInput1, FALSE};
constexpr SWzdMakerPageLook kPage53 = {WZD_INPUT_2, 34095, 34096, 34097, kWzdPreviewVideoInput2, TRUE};
// Each model page names its own test button id, and the message map routes both ids to OnTest.
constexpr SWzdModelPageLook kPage52 = {WZD_INPUT_1, 34090, 34091, IDC_WZD_TEST_52, 34092, 34093, kWzdPreviewVideoInput1};
constexpr SWzdModelPageLook kPage54 = {WZD_INPUT_2, 34099, 34100, IDC_WZD_TEST_54, 34101, 34102, kWzdPreviewVideoInput2};

// The selected row at the top of the list, and the focus to it.
void ShowSelection(CTlxPcCmnImgListBox& list) {
  // With no selection (-1) the scroll position stays as it is, but the focus still moves to the
  // list.
  if (list.GetCurSel() >= 0) list.SetTopIndex(list.GetCurSel());
  list.SetFocus();
}

// The list is emptied by deleting its last row until none is left.
void EmptyList(CTlxPcCmnImgListBox& list) {
  while (list.GetCount() > 0) list.DeleteListItem(list.GetCount() - 1);
}

void AddRow(CTlxPcCmnImgListBox& list, const CString& text) {
  CExtItem item(text, 0, 0);
  list.SetListItem(list.AddListItem(), &item);
}

}  // namespace

// --- Pages 51 and 53 ---

CTlxPcWzdMakerPageDlg::CTlxPcWzdMakerPageDlg(const SWzdPageRow& row, const SWzdMakerPageLook& look)
    : CTlxPcWzdPageCmnDlg(row), m_look(look) {}

BOOL CTlxPcWzdMakerPageDlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, m_look.nText, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LIST_LABEL, m_look.nListLabel, WS_VISIBLE, 0, 0);
  if (m_look.nFootText != 0) vSetText(IDC_WZD_SLOT_FOOT_TEXT, m_look.nFootText, WS_VISIBLE, 0, 0);
  vSetChannelLabel(m_look.nChannel);
  TlxPcWzdSetUpChoiceList(*this, m_lstMaker, IDC_WZD_MAKER_LIST, kListRows, kListLeft, kListTop, kListHeight);
  return TRUE;
}

void CTlxPcWzdMakerPageDlg::vSetActive() {
  vShowMovie(TRUE, TRUE, m_look.nChannel);
  CTlxPcWzdPageCmnDlg::vSetActive();
  // The last argument is TRUE only on the first visit, because m_bVisited is set after this call.
  if (m_look.bSecond && m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_SECOND, TRUE, TRUE, !m_bVisited);
  vFillMakers();
  m_bVisited = TRUE;
}

void CTlxPcWzdMakerPageDlg::vFillMakers() {
  // The ids are cleared before any early return, so a page without a list or without makers leaves
  // nGetNextPage no stale ids.
  m_makers.clear();
  if (m_lstMaker.GetSafeHwnd() == nullptr) return;
  EmptyList(m_lstMaker);
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  const RcnMakerList* makers = remocon != nullptr ? remocon->pGetMakerList() : nullptr;
  if (makers == nullptr || makers->empty() || m_pFrame == nullptr) {
    m_lstMaker.SetCurSel(-1);
    return;
  }
  const SWzdChoiceSlots choice = TlxPcWzdChoiceSlots(m_look.nInput);
  const int manual = m_pFrame->pGetWizardInfo()->nRemoconChoice[choice.eManualMaker];
  // A manual maker from the record wins. Only when that maker is WZD_CHOICE_NONE is the current
  // remote's maker passed as the fallback.
  const int preselect = TlxPcWzdMakerToPreselect(
      manual, manual != WZD_CHOICE_NONE ? WZD_CHOICE_NONE : TlxPcWzdCurrentRemote(m_look.nInput).nMaker);
  for (const STLXPC_RCN_ONE_MAKER_INFO* maker : *makers) {
    m_makers.push_back(maker->makerId);
    AddRow(m_lstMaker, CString(maker->name.c_str()));
  }
  // m_makers is filled in the same loop as the rows, so the position of the preselected id is its
  // row.
  m_lstMaker.SetCurSel(TlxPcWzdPositionOf(m_makers, preselect));
  ShowSelection(m_lstMaker);
}

int CTlxPcWzdMakerPageDlg::nGetNextPage(UINT buttonId) {
  const int selected = TlxPcWzdListSelection(m_lstMaker);
  m_input.nSelection = selected;
  // m_input.nSelection always gets the row. The record changes only for Next or Back, only while
  // the page is shown, and only for a row within m_makers.
  if ((buttonId == IDC_WZD_NEXT || buttonId == IDC_WZD_BACK) && IsWindowVisible() && m_pFrame != nullptr &&
      selected >= 0 && selected < static_cast<int>(m_makers.size())) {
    m_pFrame->pGetWizardInfo()->nRemoconChoice[TlxPcWzdChoiceSlots(m_look.nInput).eManualMaker] = m_makers[selected];
  }
  return CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}

CTlxPcWzdPage51Dlg::CTlxPcWzdPage51Dlg(const SWzdPageRow& row) : CTlxPcWzdMakerPageDlg(row, kPage51) {}

CTlxPcWzdPage53Dlg::CTlxPcWzdPage53Dlg(const SWzdPageRow& row) : CTlxPcWzdMakerPageDlg(row, kPage53) {}

// --- Pages 52 and 54 ---

BEGIN_MESSAGE_MAP(CTlxPcWzdModelPageDlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_TEST_52, OnTest)
  ON_CONTROL(BN_CLICKED, IDC_WZD_TEST_54, OnTest)
END_MESSAGE_MAP()

CTlxPcWzdModelPageDlg::CTlxPcWzdModelPageDlg(const SWzdPageRow& row, const SWzdModelPageLook& look)
    : CTlxPcWzdPageCmnDlg(row), m_look(look) {}

BOOL CTlxPcWzdModelPageDlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, m_look.nText, WS_VISIBLE, 0, 0);
  // The label with the maker's name, which may be long: one line ending in
  // "…" where it does not fit.
  vSetText(IDC_WZD_SLOT_LIST_LABEL, m_look.nListLabel, WS_VISIBLE | SS_ENDELLIPSIS, 0, 0);
  vSetChannelLabel(m_look.nChannel);
  TlxPcWzdSetUpChoiceList(*this, m_lstModel, IDC_WZD_MODEL_LIST, kListRows, kListLeft, kListTop, kListHeight);
  TlxPcWzdSetUpPowerTestButton(*this, m_btnTest, m_look.nTestId, m_look.nTestText, m_look.nTestToolTip, kTestAt);
  m_bTested = FALSE;
  return TRUE;
}

void CTlxPcWzdModelPageDlg::vSetActive() {
  vShowMovie(TRUE, TRUE, m_look.nChannel);
  CTlxPcWzdPageCmnDlg::vSetActive();
  vFillModels();
  m_bVisited = TRUE;
}

void CTlxPcWzdModelPageDlg::vFillModels() {
  // Both vectors are cleared first, so an early return leaves no stale rows for nSelected or
  // nGetNextPage.
  m_allIndices.clear();
  m_models.clear();
  if (m_lstModel.GetSafeHwnd() == nullptr || m_pFrame == nullptr) return;
  EmptyList(m_lstModel);
  const STLXPC_WIZARD_INFO& info = *m_pFrame->pGetWizardInfo();
  const SWzdChoiceSlots choice = TlxPcWzdChoiceSlots(m_look.nInput);
  const SWzdCurrentRemote current = TlxPcWzdCurrentRemote(m_look.nInput);
  // Combines the record's manual maker and model with the input's current remote. The resulting
  // pick.nMaker is the maker whose models are requested.
  const SWzdModelPick pick = TlxPcWzdModelToPreselect(
      info.nRemoconChoice[choice.eManualMaker], info.nRemoconChoice[choice.eManualModel], current.nMaker, current.nModel);
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  const RcnMakerModelList* models =
      remocon != nullptr ? remocon->pGetMakerModelList(m_look.nInput, kPresetKind, pick.nMaker, 0) : nullptr;
  CString label;
  // The label is loaded in advance so that the maker's name can be appended when models are found.
  label.LoadString(m_look.nListLabel);
  // Without models the label goes back to the plain text, and the test button is disabled because
  // there is nothing to test.
  if (models == nullptr || models->empty()) {
    m_lstModel.SetCurSel(-1);
    vSetText(IDC_WZD_SLOT_LIST_LABEL, m_look.nListLabel, WS_VISIBLE | SS_ENDELLIPSIS, 0, 0);
    if (m_btnTest.GetSafeHwnd() != nullptr) m_btnTest.EnableWindow(FALSE);
    return;
  }
  for (const STLXPC_RCN_ONE_MAKER_MODEL_INFO* model : *models) {
    int maker = 0;
    int number = WZD_CHOICE_NONE;
    // number starts as WZD_CHOICE_NONE. The model id stored here is what Back keeps and what the
    // next preselection matches.
    remocon->bGetMakeModelIdFromAllIndex(model->allIndex, &maker, &number);
    // These pushes keep m_allIndices, m_models and the list rows aligned by index.
    m_allIndices.push_back(model->allIndex);
    m_models.push_back(number);
    AddRow(m_lstModel, CString(model->name.c_str()));
  }
  m_lstModel.SetCurSel(TlxPcWzdPositionOf(m_models, pick.nModel));
  ShowSelection(m_lstModel);
  CString makerName;
  // For a maker id above 0 with a non-empty name, the label becomes the loaded text followed by a
  // space and the name in parentheses.
  if (pick.nMaker > 0 && remocon->bGetMakeNameFromId(pick.nMaker, makerName) && !makerName.IsEmpty()) {
    label += u" (" + makerName + u")";
  }
  // The label is set directly on the slot's window; if the slot is missing, the label keeps the
  // text bInitPage gave it.
  if (const auto slot = m_slots.find(IDC_WZD_SLOT_LIST_LABEL); slot != m_slots.end()) slot->second->SetWindowText(label);
  if (m_btnTest.GetSafeHwnd() != nullptr) {
    m_btnTest.EnableWindow(TRUE);
    // The test button blinks only on the first visit, because vSetActive sets m_bVisited after
    // vFillModels.
    m_btnTest.vBlinkButton(!m_bVisited);
  }
  // m_bTested is reset only in bInitPage, so after one test Next is not disabled again on later
  // visits.
  if (!m_bTested) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, FALSE, FALSE);
}

int CTlxPcWzdModelPageDlg::nSelected() {
  const int selected = TlxPcWzdListSelection(m_lstModel);
  // A row beyond m_allIndices gives -1, so callers index the vectors only from 0 to size - 1.
  return selected < static_cast<int>(m_allIndices.size()) ? selected : -1;
}

void CTlxPcWzdModelPageDlg::OnTest() {
  const int selected = nSelected();
  m_bTested = TRUE;
  // With no selection, -1 is passed as the all-index.
  TlxPcWzdRunPowerTest(*this, m_btnTest, selected >= 0 ? m_allIndices[selected] : -1);
}

int CTlxPcWzdModelPageDlg::nGetNextPage(UINT buttonId) {
  if (IsWindowVisible() && m_pFrame != nullptr) {
    const SWzdChoiceSlots choice = TlxPcWzdChoiceSlots(m_look.nInput);
    int* choices = m_pFrame->pGetWizardInfo()->nRemoconChoice;
    const int selected = nSelected();
    if (buttonId == IDC_WZD_NEXT) {
      // With no selection, -1 is stored. Clearing both manual slots makes the next visit preselect
      // from the current remote.
      TlxPcWzdStoreRemocon(m_look.nInput, selected >= 0 ? m_allIndices[selected] : -1);
      choices[choice.eManualModel] = WZD_CHOICE_NONE;
      choices[choice.eManualMaker] = WZD_CHOICE_NONE;
    } else if (buttonId == IDC_WZD_BACK) {
      // The model id, which the list preselects by on the next visit.
      choices[choice.eManualModel] = selected >= 0 ? m_models[selected] : WZD_CHOICE_NONE;
    }
  }
  return CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}

CTlxPcWzdPage52Dlg::CTlxPcWzdPage52Dlg(const SWzdPageRow& row) : CTlxPcWzdModelPageDlg(row, kPage52) {}

CTlxPcWzdPage54Dlg::CTlxPcWzdPage54Dlg(const SWzdPageRow& row) : CTlxPcWzdModelPageDlg(row, kPage54) {}
