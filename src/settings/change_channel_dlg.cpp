/*
 * A page that lists the channel plan's entries in a four-column list and lets the user pick one.
 * vShowList keeps the plan and configuration pointers and writes every row through ChannelRowOf.
 * It then chooses the configuration's current entry through bChoose. Clicks and the Up and Down
 * keys choose entries through SelectChannelEntry, which updates the configuration and previews an
 * enabled entry. Space, a double click and the Edit button ask the main dialog for the edit topic.
 * After an edit, vRefreshCurrentRow rewrites only the current entry's row.
 */
#include "settings/change_channel_dlg.h"

#include "mfc/keys.h"
#include "settings/channel_rows.h"
#include "settings/channel_select.h"
#include "settings/setup_main_dlg.h"
#include "settings/setup_resource_ids.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpChangeChannelDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpChangeChannelDlg, CTlxPcSetUpChildBaseDlg)
  ON_NOTIFY(NM_CLICK, CTlxPcSetUpChangeChannelDlg::kListId, OnListClick)
  ON_NOTIFY(NM_DBLCLK, CTlxPcSetUpChangeChannelDlg::kListId, OnListDoubleClick)
  ON_NOTIFY(LVN_KEYDOWN, CTlxPcSetUpChangeChannelDlg::kListId, OnListKeyDown)
  ON_CONTROL(BN_CLICKED, CTlxPcSetUpChangeChannelDlg::kEditId, OnEditClicked)
END_MESSAGE_MAP()

namespace {

// The columns: in use, channel, number shown, station.
struct Column {
  int format;
  int width;
};
constexpr Column kColumns[] = {{LVCFMT_LEFT, 90}, {LVCFMT_CENTER, 90}, {LVCFMT_CENTER, 90}, {LVCFMT_LEFT, 120}};

}  // namespace

void CTlxPcSetUpChangeChannelDlg::DoDataExchange(CDataExchange* dx) {
  CTlxPcSetUpChildBaseDlg::DoDataExchange(dx);
  // Binds m_list to the list control, which the calls in OnInitDialog and later rely on.
  DDX_Control(dx, kListId, m_list);
}

BOOL CTlxPcSetUpChangeChannelDlg::OnInitDialog() {
  CTlxPcSetUpChildBaseDlg::OnInitDialog();
  // The template gives the list single selection and its column titles.
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
  // Four columns, matching kColumns and ChannelRow's columns. The titles are consecutive string
  // ids from kChannelColumnTitleId.
  for (int column = 0; column < 4; ++column) {
    const CString title = ResourceText(kChannelColumnTitleId + static_cast<UINT>(column));
    m_list.InsertColumn(column, title, kColumns[column].format, kColumns[column].width);
  }
  // FALSE keeps the framework from putting the focus on the first control.
  return FALSE;
}

void CTlxPcSetUpChangeChannelDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  // Focus order: the list first, then Edit.
  list.vAddControl(this, kListId);
  list.vAddControl(this, kEditId);
}

void CTlxPcSetUpChangeChannelDlg::vEnableEdit(BOOL enable) {
  if (CWnd* edit = GetDlgItem(kEditId)) edit->EnableWindow(enable);
}

void CTlxPcSetUpChangeChannelDlg::vShowList(STLXPC_SETUP_AUTO_CHANNEL* plan, STLXPC_SETUP_JP_CHANNEL_CONFIG* config) {
  m_pPlan = plan;
  m_pConfig = config;
  // Edit is disabled before the pointer check, so a page shown without a plan offers no edit.
  vEnableEdit(FALSE);
  // Clearing first means vWriteRow inserts every row afresh.
  m_list.DeleteAllItems();
  if (plan == nullptr || config == nullptr) return;
  for (int index = 0; index < TLXPC_SETUP_CH_MAX; ++index) vWriteRow(index);
  // -1 chooses the configuration's current entry, which also previews it when enabled.
  bChoose(-1);
}

void CTlxPcSetUpChangeChannelDlg::vWriteRow(int index) {
  const ChannelRowStrings strings{ResourceText(kInUseTextId), ResourceText(kNoChannelTextId),
                                  ResourceText(kUnusedTextId)};
  const ChannelRow row = ChannelRowOf(m_pPlan->stChannel[index], strings);
  // The same function serves the first fill, where the row is inserted, and a refresh, where its
  // texts are replaced.
  if (index >= m_list.GetItemCount()) {
    m_list.InsertItem(index, row.columns[0]);
  } else {
    m_list.SetItemText(index, 0, row.columns[0]);
  }
  for (int column = 1; column < 4; ++column) m_list.SetItemText(index, column, row.columns[column]);
  m_list.SetCheck(index, row.checked ? TRUE : FALSE);
}

BOOL CTlxPcSetUpChangeChannelDlg::bChoose(int index) {
  // Without a data manager or a valid entry nothing is chosen and no row is selected.
  if (m_pDataMng == nullptr || !SelectChannelEntry(*m_pDataMng, m_pConfig, m_pPlan, index)) return FALSE;
  m_list.SetItemState(m_pConfig->nChIndex, LVIS_SELECTED, LVIS_SELECTED);
  return TRUE;
}

void CTlxPcSetUpChangeChannelDlg::vRefreshCurrentRow() {
  if (m_pConfig == nullptr || m_pPlan == nullptr) return;
  // The range check keeps vWriteRow from indexing past the plan.
  if (m_pConfig->nChIndex >= 0 && m_pConfig->nChIndex < TLXPC_SETUP_CH_MAX) vWriteRow(m_pConfig->nChIndex);
  m_focusList.bFocusFirst(false);
  m_list.Invalidate();
}

void CTlxPcSetUpChangeChannelDlg::OnListClick(NMHDR* header, LRESULT*) {
  // iItem is -1 for a click below the rows; Edit is then disabled.
  const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
  const bool onRow = row >= 0 && row < TLXPC_SETUP_CH_MAX && bChoose(row);
  vEnableEdit(onRow ? TRUE : FALSE);
}

void CTlxPcSetUpChangeChannelDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  // A double click first chooses the row exactly as a click does, then opens the edit topic.
  OnListClick(header, result);
  if (m_pMainDlg != nullptr) m_pMainDlg->vShowTopic(kTopicEditChannel);
}

void CTlxPcSetUpChangeChannelDlg::OnListKeyDown(NMHDR* header, LRESULT*) {
  // Up and Down change the chosen entry before the list moves its selection. The end checks match
  // the list stopping at its first and last rows, keeping both in step.
  if (m_pConfig == nullptr || m_pDataMng == nullptr) return;
  // The list moves its own selection with Up and Down after this notice,
  // and stops at its ends as the current entry does.
  switch (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey) {
    case VK_SPACE:
      if (m_pMainDlg != nullptr) m_pMainDlg->vShowTopic(kTopicEditChannel);
      break;
    case VK_UP:
      if (m_pConfig->nChIndex > 0) SelectChannelEntry(*m_pDataMng, m_pConfig, m_pPlan, m_pConfig->nChIndex - 1);
      break;
    case VK_DOWN:
      if (m_pConfig->nChIndex < TLXPC_SETUP_CH_MAX - 1) {
        vEnableEdit(TRUE);
        SelectChannelEntry(*m_pDataMng, m_pConfig, m_pPlan, m_pConfig->nChIndex + 1);
      }
      break;
    default:
      break;
  }
}

void CTlxPcSetUpChangeChannelDlg::OnEditClicked() {
  if (m_pMainDlg != nullptr) m_pMainDlg->vShowTopic(kTopicEditChannel);
}
