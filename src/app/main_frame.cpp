#include "app/main_frame.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/placement_rules.h"
#include "app/shell_failure.h"
#include "app/shell_ids.h"
#include "app/shell_seams.h"
#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_dwm_api_dll.h"
#include "common/tlx_pc_cmn_region.h"
#include "common/tlx_pc_cmn_system.h"
#include "panel/tlx_pc_panel_if.h"
#include "resources/tlx_pc_resource.h"
#include "win32/modules.h"
#include "win32/process.h"
#include "win32/synch.h"
#include "win32/text.h"

IMPLEMENT_DYNAMIC(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_QUERYENDSESSION()
  ON_WM_DESTROY()
  ON_WM_NCPAINT()
  ON_WM_NCACTIVATE()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_ACTIVATE()
  ON_WM_ACTIVATEAPP()
  ON_WM_HELPINFO()
  ON_WM_SYSCOMMAND()
  ON_WM_GETMINMAXINFO()
  ON_WM_SIZING()
  ON_WM_COPYDATA()
  ON_WM_TIMER()
  ON_MESSAGE(WM_COMPACTING, OnCompacting)
  ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
  ON_MESSAGE(WM_TLXAPP_QUIT, OnQuit)
  ON_MESSAGE(WM_TLXAPP_CLOSE, OnReleaseInstance)
  ON_MESSAGE(WM_TLXAPP_SYSMENU, OnSysMenu)
  ON_MESSAGE(WM_TLXAPP_CONTEXTMENU, OnContextMenuRequest)
  ON_MESSAGE(WM_TLXAPP_CONNECT, OnConnect)
  ON_MESSAGE(WM_TLXAPP_DISCONNECT, OnDisconnect)
  ON_MESSAGE(WM_TLXAPP_SETCHINDEX, OnSetChIndex)
  ON_MESSAGE(WM_TLXAPP_SETCHNUMBER, OnSetChNumber)
  ON_MESSAGE(WM_TLXAPP_SETVOLUME, OnSetVolume)
  ON_MESSAGE(WM_TLXAPP_MUTE, OnMute)
  ON_MESSAGE(WM_TLXAPP_MULTISOUND, OnMultiSound)
  ON_MESSAGE(WM_TLXAPP_SHOWREMOCON, OnShowRemocon)
  ON_MESSAGE(WM_TLXAPP_BITRATE, OnBitrate)
  ON_MESSAGE(WM_TLXAPP_SETTING, OnSetting)
  ON_MESSAGE(WM_TLXAPP_TOPMOST, OnTopMost)
  ON_MESSAGE(WM_TLXAPP_OPENSUPPORT, OnOpenSupport)
  ON_MESSAGE(WM_TLXAPP_STARTUP, OnStartUp)
  ON_MESSAGE(WM_TLXAPP_CONNECTED, OnConnected)
  ON_MESSAGE(WM_TLXAPP_DISCONNECTED, OnDisconnected)
  ON_MESSAGE(WM_TLXAPP_SETMOVIEPARENT, OnSetMovieParent)
  ON_MESSAGE(WM_TLXAPP_MOVEMOVIE, OnMoveMovie)
  ON_MESSAGE(WM_TLXAPP_SETPICTURECTRL, OnSetPictureCtrl)
  ON_MESSAGE(WM_TLXAPP_SETBITRATE, OnSetBitrate)
  ON_MESSAGE(WM_TLXAPP_REMOTEBUTTON, OnRemoteButton)
  ON_MESSAGE(WM_TLXAPP_EXTENDTIMER, OnExtendTimer)
  ON_MESSAGE(WM_TLXAPP_ENABLEMOVIE, OnEnableMovie)
  ON_MESSAGE(WM_TLXAPP_UPDATEREMOCON, OnUpdateRemocon)
  ON_MESSAGE(WM_TLXAPP_REDRAW, OnRedraw)
  ON_MESSAGE(WM_TLXAPP_CAPTUREDATA, OnCaptureData)
  ON_MESSAGE(WM_TLXAPP_PLAYFILE, OnPlayFile)
  ON_MESSAGE(WM_TLXAPP_CONNECTDIALOG, OnConnectDialog)
END_MESSAGE_MAP()

namespace {

// The shell's own failure sites: module 0, class 0, error code 1.
constexpr int kLineResourceLibrary = 202;
constexpr int kLineFrameCreate = 217;
constexpr int kLineViewCreate = 252;
constexpr int kLineExecutablePath = 875;
constexpr int kLineRelaunch = 886;
constexpr int kLineMutexClose = 1003;

// The longest path of the program that a restart takes.
constexpr DWORD kPathLength = 260;

// The frame's size when no placement is restored.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// The screens' rectangles, the primary first.
std::vector<RECT> Screens() {
  std::vector<RECT> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  auto add = [&screens](const QScreen* screen) {
    const QRect r = screen->geometry();
    screens.push_back(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  };
  if (primary != nullptr) add(primary);
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) add(screen);
  }
  return screens;
}

}  // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  if (m_hMutex != nullptr) CloseHandle(m_hMutex);
}

