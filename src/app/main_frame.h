// CMainFrame: the player's top-level window, without caption or menu bar,
// its border painted from the border pictures. Its creation starts the
// player: the region's resources, the view with the movie window, the panel,
// the saved placement; its close saves the placement and its destruction
// ends the panel and gives the resources back.
#pragma once

#include <memory>

#include "app/view_wnd.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/afxwin.h"
#include "mfc/copy_data_window.h"

class CMainFrame : public CFrameWnd {
  DECLARE_DYNAMIC(CMainFrame)

 public:
  // Life states.
  static constexpr int kStateCreated = 1;
  static constexpr int kStateRunning = 16;  // placed; a close saves the placement
  static constexpr int kStateSaved = 32;    // the placement is saved

  CMainFrame();
  ~CMainFrame() override;

  // Takes the single-instance mutex over; the frame closes it when it goes,
  // or at WM_TLXAPP_CLOSE.
  void vSetInstanceMutex(HANDLE mutex);
  int nGetState() const { return m_nState; }
  CTlxPcAppViewWnd& View() { return m_wndView; }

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
  LRESULT OnReleaseInstance(WPARAM wParam, LPARAM lParam);
  LRESULT OnConnected(WPARAM wParam, LPARAM lParam);
  LRESULT OnDisconnected(WPARAM wParam, LPARAM lParam);
  LRESULT OnEnableMovie(WPARAM wParam, LPARAM lParam);
  LRESULT OnRedraw(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The panel's last error into the record, the start-up failure's message
  // and the close.
  void vStartUpFailed();
  // Starts the launcher's program again after the close that WM_TLXAPP_CLOSE
  // asked for.
  void vRelaunch();

  CTlxPcAppViewWnd m_wndView;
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
  BOOL m_bConnected = FALSE;
  // Other processes reach the frame through it: a second start finds the
  // running player by its title.
  std::unique_ptr<tlx::mfc::CopyDataWindowEndpoint> m_pEndpoint;
};
