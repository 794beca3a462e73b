/*
 * Implements the two remote search result pages and the two power-test pages that follow them, one
 * class for each kind, with a const look record chosen by each constructor. A search page reads
 * its matches from m_found as flat (maker, model) pairs and shows either the list or the no-result
 * text. On Next it stores the selected remote in the settings. It also writes the found maker and
 * model into the wizard record's nRemoconChoice and clears the manual slots there. The power-test
 * page reads those found slots back through bFound to name the remote and to enable its test
 * button.
 */
#include "wizard/remote_search_pages.h"

#include "remote/tlx_pc_remocon_if.h"
#include "wizard/page_ids.h"
#include "wizard/page_parts.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_remote_rules.h"

namespace {

// The power test button: its text to the right, its right edge at x 399.
constexpr POINT kTestAt = {399, 362};

// The result list: eight rows of 338 x 32 at (410, 151).
constexpr int kListRows = 8;
constexpr int kListLeft = 410;
constexpr int kListTop = 151;
// Eight rows of 32 pixels each: 8 x 32 = 256, so changing kListRows means changing this height
// too.
constexpr int kListHeight = 256;

// The start-over button: its text over the image.
constexpr int kStartOverTextGap = 8;
// Client position of the start-over button on both search pages, passed to the shared button
// set-up with the last argument FALSE.
constexpr POINT kStartOverAt = {635, 413};

// Page 09 redraws the area of the list and its texts when the view changes.
constexpr RECT kPage09ResultArea = {400, 151, 737, 404};

// Page 09 has no foot text, because bInitPage skips the foot slot when nFootText is 0, and it has
// no skip choice; page 11 has both.
constexpr SWzdSearchPageLook kPage09 = {WZD_INPUT_1, 31061, 34032, 34033, 34034, 0,
                                        IDC_WZD_START_OVER_09, 34035, 34036, FALSE};
constexpr SWzdSearchPageLook kPage11 = {WZD_INPUT_2, 31062, 34044, 34045, 34046, 34047,
                                        IDC_WZD_START_OVER_11, 34042, 34048, TRUE};

// The input here must match the matching search page's input, because bFound reads the choice
// slots that that page's Next wrote for this input.
constexpr SWzdPowerPageLook kPage10 = {WZD_INPUT_1, 34038, 34039, IDC_WZD_TEST_10, 34040, 34041, kWzdPreviewVideoInput1};
constexpr SWzdPowerPageLook kPage12 = {WZD_INPUT_2, 34050, 34051, IDC_WZD_TEST_12, 34052, 34053, kWzdPreviewVideoInput2};

}  // namespace

// Both ids go to one handler. Each page creates only the button named by its own
// m_look.nStartOverId, so a click comes from that page's button.
BEGIN_MESSAGE_MAP(CTlxPcWzdSearchPageDlg, CTlxPcWzdPageRcnFindDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_START_OVER_09, OnStartOver)
  ON_CONTROL(BN_CLICKED, IDC_WZD_START_OVER_11, OnStartOver)
END_MESSAGE_MAP()

CTlxPcWzdSearchPageDlg::CTlxPcWzdSearchPageDlg(const SWzdPageRow& row, const SWzdSearchPageLook& look)
    : CTlxPcWzdPageRcnFindDlg(row), m_look(look) {}

// The found and nothing texts are made without WS_VISIBLE, and vRefreshView decides which of them
// shows. The list starts hidden and empty, so no rows appear before the first refresh.
BOOL CTlxPcWzdSearchPageDlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_LEFT_IMAGE, m_look.nImage);
  vSetText(IDC_WZD_SLOT_TEXT, m_look.nText, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_FOUND_TEXT, m_look.nFoundFormat, 0, 0, 0);
  vSetText(IDC_WZD_SLOT_NOTHING_TEXT, m_look.nNothingText, 0, 0, 0);
  if (m_look.nFootText != 0) vSetText(IDC_WZD_SLOT_FOOT_TEXT, m_look.nFootText, WS_VISIBLE, 0, 0);
  // Both search pages use the same start-over images; only the id, text and tool tip come from the
  // look.
  const SWzdPageButton startOver{m_look.nStartOverId, 31035, 31037, 31034, 31036, 36041, m_look.nStartOverText,
                                 CTlxPcCmnImgBtn::POS_OVER, kStartOverTextGap, m_look.nStartOverToolTip,
                                 kStartOverAt.x, kStartOverAt.y, FALSE};
  TlxPcWzdSetUpPageButton(*this, m_btnImage, startOver);
  // The list is hidden and emptied only when it was created; otherwise every later use is guarded
  // by GetSafeHwnd.
  if (TlxPcWzdSetUpChoiceList(*this, m_lstResult, IDC_WZD_RESULT_LIST, kListRows, kListLeft, kListTop,
                              kListHeight)) {
    m_lstResult.ShowWindow(SW_HIDE);
    m_lstResult.ResetContent();
  }
  vRefreshView();
  return TRUE;
}