void CMainFrame::vSetInstanceMutex(HANDLE mutex) { m_hMutex = mutex; }

void CMainFrame::PostNcDestroy() { delete this; }

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  m_brush.CreateSolidBrush(RGB(0, 0, 0));
  m_hIcon = ::LoadIcon(nullptr, MAKEINTRESOURCEW(kIdrMainFrame));
  SetIcon(m_hIcon, FALSE);
  SetIcon(m_hIcon, TRUE);

  // From here on the dialogs, strings and pictures come from the region's
  // resources first.
  CString library;
  TlxPcCmnGetResourceDllName(library);
  m_hResource = TlxPcLoadResourceLibrary(tlx::win32::Utf16ToUtf8(library.GetString()).c_str());
  if (m_hResource == nullptr) {
    m_errInfo.vSetErrInfo(0, 0, kLineResourceLibrary, 1, 0);
    vShowFailure(kIdsFatalStart, &m_errInfo);
    return -1;
  }
  m_hOldResource = AfxGetResourceHandle();
  AfxSetResourceHandle(m_hResource);

  auto refuse = [this](int line) {
    m_errInfo.vSetErrInfo(0, 0, line, 1, 0);
    vShowFailure(kIdsGenericError, &m_errInfo);
    return -1;
  };
  if (CFrameWnd::OnCreate(cs) == -1) return refuse(kLineFrameCreate);
  m_extHost.vSetFrame(m_hWnd);
  // The frame keeps its sizing border and paints it; the layer's frames have
  // no menu bar to take away.
  ModifyStyle(WS_CAPTION, WS_BORDER);
  if (!m_wndView.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, CRect(0, 0, 0, 0),
                        this, TLXAPP_IDW_VIEW)) {
    return refuse(kLineViewCreate);
  }
  // A later start finds the player by its title from now on, also while a
  // start-up message is shown. A second player (started with both Control
  // keys) finds the name taken and is not reached from outside.
  m_pEndpoint = tlx::mfc::CopyDataWindowEndpoint::Create(
      m_hWnd, tlx::win32::CopyDataAddress{"", GetWindowTextString().qstring().toStdString()});
  CString version;
  if (!bTlxAppReadVersion(version)) {
    vShowFailure(kIdsGenericError, &m_errInfo);
    return -1;
  }

  CTlxPcPanelIf* panel = CTlxPcPanelIf::pCreate(&m_wndView.MovieWnd(), version.GetString(), m_errInfo);
  if (panel == nullptr) {
    vShowAndClose(nStartUpErrorMessage(m_errInfo.nGetErrId()), &m_errInfo);
    return 0;
  }
  if (!TlxPcCmnIsDX9Installed()) {
    vShowAndClose(kIdsNoDirectX, nullptr);
    return 0;
  }
  WINDOWPLACEMENT placement{};
  if (!panel->bInit(&placement)) {
    vStartUpFailed();
    return 0;
  }
  if (!bRestoreWindowPlacement(placement)) {
    MoveWindow(0, 0, kDefaultWidth, kDefaultHeight);
    CenterWindow();
  }
  m_nState = kStateRunning;

  CTlxPcCmnDwmApiDll composition;
  if (composition.Load()) {
    BOOL composed = FALSE;
    if (SUCCEEDED(composition.IsCompositionEnabled(&composed)) && composed) {
      composition.DisableNCRendering(AfxGetMainWnd()->GetSafeHwnd());
    }
    composition.Unload();
  }

  ShowWindow(SW_SHOW);
  UpdateWindow();
  WTSRegisterSessionNotification(m_hWnd, NOTIFY_FOR_THIS_SESSION);
  if (!panel->bNotifyShowPanelWindow()) {
    vStartUpFailed();
    return 0;
  }
  panel->bSaveLastExecTime();
  panel->bSetVerCurrentToReg(version);
  if (panel->bGetTopMostWindowStatus()) SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  panel->bInitialEntry();
  if (!PostMessage(WM_TLXAPP_STARTUP)) vStartUpFailed();
  return 0;
}

