// CTlxPcPanelCtrlBarDlg: the control bar, the strip of buttons under the
// picture (connect or disconnect, remote control, quality, sound channel,
// settings, mute, volume down and up with the volume slider, and the size
// grip). Every button turns into one of the main window's messages; the same
// class shows the player's context menu and handles the restarts the stream
// asks for. A dialog on template 20842, laid over the bottom of the movie
// window (see CTlxPcPanelOverlayDlg for where it lives and its threads).
#pragma once

#include <vector>

#include "common/tlx_pc_cmn_img_send_cmd_btn.h"
#include "common/tlx_pc_cmn_img_slider_ctrl.h"
#include "common/tlx_pc_cmn_img_txt_btn.h"
#include "panel/ctrl_bar_layout.h"
#include "panel/overlay_dlg.h"
#include "panel/panel_windows.h"

class CTlxPcPanelCtrlBarDlg final : public CTlxPcPanelOverlayDlg, public CTlxPcPanelCtrlBarIf {
 public:
  CTlxPcPanelCtrlBarDlg();
  ~CTlxPcPanelCtrlBarDlg() override;

  // Creates the window with its images, tooltips, volume buttons and slider;
  // FALSE when the window or one of its images cannot be made.
  BOOL bCreateWindow(CWnd* movie) override;
  void vDestroyWindow() override;
  CWnd* pGetWnd() override { return this; }
  void vShow(BOOL show) override;

  // Over the movie window's area (screen coordinates): 2 pixels beyond its
  // left and right edges, its bottom 40 pixels and 2 below; the wizard's
  // connect dialog goes over the bar.
  void vPlace(const RECT& area) override;
  void vSetConnected(BOOL connected) override;
  void vSetVolume(int volume, BOOL muted) override;
  void vShowConnectDlgButton(BOOL show) override;
  void vEnableConnect(BOOL enable) override;
  void vEnableRemocon(BOOL enable) override;
  void vEnableSetting(BOOL enable) override;
  void vEnableBitrate(BOOL enable) override;
  void vEnableMultiSound(BOOL enable) override;
  void vEnableVolume(BOOL enable) override;
  void vEnableConnectDlgButton(BOOL enable) override;
  void vLayOutShown() override;
  // User-interface thread: menu 20870 at the screen point, its commands
  // going to the bar's handlers. FALSE when the menu cannot be shown.
  BOOL bShowContextMenu(const POINT& point) override;
  // The tool windows closed and the restart handled, on the user-interface
  // thread; TRUE.
  BOOL bRequestRestart(int kind) override;
  void vGetWindowRect(RECT& rect) override;
  void vRedrawNow() override;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL bIsComplete() override;
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  BOOL OnHelpInfo(HELPINFO* info) override;

  // The buttons and menu commands.
  void OnConnect();
  void OnConnectDlg();
  void OnRemocon();
  void OnMultiSound();
  void OnBitrate();
  void OnSetting();
  void OnMute();
  void OnVolumeDownCommand();
  void OnVolumeUpCommand();
  void OnTopMost();
  void OnSupport();
  void OnButtonMenu();
  LRESULT OnSendCmdPress(WPARAM wParam, LPARAM lParam);
  LRESULT OnSliderNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnRestart(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // The groups the controller enables and disables.
  enum eGroup { kConnect, kRemocon, kSetting, kBitrate, kMultiSound, kVolume, kConnectDlg, kGroups };
  // What the controller sets and reads back, under m_stateLock.
  struct SState {
    BOOL connected = FALSE;
    BOOL muted = FALSE;
    int volume = 0;
    BOOL connectDlgShown = FALSE;
    BOOL shown = FALSE;
    RECT window{};
    BOOL enabled[kGroups] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
  };
  SState State() const;

  // The work of the operations on the user-interface thread, each from the
  // state as it is then.
  void vApplyConnected();
  void vApplyVolume();
  void vApplyConnectDlgButton();
  void vApplyEnabled(eGroup group, BOOL enable);
  // Moves the left group to its places (as when shown) and the right group
  // as the width says.
  void vLayOutLeft();
  void vLayOutRight(int width, bool grew);
  BOOL bMainMaximised() const;
  // The grip's picture and the cursor over it.
  void vShowGripHover(bool over);
  // Closes the top-level window titled by string `titleId`, if one exists.
  static void vCloseWindowTitled(UINT titleId);
  void vRunRestartRequest(int kind);
  // A command that asks the controller to restart its idle timers first and
  // then posts to the main window.
  void vCommandPost(UINT message, WPARAM wParam, LPARAM lParam, int line);
  BOOL bGroupEnabled(eGroup group) const;
  // The buttons of a group.
  std::vector<CWnd*> GroupButtons(eGroup group);

  // The button menu (command 21568).
  CMenu m_buttonMenu;
  CTlxPcCmnImgTxtBtn m_btnConnect;
  CTlxPcCmnImgTxtBtn m_btnConnectDlg;
  CTlxPcCmnImgTxtBtn m_btnRemocon;
  CTlxPcCmnImgTxtBtn m_btnBitrate;
  CTlxPcCmnImgTxtBtn m_btnMultiSound;
  CTlxPcCmnImgTxtBtn m_btnSetting;
  CTlxPcCmnImgTxtBtn m_btnMute;
  CTlxPcCmnImgSendCmdBtn m_btnVolumeDown;
  CTlxPcCmnImgSendCmdBtn m_btnVolumeUp;
  CStatic m_grip;
  CBitmap m_gripNormal;
  CBitmap m_gripHover;
  CTlxPcCmnImgSliderCtrl m_slider;
  // User-interface thread: the client rectangle of the last layout, the
  // volume the slider shows, whether the images loaded, the grip hovered and
  // the cursor shown before.
  CRect m_lastClient;
  int m_nShownVolume = -1;
  BOOL m_bImagesLoaded = FALSE;
  bool m_bGripHover = false;
  HCURSOR m_previousCursor = nullptr;

  SState m_state;
};
