/*
 * A modeless connect dialog over the main window, listing the base stations of the history.
 * OnInitDialog binds the separator, the wizard button and the base list; bCreate fails when any of
 * them did not bind. OnSize lays them out and shows them. OK posts a connect request, or a
 * property request while Ctrl is down. OnConnect connects the selected row and asks the main
 * window to connect. OnProperty runs the property dialog modally, then forgets or connects the
 * row. Discovery refresh stops before each request, and resumes only when rows exist. Cancel and
 * dropped media files go to the main window as posted messages.
 */
#include "wizard/connect_dialog.h"

#include <string>
#include <utility>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "mfc/keys.h"
#include "settings/tlx_pc_setup_if.h"
#include "wizard/property_dialog.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_ids.h"

IMPLEMENT_DYNAMIC(CTlxPcPnlConnectDlg, CDialog)

namespace {

constexpr int kRowHeight = 32;
// kButtonBand equals the separator's 4 plus the button's 32, so list, separator and button tile
// the whole height.
constexpr int kButtonBand = 36;  // the separator and the wizard button under the list
constexpr int kSeparatorHeight = 4;
constexpr int kButtonHeight = 32;

// The list: row backgrounds, text colours and columns, icons and marks.
constexpr UINT kRowNormal = 11085;
constexpr UINT kRowSelected = 11084;
constexpr UINT kRowHover = 11086;
constexpr COLORREF kTextNormal = 0x232323;
constexpr COLORREF kTextSelected = 0xFBE741;
constexpr COLORREF kTextHover = 0x726600;
constexpr UINT kTextX = 33;
constexpr UINT kTextWidth = 224;
constexpr UINT kFirstFamily[3] = {11021, 11022, 11023};
constexpr UINT kSecondFamily[3] = {11024, 11025, 11026};
constexpr UINT kMarks[5] = {11017, 11018, 11019, 11087, 11088};
constexpr UINT kMarkX = 257;

// The separator and the wizard button.
constexpr UINT kSeparatorImage = 11437;
constexpr UINT kWizardNormal = 11007;
constexpr UINT kWizardPressed = 11006;
constexpr UINT kWizardHover = 11008;
constexpr int kWizardTextX = 33;

constexpr int kConnectDialogDone = 0;

// GetKeyState's high bit is set while the key is down.
bool ControlDown() { return (GetKeyState(VK_LCONTROL) & 0x8000) != 0 || (GetKeyState(VK_RCONTROL) & 0x8000) != 0; }

HWND MainHandle() {
  CWnd* main = AfxGetMainWnd();
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

void PostToMainWindow(UINT message, WPARAM wParam) {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(message, wParam, 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcPnlConnectDlg, CDialog)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DROPFILES()
  ON_CONTROL(BN_CLICKED, IDC_CONNDLG_WIZARD, OnWizardButton)
  ON_MESSAGE(WM_TLXCONNDLG_CONNECT, OnConnect)
  ON_MESSAGE(WM_TLXCONNDLG_PROPERTY, OnProperty)
END_MESSAGE_MAP()

CTlxPcPnlConnectDlg::CTlxPcPnlConnectDlg(CWnd* mainWindow, CTlxPcSetUpDataManager& settings)
    : CDialog(IDD_TLXPC_CONNECT_DLG, mainWindow), m_pMainWnd(mainWindow), m_settings(settings) {}

CTlxPcPnlConnectDlg::~CTlxPcPnlConnectDlg() {
  // Destroys a window still open when the object goes.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CTlxPcPnlConnectDlg::bCreate() {
  if (!Create(IDD_TLXPC_CONNECT_DLG, m_pMainWnd)) return FALSE;
  // OnInitDialog returns TRUE even when binding fails, so the failure shows only here, and the
  // half-built window is destroyed.
  if (m_pList == nullptr || m_separator.GetSafeHwnd() == nullptr || m_wizardButton.GetSafeHwnd() == nullptr) {
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

int CTlxPcPnlConnectDlg::nGetListCount() { return m_pList != nullptr ? m_pList->GetCount() : 0; }

void CTlxPcPnlConnectDlg::vStopDiscovery() {
  if (m_pList != nullptr) m_pList->vStopRefresh();
}

void CTlxPcPnlConnectDlg::vStartRefreshWithRows() {
  if (m_pList != nullptr && m_pList->GetCount() > 0) m_pList->vStartRefresh();
}

// --- Creation and layout ---

int CTlxPcPnlConnectDlg::OnCreate(LPCREATESTRUCT cs) {
  if (CDialog::OnCreate(cs) == -1) return -1;
  // Created hidden; vLayout shows the controls on the first size.
  ShowWindow(SW_HIDE);
  return 0;
}

BOOL CTlxPcPnlConnectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Tells the wizard the dialog is shown; OnDestroy tells it the opposite.
  if (CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance()) wizard->vSetShowConnectDialog(TRUE);
  for (int id : {IDOK, IDCANCEL}) {
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
  }
  // A template without the controls the dialog binds leaves them unbound;
  // bCreate refuses it then.
  if (!m_separator.SubclassDlgItem(IDC_CONNDLG_SEPARATOR, this) ||
      !m_wizardButton.SubclassDlgItem(IDC_CONNDLG_WIZARD, this)) {
    return TRUE;
  }
  m_separator.bSetButtonBaseImg(kSeparatorImage, 0, 0, 0, 0);
  m_separator.EnableWindow(TRUE);

  auto list = std::make_unique<CTlxPcWzdBaseListBox>(m_settings);
  if (!list->SubclassDlgItem(IDC_WZD_BASELIST, this)) return TRUE;
  // The list is owned only once it is bound, so a non-null m_pList always means a subclassed list.
  m_pList = std::move(list);
  m_pList->ShowWindow(SW_HIDE);
  m_pList->BuildBackItem(kRowNormal, kRowSelected, kRowHover);
  m_pList->BuildTextColor(kTextNormal, kTextSelected, kTextHover, kTextX, kTextWidth, static_cast<UINT>(m_nFontSize));
  m_pList->BuildHXR1IconItem(kFirstFamily[0], kFirstFamily[1], kFirstFamily[2], 0);
  m_pList->BuildHXR2IconItem(kSecondFamily[0], kSecondFamily[1], kSecondFamily[2], 0);
  m_pList->BuildPrptyIconItem(kMarks[0], kMarks[1], kMarks[2], kMarks[3], kMarks[4], kMarkX);
  // Loaded with history rows only.
  m_pList->nInit(this, WZD_BASELIST_LOAD_HISTORY);
  // No row starts selected, so Enter without a choice connects with the current settings.
  m_pList->SetCurSel(-1);

  CString text;
  text.LoadString(IDS_WZD_WIZARD_BUTTON);
  CString face;
  face.LoadString(IDS_WZD_FONT_FACE);
  m_wizardButton.bSetButtonBaseImg(kWizardNormal, kWizardPressed, 0, 0, kWizardHover);
  m_wizardButton.bSetToolTipText(IDS_WZD_WIZARD_BUTTON);
  m_wizardButton.bSetButtonText(0, text);
  m_wizardButton.SetTextFont(face, m_nFontSize, TRUE);
  m_wizardButton.bSetTextPosition(0, CMNPOS_LEFT | CMNPOS_VCENTER, kWizardTextX, 0);
  m_wizardButton.SetTextColor(kTextNormal, kTextNormal, kTextSelected, kTextSelected, 0, 0, 0, 0, kTextHover,
                              kTextHover);
  m_wizardButton.EnableWindow(TRUE);

  DragAcceptFiles(TRUE);
  vStartRefreshWithRows();
  return TRUE;
}

CTlxPcPnlConnectDlg::Layout CTlxPcPnlConnectDlg::GetLayout(int width, int height) {
  const int listHeight = height - kButtonBand;
  Layout layout;
  // For height 200: list 0 to 164 with 5 whole rows, separator 164 to 168, button 168 to 200.
  layout.rows = listHeight / kRowHeight;
  layout.list = RECT{0, 0, width, listHeight};
  layout.separator = RECT{0, listHeight, width, listHeight + kSeparatorHeight};
  layout.button = RECT{0, height - kButtonHeight, width, height};
  return layout;
}

void CTlxPcPnlConnectDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  vLayout(cx, cy);
}

void CTlxPcPnlConnectDlg::vLayout(int width, int height) {
  // Size messages before the list exists do nothing.
  if (m_pList == nullptr) return;
  const Layout layout = GetLayout(width, height);
  m_pList->ConfigAttribs(layout.rows, 3);
  m_pList->MoveWindow(&layout.list);
  m_separator.MoveWindow(&layout.separator);
  m_wizardButton.MoveWindow(&layout.button);
  m_pList->ShowWindow(SW_SHOW);
  m_separator.ShowWindow(SW_SHOW);
  m_wizardButton.ShowWindow(SW_SHOW);
}

// Nothing is erased, since the three controls cover the whole client area.
BOOL CTlxPcPnlConnectDlg::OnEraseBkgnd(CDC*) { return TRUE; }

// --- Requests ---

void CTlxPcPnlConnectDlg::OnOK() { PostMessage(ControlDown() ? WM_TLXCONNDLG_PROPERTY : WM_TLXCONNDLG_CONNECT, 0, 0); }

// Cancel does not close the dialog; it tells the main window with kConnectDialogDone.
void CTlxPcPnlConnectDlg::OnCancel() { PostToMainWindow(WM_TLXAPP_CONNECTDIALOG, kConnectDialogDone); }

LRESULT CTlxPcPnlConnectDlg::OnConnect(WPARAM, LPARAM) {
  if (m_pList == nullptr) return 0;
  // Refresh stops and is not restarted here; the main window takes over with WM_TLXAPP_CONNECT.
  m_pList->vStopRefresh();
  if (m_pList->GetCount() <= 0) return 0;
  // Without a selection the current settings are used.
  if (m_pList->GetCurSel() >= 0) {
    BOOL wasInHistory = FALSE;
    m_pList->bConnectSelected(wasInHistory);
  }
  // Posted with or without a selection.
  PostToMainWindow(WM_TLXAPP_CONNECT, 0);
  return 0;
}

LRESULT CTlxPcPnlConnectDlg::OnProperty(WPARAM, LPARAM) {
  if (m_pList == nullptr) return 0;
  m_pList->vStopRefresh();
  const int row = m_pList->GetCurSel();
  // Without a selection the discovery only stops.
  if (m_pList->GetCount() <= 0 || row < 0) return 0;
  BASESETINFO record;
  CONNECTIONINFO connection;
  m_pList->bGetSelected(record, connection);
  int result = WZD_PROPERTY_NONE;
  CTlxPcSetUpPropertyDlg properties(this);
  properties.vSetBaseInfo(&record, &result);
  // The handle is kept before the modal loop because this dialog may be destroyed during it.
  const HWND self = m_hWnd;
  // Lets vEndProperties cancel the modal dialog from outside.
  m_pProperties = &properties;
  const INT_PTR answer = properties.DoModal();
  // Closed meanwhile: this dialog is gone, and with it everything below.
  if (!::IsWindow(self)) return 0;
  m_pProperties = nullptr;
  // A dialog that could not be made (-1) counts as cancelled.
  if (answer != IDOK) result = WZD_PROPERTY_NONE;
  // The identity is read from the record as the property dialog left it.
  const CONNECTIONINFO edited{record.strIpAddr, record.strPortNum, record.strBaseId};
  if (result == WZD_PROPERTY_FORGET) {
    // Hidden while the row is forgotten and the wizard moves the dialog, then shown again.
    ShowWindow(SW_HIDE);
    // Reselects the row the dialog was opened for, because the update and the forgetting work on
    // the selection.
    m_pList->SetCurSel(row);
    record.nHistoryFlags |= BASESETINFO_HISTORY_KEPT;
    m_pList->bUpdateSelected(record, edited);
    m_pList->bForgetSelected();
    if (CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance()) wizard->vMoveConnectDialog(nullptr);
    ShowWindow(SW_SHOW);
  } else if (result == WZD_PROPERTY_OK) {
    m_pList->SetCurSel(row);
    m_pList->bUpdateSelected(record, edited);
    BOOL wasInHistory = FALSE;
    m_pList->bConnectSelected(wasInHistory);
  }
  // The selection is cleared, and refresh resumes only if rows remain.
  m_pList->SetCurSel(-1);
  vStartRefreshWithRows();
  return 0;
}

void CTlxPcPnlConnectDlg::OnWizardButton() {
  if (CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance()) wizard->bLaunchWizard();
}

void CTlxPcPnlConnectDlg::OnDropFiles(HDROP drop) {
  // An index of 0xFFFFFFFF asks for the number of dropped files.
  const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  if (count == 1) {
    // The whole path, however long.
    const UINT length = DragQueryFile(drop, 0, nullptr, 0);
    // The length excludes the terminator, so the buffer gets one more character and the resize
    // drops it again.
    std::u16string path(length + 1, u'\0');
    DragQueryFile(drop, 0, path.data(), length + 1);
    path.resize(length);
    CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
    if (setUp != nullptr && setUp->bSetMediaFileName(CString(path.c_str()))) {
      // Discovery stops before the main window is told to play the file.
      vStopDiscovery();
      PostToMainWindow(WM_TLXAPP_PLAYFILE, 0);
    } else {
      nTlxPcMessageBox(IDS_WZD_SETTINGS_NOT_STORED, MB_ICONEXCLAMATION, MainHandle());
    }
  } else if (count > 1) {
    // A drop of several files is refused as a whole.
    nTlxPcMessageBox(IDS_WZD_ONE_FILE, MB_ICONEXCLAMATION, MainHandle());
  }
  CDialog::OnDropFiles(drop);
}

void CTlxPcPnlConnectDlg::vEndProperties() {
  // The pointer is cleared first, so a second call does nothing.
  CDialog* properties = std::exchange(m_pProperties, nullptr);
  if (properties != nullptr && properties->GetSafeHwnd() != nullptr) {
    // A simulated Cancel click ends the modal loop with IDCANCEL, and OnProperty then returns
    // early, since this dialog is gone.
    properties->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
}

void CTlxPcPnlConnectDlg::OnDestroy() {
  // The property dialog ends before the list it reads from is destroyed.
  vEndProperties();
  if (m_pList != nullptr) {
    m_pList->vStopRefresh();
    m_pList.reset();
  }
  if (CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance()) wizard->vSetShowConnectDialog(FALSE);
  CDialog::OnDestroy();
}