// Input 2 selects page 11's flag and any other input selects page 09's flag. The result is null
// while the page has no frame.
int* CTlxPcWzdSearchPageDlg::pSearchPrepared() {
  if (m_pFrame == nullptr) return nullptr;
  STLXPC_WIZARD_INFO* info = m_pFrame->pGetWizardInfo();
  return m_look.nInput == WZD_INPUT_2 ? &info->nPage11SearchPrepared : &info->nPage09SearchPrepared;
}

// No preview movie plays on the search pages. The skip button's last flag is true only until the
// page's first visit has ended.
void CTlxPcWzdSearchPageDlg::vSetActive() {
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  if (m_look.bSecond && m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_SECOND, TRUE, TRUE, !m_bVisited);
  // The flag lives in the wizard record, not in the page, so it survives leaving and reopening the
  // page within one run. It is set after the reset, so later activations keep the earlier results
  // and selection.
  if (int* prepared = pSearchPrepared(); prepared != nullptr && *prepared == 0) {
    vResetFind();
    vRefreshView();
    *prepared = 1;
  }
  if (m_lstResult.GetSafeHwnd() != nullptr) m_lstResult.SetFocus();
  m_bVisited = TRUE;
}

// Unlike the first activation, a start-over leaves the prepared flag alone.
void CTlxPcWzdSearchPageDlg::OnStartOver() {
  vResetFind();
  vRefreshView();
}

// The base call refills m_found, and the refresh must follow so that the count text and the
// visibility match the new results.
void CTlxPcWzdSearchPageDlg::vUpdateResultList() {
  CTlxPcWzdPageRcnFindDlg::vUpdateResultList();
  vRefreshView();
}

// m_found holds two ints per result, so six entries give three results; an odd last entry is
// dropped by the integer division.
void CTlxPcWzdSearchPageDlg::vRefreshView() {
  const int results = static_cast<int>(m_found.size() / 2);
  const bool found = results > 0;
  if (m_lstResult.GetSafeHwnd() != nullptr) {
    m_lstResult.ShowWindow(found ? SW_SHOW : SW_HIDE);
    if (found) {
      m_lstResult.Invalidate();
      m_lstResult.SetFocus();
    }
  }
  if (m_btnImage.GetSafeHwnd() != nullptr) m_btnImage.EnableWindow(found ? TRUE : FALSE);
  if (const auto nothing = m_slots.find(IDC_WZD_SLOT_NOTHING_TEXT); nothing != m_slots.end()) {
    nothing->second->ShowWindow(found ? SW_HIDE : SW_SHOW);
  }
  // The format holds one %d, so three results fill in 3. With no results the old text is only
  // hidden, not cleared.
  if (const auto count = m_slots.find(IDC_WZD_SLOT_FOUND_TEXT); count != m_slots.end()) {
    if (found) {
      CString format;
      format.LoadString(m_look.nFoundFormat);
      CString text;
      text.Format(format.GetString(), results);
      count->second->SetWindowText(text);
    }
    count->second->ShowWindow(found ? SW_SHOW : SW_HIDE);
  }
  // Only the input-1 page invalidates this fixed area of its client.
  if (m_look.nInput == WZD_INPUT_1) InvalidateRect(&kPage09ResultArea);
}

// The remote is stored only for Next on a visible page, so Back, and calls while the page is
// hidden, leave the settings untouched.
int CTlxPcWzdSearchPageDlg::nGetNextPage(UINT buttonId) {
  if (buttonId == IDC_WZD_NEXT && IsWindowVisible() && m_pFrame != nullptr) {
    int maker = 0;
    int model = 0;
    int allIndex = -1;
    const int selected = TlxPcWzdListSelection(m_lstResult);
    // This guards the pair read. Selection 2 needs entries 4 and 5, so the size must be above 5. A
    // missing or invalid selection leaves maker 0, model 0 and allIndex -1.
    if (selected >= 0 && static_cast<size_t>(selected) * 2 + 1 < m_found.size()) {
      maker = m_found[static_cast<size_t>(selected) * 2];
      model = m_found[static_cast<size_t>(selected) * 2 + 1];
      if (const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance()) {
        allIndex = remocon->nGetAllIndexFromId(maker, model);
      }
    }
    // The remote is stored even when nothing is selected, so -1 then becomes this input's remote
    // in the settings.
    TlxPcWzdStoreRemocon(m_look.nInput, allIndex);
    const SWzdChoiceSlots choice = TlxPcWzdChoiceSlots(m_look.nInput);
    int* choices = m_pFrame->pGetWizardInfo()->nRemoconChoice;
    // The found slots get the pick, with maker 0 when nothing was picked, and the manual slots are
    // set to WZD_CHOICE_NONE.
    choices[choice.eFoundMaker] = maker;
    choices[choice.eFoundModel] = model;
    choices[choice.eManualModel] = WZD_CHOICE_NONE;
    choices[choice.eManualMaker] = WZD_CHOICE_NONE;
  }
  return CTlxPcWzdPageRcnFindDlg::nGetNextPage(buttonId);
}

