/*
 * Runs the dialog that edits one channel entry. nDoModalEdit keeps pointers to the entry and the
 * configuration, and OnInitDialog fills the two numbers and the station list from them. The spin
 * and station handlers then change the entry in place, and the channel spin also previews the new
 * number. OK hands the entry and the typed label to EditChannelOk, which decides whether the
 * dialog closes.
 */
#include "settings/edit_channel_dlg.h"

#include "settings/edit_channel_rules.h"
#include "settings/setup_main_dlg.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_data_manager.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpEditChannelDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpEditChannelDlg, CTlxPcSetUpChildBaseDlg)
  ON_CONTROL(LBN_SELCHANGE, CTlxPcSetUpEditChannelDlg::kStationListId, OnStationChanged)
  ON_NOTIFY(UDN_DELTAPOS, CTlxPcSetUpEditChannelDlg::kSecondSpinId, OnSpin)
  ON_NOTIFY(UDN_DELTAPOS, CTlxPcSetUpEditChannelDlg::kChannelSpinId, OnSpin)
END_MESSAGE_MAP()

namespace {

// The station list's focus position: the dialog opens there.
constexpr int kStationFocusPosition = 1;

}  // namespace

INT_PTR CTlxPcSetUpEditChannelDlg::nDoModalEdit(CTlxPcSetUpMainDlg* main, STLXPC_SET_ONE_CH_INFO* entry,
                                                STLXPC_SETUP_JP_CHANNEL_CONFIG* config) {
  // Null arguments return IDCANCEL without opening. Both objects must outlive the dialog, since it
  // edits them in place.
  if (entry == nullptr || config == nullptr) return IDCANCEL;
  m_pEntry = entry;
  m_pConfig = config;
  return nDoModalWith(main);
}

void CTlxPcSetUpEditChannelDlg::DoDataExchange(CDataExchange* dx) {
  CTlxPcSetUpChildBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, kLabelEditId, m_labelEdit);
}

void CTlxPcSetUpEditChannelDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  for (int id : {kLabelEditId, kStationListId, kSecondSpinId, kChannelSpinId, IDOK, IDCANCEL}) {
    list.vAddControl(this, id);
  }
}

BOOL CTlxPcSetUpEditChannelDlg::OnInitDialog() {
  CTlxPcSetUpChildBaseDlg::OnInitDialog();
  m_labelEdit.SetLimitTextSjis(kLabelBytes);
  const CString zero = ResourceText(kNoChannelTextId);
  m_second.vSetZeroText(zero);
  m_channel.vSetZeroText(zero);
  m_second.vSetStored(m_pEntry->nChNum2);
  m_channel.vSetStored(m_pEntry->nChNum);
  // Taken before any spin changes the entry, so OK can tell an entry that was empty when opened.
  m_bEmptyWhenOpened = m_pEntry->nChNum == 0;
  // Copied so vGetTVStationList can match the label to a station index.
  m_pConfig->strChLabel = m_pEntry->strLabel;
  if (m_pDataMng != nullptr) m_pDataMng->vGetTVStationList(m_pConfig);
  vShowNumbers();
  if (auto* stations = dynamic_cast<CListBox*>(GetDlgItem(kStationListId))) {
    stations->ResetContent();
    const CStringArray& names = m_pConfig->strStationNames;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) stations->AddString(names.GetAt(i));
    stations->SetCurSel(m_pConfig->nStationIndex);
  }
  // Over the settings window, where the entry was chosen.
  if (m_pMainDlg != nullptr) CenterWindow(m_pMainDlg);
  m_focusList.vSetOwner(this);
  m_focusList.vSetFallback(this);
  m_focusList.vSetFocusAt(kStationFocusPosition);
  // Without a user choice, the first selection and label text follow from the entry and the
  // matched station.
  vApplyStationState(false);
  // FALSE because the focus list has already set the focus.
  return FALSE;
}

void CTlxPcSetUpEditChannelDlg::vShowNumbers() {
  SetDlgItemText(kSecondNumberId, m_second.strGetText());
  SetDlgItemText(kChannelNumberId, m_channel.strGetText());
}

void CTlxPcSetUpEditChannelDlg::vApplyStationState(bool userChoice) {
  auto* stations = dynamic_cast<CListBox*>(GetDlgItem(kStationListId));
  if (stations == nullptr) return;
  std::optional<int> choice;
  // Only a user's change passes the list's selection; StationStateOf may ask the user through
  // nMessageBox.
  if (userChoice) choice = stations->GetCurSel();
  const StationLook look = StationStateOf(m_pEntry->nChNum, m_pConfig->nStationIndex, choice,
                                          [this](UINT id, UINT style) { return nMessageBox(id, style); });
  m_pConfig->nStationIndex = look.selection;
  stations->SetCurSel(look.selection);
  m_labelEdit.EnableWindow(look.editEnabled ? TRUE : FALSE);
  switch (look.text) {
    case StationLook::Text::kEmpty:
      m_labelEdit.SetWindowText(CString());
      break;
    case StationLook::Text::kEntryLabel:
      m_labelEdit.SetWindowText(m_pEntry->strLabel);
      break;
    case StationLook::Text::kStationName:
      m_labelEdit.SetWindowText(m_pConfig->strStationNames.GetAt(look.selection));
      break;
    case StationLook::Text::kKept:
      break;
  }
}

void CTlxPcSetUpEditChannelDlg::OnStationChanged() { vApplyStationState(true); }

void CTlxPcSetUpEditChannelDlg::OnSpin(NMHDR* header, LRESULT*) {
  const auto* change = reinterpret_cast<NMUPDOWN*>(header);
  // The arrows report the step of the spin's position, which runs the other
  // way: the up arrow raises the number.
  if (header->idFrom == static_cast<UINT_PTR>(kSecondSpinId)) {
    // A click on the up arrow reports iDelta -1, so vAdd(1) raises the number by one.
    m_second.vAdd(-change->iDelta);
    m_pEntry->nChNum2 = m_second.nGetStored();
  } else {
    m_channel.vAdd(-change->iDelta);
    m_pEntry->nChNum = m_channel.nGetStored();
    // Only the main channel number is previewed, and vChangeChannel posts it only while the player
    // is connected.
    m_pConfig->nChNumber = m_pEntry->nChNum;
    if (m_pDataMng != nullptr) m_pDataMng->vChangeChannel(m_pConfig);
  }
  vShowNumbers();
}

void CTlxPcSetUpEditChannelDlg::OnOK() {
  if (EditChannelOk(*m_pEntry, m_labelEdit.GetWindowTextString(), m_bEmptyWhenOpened,
                    [this](UINT id, UINT style) { return nMessageBox(id, style); })) {
    EndDialog(IDOK);
  }
}

LRESULT CTlxPcSetUpEditChannelDlg::nOnKeyNav(WPARAM message, LPARAM key) {
  // Returns 0 for every message.
  m_focusList.vKeepKeyNav(this, message, key);
  return 0;
}