void CMainFrame::vStartUpFailed() {
  if (CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance()) panel->vGetLastErrorInfo(m_errInfo);
  vShowAndClose(nStartUpErrorMessage(m_errInfo.nGetErrId()), &m_errInfo);
}

BOOL CMainFrame::bRestoreWindowPlacement(const WINDOWPLACEMENT& saved) {
  const STLXAPP_PLACEMENT_RESTORE plan = PlanPlacementRestore(saved, Screens());
  if (plan.how == ePlacementRestore::kNone || !SetWindowPlacement(&plan.placement)) return FALSE;
  if (plan.how == ePlacementRestore::kThenMaximize) PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  return TRUE;
}

void CMainFrame::vSaveWindowPlacement() {
  if (m_nState != kStateRunning) return;
  WINDOWPLACEMENT current{};
  current.length = sizeof(current);
  GetWindowPlacement(&current);
  WINDOWPLACEMENT saved = PlacementToSave(current, IsZoomed(m_hWnd));
  m_nState = kStateSaved;
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  if (panel != nullptr && !panel->bQuit(&saved)) {
    panel->vGetLastErrorInfo(m_errInfo);
    vShowAndClose(kIdsGenericError, &m_errInfo);
  }
}

// The close frees the frame. A close that comes inside a modal loop (a
// dialog, a message box or a menu run from a handler of this frame or of
// another window of the player) would free it under the code that runs the
// loop and goes on once the loop ends: the modal dialogs end as a cancel
// ends them, and the close is taken once no modal loop runs.
void CMainFrame::OnClose() {
  if (AfxGetApp() != nullptr && AfxGetApp()->InModalLoop()) {
    tlx::mfc::EndModalDialogs();
    SetTimer(kClosePendingTimer, kClosePendingPollMs, nullptr);
    return;
  }
  vSaveWindowPlacement();
  if (m_bRelaunch) vRelaunch();
  CFrameWnd::OnClose();
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id != kClosePendingTimer) {
    CFrameWnd::OnTimer(id);
  } else if (AfxGetApp() != nullptr && AfxGetApp()->InModalLoop()) {
    tlx::mfc::EndModalDialogs();
  } else {
    KillTimer(kClosePendingTimer);
    PostMessage(WM_CLOSE);
  }
}

void CMainFrame::vRelaunch() {
  WCHAR path[kPathLength] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, kPathLength);
  if (length == 0 || length >= kPathLength) {
    m_errInfo.vSetErrInfo(0, 0, kLineExecutablePath, 1, 0);
    vShowAndClose(kIdsGenericError, &m_errInfo);
  } else if (!bTlxAppRelaunch(CString(path))) {
    m_errInfo.vSetErrInfo(0, 0, kLineRelaunch, 1, 0);
    vShowAndClose(kIdsGenericError, &m_errInfo);
  }
}

// The close ends this object: nothing of it is touched after the send.
BOOL CMainFrame::OnQueryEndSession() {
  if (!CFrameWnd::OnQueryEndSession()) return FALSE;
  vSaveWindowPlacement();
  CWnd* main = AfxGetMainWnd();
  if (::SendMessage(main != nullptr ? main->GetSafeHwnd() : nullptr, WM_SYSCOMMAND, SC_CLOSE, 0) == 0) {
    ExitProcess(static_cast<UINT>(-1));
  }
  return TRUE;
}

void CMainFrame::OnDestroy() {
  m_pEndpoint.reset();
  CFrameWnd::OnDestroy();
  WTSUnRegisterSessionNotification(m_hWnd);
  if (!CTlxPcPanelIf::bDelete(m_errInfo)) vShowAndClose(kIdsGenericError, &m_errInfo);
  if (m_hResource != nullptr) {
    AfxSetResourceHandle(m_hOldResource);
    TlxPcFreeResourceLibrary(m_hResource);
    m_hResource = nullptr;
  }
  m_brush.DeleteObject();
}

LRESULT CMainFrame::OnReleaseInstance(WPARAM, LPARAM) {
  if (m_hMutex != nullptr && !CloseHandle(m_hMutex)) {
    m_errInfo.vSetErrInfo(0, 0, kLineMutexClose, 1, 0);
    vShowAndClose(kIdsGenericError, &m_errInfo);
    return 0;
  }
  m_hMutex = nullptr;
  m_bRelaunch = TRUE;
  vPostClose();
  return 0;
}
