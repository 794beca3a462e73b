// The settings window: its start, layout, tree, pages, keys and buttons.
#include "settings/setup_main_dlg.h"

#include "messages/tlx_pc_message.h"
#include "mfc/win_thread.h"
#include "settings/setup_pages.h"
#include "settings/setup_rcn_mediator.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_data_manager.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpMainDlg, CDialog)

BEGIN_MESSAGE_MAP(CTlxPcSetUpMainDlg, CDialog)
  ON_NOTIFY(TVN_SELCHANGED, CTlxPcSetUpMainDlg::kTreeId, OnTreeSelChanged)
  ON_MESSAGE(WM_TLXSETUP_KEYNAV, OnKeyNav)
  ON_CONTROL(BN_CLICKED, CTlxPcSetUpMainDlg::kApplyId, OnApply)
END_MESSAGE_MAP()

namespace {

// The tab control's distance from the client area's edges.
constexpr int kTabInset = 10;
// The bottom gap is wider than the others: a 400x300 client area puts the tab at (10,10) with a
// size of 380x250.
constexpr int kTabInsetBottom = 40;
// The items open when the window starts.
constexpr int kExpandedTopics[] = {kTopicViewing, kTopicRemote, kTopicColorSystem};
// With vAddFocusControls' order of IDOK, IDCANCEL, Apply and the tree, position 3 is the tree.
constexpr int kTreeFocusPosition = 3;

// What the tree asks of the base station, from the data manager.
SetUpCapabilities CapabilitiesOf(CTlxPcSetUpDataManager& dataMng) {
  SetUpCapabilities can;
  can.tvLine = dataMng.pGetChannelConfig(TLXPC_SETUP_KIND_EDITED)->nTVAvailable != 0;
  // Counts the nonzero entries of colour-system configuration 1's nSupported; for example, {1,0,1}
  // gives 2.
  for (int supported : dataMng.pGetColorSystemConfig(1)->nSupported) can.tvColorSystems += supported != 0 ? 1 : 0;
  const STLXPC_SETUP_PICTURE_CONFIG* picture = dataMng.pGetPictureConfig();
  can.pictureAvailable = picture->nAvailable != 0;
  for (int enabled : picture->nEnable) can.adjustablePictures += enabled != 0 ? 1 : 0;
  return can;
}

}  // namespace

CTlxPcSetUpMainDlg::CTlxPcSetUpMainDlg() : CDialog(kTemplateId) {}

CTlxPcSetUpMainDlg::~CTlxPcSetUpMainDlg() {
  // The pages go before the window they are children of.
  for (auto& page : m_pages) page.reset();
}

// Returns -1 without running when given no data manager. The labels are written into the
// configurations before DoModal, so they are in place when OnInitDialog runs.
INT_PTR CTlxPcSetUpMainDlg::bRunSetUpMainDlg(CTlxPcSetUpDataManager* dataMng) {
  if (dataMng == nullptr) return -1;
  m_pDataMng = dataMng;
  m_pEditParams = dataMng->pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
  for (const SetUpRemoteLink& link : kSetUpRemoteLinks) {
    STLXPC_SETUP_RCN_CONFIG* config = dataMng->pGetRcnConfig(link.kind);
    config->strInputLabel = ResourceText(link.inputLabelId);
    config->strDeviceLabel = ResourceText(link.deviceLabelId);
    config->strPartnerLabel = ResourceText(link.partnerLabelId);
    config->nPartnerTopic = link.partnerTopic;
    config->nInput = link.input;
    config->nKind = link.device;
  }
  // Colour-system configurations 2, 3 and 4 take labels 0, 1 and 2 of kSetUpColorSystemLabelIds.
  for (int i = 0; i < 3; ++i) {
    dataMng->pGetColorSystemConfig(i + 2)->strLabel = ResourceText(kSetUpColorSystemLabelIds[i]);
  }
  CTlxPcSetUpRcnMediator::bResetRcnCmd();
  return DoModal();
}

void CTlxPcSetUpMainDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kTreeId, m_tree);
}

BOOL CTlxPcSetUpMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pDataMng->vLoadSetUpParams();
  vLayOut();
  vBuildTree();
  vMakePages();
  // Topics that the capabilities left out of the tree have null items and are skipped.
  for (int topic : kExpandedTopics) {
    if (m_topicItem[topic] != nullptr) m_tree.Expand(m_topicItem[topic], TVE_EXPAND);
  }
  CWnd* main = AfxGetMainWnd();
  // Centres the window over the main window only when that is another window that exists.
  if (main != nullptr && main != this && main->m_hWnd != nullptr) CenterWindow(main);
  // The focus list is rebuilt from scratch each time; its order decides which control
  // kTreeFocusPosition selects.
  m_focusList.vRemoveAll();
  m_focusList.vSetOwner(this);
  m_focusList.vSetFallback(nullptr);
  vAddFocusControls(m_focusList);
  m_focusList.vBuildIndex();
  m_focusList.vSetFocusAt(kTreeFocusPosition);
  // The hook is handed the window only once its tree and pages are made.
  if (m_running) m_running(this);
  // Returns FALSE because focus was already set through the focus list; TRUE would let the dialog
  // manager move it.
  return FALSE;
}