// Page 09 differs from page 11 only in the look record it passes.
CTlxPcWzdPage09Dlg::CTlxPcWzdPage09Dlg(const SWzdPageRow& row) : CTlxPcWzdSearchPageDlg(row, kPage09) {}

CTlxPcWzdPage11Dlg::CTlxPcWzdPage11Dlg(const SWzdPageRow& row) : CTlxPcWzdSearchPageDlg(row, kPage11) {}

// --- Pages 10 and 12 ---

BEGIN_MESSAGE_MAP(CTlxPcWzdPowerTestPageDlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_TEST_10, OnTest)
  ON_CONTROL(BN_CLICKED, IDC_WZD_TEST_12, OnTest)
END_MESSAGE_MAP()

CTlxPcWzdPowerTestPageDlg::CTlxPcWzdPowerTestPageDlg(const SWzdPageRow& row, const SWzdPowerPageLook& look)
    : CTlxPcWzdPageCmnDlg(row), m_look(look) {}

// m_bTested is reset on every init, so a page that is made again shows Next in its waiting state
// again until a new test runs.
BOOL CTlxPcWzdPowerTestPageDlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, m_look.nText, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_TEXT, m_look.nFoundText, WS_VISIBLE, 0, 0);
  vSetChannelLabel(m_look.nChannel);
  TlxPcWzdSetUpPowerTestButton(*this, m_btnTest, m_look.nTestId, m_look.nTestText, m_look.nTestToolTip, kTestAt);
  m_bTested = FALSE;
  return TRUE;
}

// Without a frame the outputs stay untouched and the result is FALSE. Otherwise both outputs are
// written even when the result is FALSE.
BOOL CTlxPcWzdPowerTestPageDlg::bFound(int* maker, int* model) const {
  if (m_pFrame == nullptr) return FALSE;
  const SWzdChoiceSlots choice = TlxPcWzdChoiceSlots(m_look.nInput);
  const int* choices = m_pFrame->pGetWizardInfo()->nRemoconChoice;
  *maker = choices[choice.eFoundMaker];
  *model = choices[choice.eFoundModel];
  // Maker 0 is what the search page stores when it found nothing.
  return *maker > 0 && *model != WZD_CHOICE_NONE;
}

// The left text is the found string plus, when a remote was found, two line breaks and the maker
// and model names. The names stay empty when the remote singleton is missing or a lookup fails.
void CTlxPcWzdPowerTestPageDlg::vSetActive() {
  vShowMovie(TRUE, TRUE, m_look.nChannel);
  CTlxPcWzdPageCmnDlg::vSetActive();
  int maker = 0;
  int model = 0;
  const BOOL found = bFound(&maker, &model);
  CString text;
  text.LoadString(m_look.nFoundText);
  if (found) {
    CString makerName;
    CString modelName;
    if (const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance()) {
      remocon->bGetMakeNameFromId(maker, makerName);
      remocon->bGetModelNameFromId(maker, model, modelName, nullptr);
    }
    text += u"\n\n" + makerName + u" " + modelName;
  }
  if (const auto slot = m_slots.find(IDC_WZD_SLOT_LEFT_TEXT); slot != m_slots.end()) slot->second->SetWindowText(text);
  if (m_btnTest.GetSafeHwnd() != nullptr) {
    m_btnTest.EnableWindow(found);
    // The button blinks only on the first visit and only when a remote was found.
    m_btnTest.vBlinkButton(found && !m_bVisited);
  }
  // Until a test runs, each activation with a remote found passes Next to the frame with the flags
  // TRUE, FALSE, FALSE. The test itself passes all three flags as TRUE.
  if (found && !m_bTested && m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, FALSE, FALSE);
  m_bVisited = TRUE;
}

// m_bTested is set before the lookup, so a click counts as a test even when nothing was found.
void CTlxPcWzdPowerTestPageDlg::OnTest() {
  m_bTested = TRUE;
  int maker = 0;
  int model = 0;
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  // -1 when nothing was found or the database is missing; the power test then still warns, stops
  // the blink and shows Next.
  const int allIndex = bFound(&maker, &model) && remocon != nullptr ? remocon->nGetAllIndexFromId(maker, model) : -1;
  TlxPcWzdRunPowerTest(*this, m_btnTest, allIndex);
}

CTlxPcWzdPage10Dlg::CTlxPcWzdPage10Dlg(const SWzdPageRow& row) : CTlxPcWzdPowerTestPageDlg(row, kPage10) {}

// Page 12 previews input 2's channel, where page 10 previews input 1's.
CTlxPcWzdPage12Dlg::CTlxPcWzdPage12Dlg(const SWzdPageRow& row) : CTlxPcWzdPowerTestPageDlg(row, kPage12) {}
