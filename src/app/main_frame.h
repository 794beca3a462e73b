// CMainFrame: the player's top-level window, without caption or menu bar,
// its border painted from the border pictures. Its creation starts the
// player: the region's resources, the view with the movie window, the panel,
// the saved placement; its close saves the placement and its destruction
// ends the panel and gives the resources back.
//
// It is the window the player's libraries post their requests to (the
// WM_TLXAPP_ messages, common/tlx_pc_cmn_app_messages.h), which it hands to
// the panel; other programs reach it with text commands over WM_COPYDATA. It
// keeps the window in the picture's aspect while the user sizes it, and puts
// the player on standby when the machine goes to sleep or the session is
// locked or loses the seat. While there is no panel (a failed start-up, or
// once the panel is deleted) the panel's messages are dropped, and the
// records they carry freed.
#pragma once

#include <memory>

#include "app/ext_control.h"
#include "app/ext_host.h"
#include "app/frame_rules.h"
#include "app/view_wnd.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/afxwin.h"
#include "mfc/copy_data_window.h"

class CTlxPcPanelIf;

class CMainFrame : public CFrameWnd {
  DECLARE_DYNAMIC(CMainFrame)

 public:
  // Life states.
  static constexpr int kStateCreated = 1;
  static constexpr int kStateRunning = 16;  // placed; a close saves the placement
  static constexpr int kStateSaved = 32;    // the placement is saved
  // A close that came inside a modal loop looks this often whether the
  // loops have ended.
  static constexpr UINT_PTR kClosePendingTimer = 1;
  static constexpr UINT kClosePendingPollMs = 100;

  CMainFrame();
  ~CMainFrame() override;

  // Takes the single-instance mutex over; the frame closes it when it goes,
  // or at WM_TLXAPP_CLOSE.
  void vSetInstanceMutex(HANDLE mutex);
  int nGetState() const { return m_nState; }
  CTlxPcAppViewWnd& View() { return m_wndView; }
  CTlxPcAppExtControl& ExtControl() { return m_extControl; }
  BOOL bIsConnected() const { return m_bConnected; }

  // Places the frame as `saved` says (PlanPlacementRestore over the
  // screens); FALSE when there was nothing to restore or it could not be set.
  BOOL bRestoreWindowPlacement(const WINDOWPLACEMENT& saved);
  // Hands the placement to the panel to save, in the running state only;
  // the frame is in the saved state afterwards.
  void vSaveWindowPlacement();
  // Paints the border band from the border pictures and the black brush
  // (while the frame paints).
  void vPaintBorder();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnClose() override;
  BOOL OnQueryEndSession() override;
  void OnDestroy() override;
  void OnNcPaint() override;
  BOOL OnNcActivate(BOOL active) override;
  // The frame object goes with its window.
  void PostNcDestroy() override;

  // Sees the screen's change, the session's notices and Alt+Space before the
  // message map.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The panel's keyboard shortcuts first.
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
  void OnActivateApp(BOOL active, DWORD threadId) override;
  BOOL OnHelpInfo(HELPINFO* info) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void OnSizing(UINT side, LPRECT rect) override;
  BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data) override;
  // The close that waits for the modal loops' end (OnClose).
  void OnTimer(UINT_PTR id) override;
  LRESULT OnCompacting(WPARAM wParam, LPARAM lParam);
  LRESULT OnPowerBroadcast(WPARAM wParam, LPARAM lParam);

  // The messages of the player's libraries, in the order of their numbers.
  LRESULT OnQuit(WPARAM wParam, LPARAM lParam);
  LRESULT OnReleaseInstance(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysMenu(WPARAM wParam, LPARAM lParam);
  LRESULT OnContextMenuRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnConnect(WPARAM wParam, LPARAM lParam);
  LRESULT OnDisconnect(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetChIndex(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetChNumber(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetVolume(WPARAM wParam, LPARAM lParam);
  LRESULT OnMute(WPARAM wParam, LPARAM lParam);
  LRESULT OnMultiSound(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowRemocon(WPARAM wParam, LPARAM lParam);
  LRESULT OnBitrate(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetting(WPARAM wParam, LPARAM lParam);
  LRESULT OnTopMost(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpenSupport(WPARAM wParam, LPARAM lParam);
  LRESULT OnStartUp(WPARAM wParam, LPARAM lParam);
  LRESULT OnConnected(WPARAM wParam, LPARAM lParam);
  LRESULT OnDisconnected(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetMovieParent(WPARAM wParam, LPARAM lParam);
  LRESULT OnMoveMovie(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetPictureCtrl(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetBitrate(WPARAM wParam, LPARAM lParam);
  LRESULT OnRemoteButton(WPARAM wParam, LPARAM lParam);
  LRESULT OnExtendTimer(WPARAM wParam, LPARAM lParam);
  LRESULT OnEnableMovie(WPARAM wParam, LPARAM lParam);
  LRESULT OnUpdateRemocon(WPARAM wParam, LPARAM lParam);
  LRESULT OnRedraw(WPARAM wParam, LPARAM lParam);
  LRESULT OnCaptureData(WPARAM wParam, LPARAM lParam);
  LRESULT OnPlayFile(WPARAM wParam, LPARAM lParam);
  LRESULT OnConnectDialog(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The panel's last error into the record, the start-up failure's message
  // and the close.
  void vStartUpFailed();
  // A panel call's answer: FALSE takes the standard failure path (the
  // panel's last error, message 20942 with it, the close).
  void vCheck(BOOL answer);
  // Runs the panel's connect or disconnect `request` as it came from
  // `origin` (the message's lParam): the player's own request's answer as
  // vCheck; another program's (TLXAPP_EXT_REQUEST) refusal is answered to
  // that program and ends nothing. Without a panel it is dropped.
  void vRequest(LPARAM origin, BOOL (CTlxPcPanelIf::*request)());
  // A power or session notice: the panel goes on standby; a failure closes
  // the player without a message.
  void vStandby();
  // The picture's aspect as the panel holds it.
  STLXAPP_ASPECT Aspect() const;
  // SC_TLXAPP_FITASPECT: maximized, the movie window fitted to the view;
  // else the window's height set from its width.
  void vFitAspect();
  // Starts the launcher's program again after the close that WM_TLXAPP_CLOSE
  // asked for.
  void vRelaunch();

  CTlxPcAppViewWnd m_wndView;
  // External commands are taken from WM_TLXAPP_STARTUP on.
  BOOL m_bExtEnabled = FALSE;
  CTlxPcCmnErrInfo m_errInfo;
  // The region's resources, and the resource handle that was current before.
  HINSTANCE m_hResource = nullptr;
  HINSTANCE m_hOldResource = nullptr;
  HANDLE m_hMutex = nullptr;
  // WM_TLXAPP_CLOSE let the mutex go: the close starts the program again.
  BOOL m_bRelaunch = FALSE;
  HICON m_hIcon = nullptr;
  CBrush m_brush;
  int m_nState = kStateCreated;
  CTlxPcAppFrameExtHost m_extHost;
  CTlxPcAppExtControl m_extControl{m_extHost};
  BOOL m_bConnected = FALSE;
  // Other processes reach the frame through it: a second start finds the
  // running player by its title, and external commands arrive by it.
  std::unique_ptr<tlx::mfc::CopyDataWindowEndpoint> m_pEndpoint;
};