void CTlxPcSetUpMainDlg::vLayOut() {
  CRect client;
  GetClientRect(&client);
  if (CWnd* tab = GetDlgItem(kTabId)) {
    tab->MoveWindow(client.left + kTabInset, client.top + kTabInset, client.Width() - 2 * kTabInset,
                    client.Height() - kTabInset - kTabInsetBottom);
  }
  // Zeroed first, so without a page-area control the page rectangle stays empty.
  m_rcPage = RECT{};
  if (CWnd* area = GetDlgItem(kPageAreaId)) {
    area->GetWindowRect(&m_rcPage);
    ScreenToClient(&m_rcPage);
  }
}

void CTlxPcSetUpMainDlg::vBuildTree() {
  // A child row reads m_topicItem[row.parent], so its parent's row must come earlier in the rows.
  m_tree.DeleteAllItems();
  for (HTREEITEM& item : m_topicItem) item = nullptr;
  for (const SetUpTopicRow& row : SetUpTopicRows(CapabilitiesOf(*m_pDataMng))) {
    const HTREEITEM parent = row.parent == 0 ? TVI_ROOT : m_topicItem[row.parent];
    const HTREEITEM item = m_tree.InsertItem(ResourceText(row.textId), parent, TVI_LAST);
    // The item data holds the topic number, which OnTreeSelChanged reads back.
    m_tree.SetItemData(item, static_cast<DWORD_PTR>(row.topic));
    m_topicItem[row.topic] = item;
  }
}

void CTlxPcSetUpMainDlg::vMakePages() {
  // Every page object is made, but the edit-channel page gets no window here.
  for (const SetUpPageCreator& creator : kSetUpPageCreators) {
    std::unique_ptr<CTlxPcSetUpChildBaseDlg>& page = m_pages[creator.object];
    page = creator.make();
    // A page whose template is missing stays without a window and shows
    // nothing; the window works on without it.
    if (creator.object != kPageEditChannel) page->bCreatePage(this);
  }
  // Each topic from 0 to kTopicMax maps to its page, or to null when SetUpPageOfTopic gives an
  // object outside 1 to kPageMax.
  for (int topic = 0; topic <= kTopicMax; ++topic) m_topicPage[topic] = pGetPage(SetUpPageOfTopic(topic));
}

void CTlxPcSetUpMainDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  list.vAddControl(this, IDOK);
  list.vAddControl(this, IDCANCEL);
  list.vAddControl(this, kApplyId);
  list.vAddControl(&m_tree);
}

// Object 0 and any object past kPageMax give null.
CTlxPcSetUpChildBaseDlg* CTlxPcSetUpMainDlg::pGetPage(int object) const {
  if (object < 1 || object > kPageMax) return nullptr;
  return m_pages[object].get();
}

HTREEITEM CTlxPcSetUpMainDlg::hGetTopicItem(int topic) const {
  return topic >= 0 && topic <= kTopicMax ? m_topicItem[topic] : nullptr;
}

void CTlxPcSetUpMainDlg::OnTreeSelChanged(NMHDR*, LRESULT*) {
  const HTREEITEM item = m_tree.GetSelectedItem();
  if (item != nullptr) vShowTopic(static_cast<int>(m_tree.GetItemData(item)));
}

// The focus list sees each message first, and a message it handles never reaches the dialog.
BOOL CTlxPcSetUpMainDlg::PreTranslateMessage(MSG* msg) {
  if (m_focusList.bPreTranslate(msg)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CTlxPcSetUpMainDlg::OnKeyNav(WPARAM wParam, LPARAM lParam) {
  m_focusList.vKeepKeyNav(this, wParam, lParam);
  return 0;
}

void CTlxPcSetUpMainDlg::OnOK() {
  if (bApply()) EndDialog(IDOK);
}

// Apply saves without closing the window, and its result is dropped.
void CTlxPcSetUpMainDlg::OnApply() { bApply(); }

// Closes without saving, so the edited settings are not written.
void CTlxPcSetUpMainDlg::OnCancel() { EndDialog(IDCANCEL); }

// The save is not tried when the colour-system check fails.
bool CTlxPcSetUpMainDlg::bApply() { return bCheckColorSystems() && m_pDataMng->bSaveSetUpParams(); }

int CTlxPcSetUpMainDlg::nMessageBox(UINT id, UINT style) { return nTlxPcMessageBox(id, style, m_hWnd); }

// The dialog lives on this stack frame, so the window pointer that `running` receives is valid
// only until this returns.
INT_PTR TlxPcSetUpRunMainDlg(CTlxPcSetUpDataManager& dataMng, const std::function<void(CWnd* window)>& running) {
  CTlxPcSetUpMainDlg dialog;
  dialog.vSetRunningHook(running);
  return dialog.bRunSetUpMainDlg(&dataMng);
}
