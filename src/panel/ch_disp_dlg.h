// CTlxPcPanelChDispDlg: the channel display, the player's own title bar laid
// over the top of the movie window. It shows the channel number in digit
// pictures and the channel's name, the reception and the tuner status, and
// carries the minimize, maximize (restore) and close buttons; dragging it
// moves the player. A dialog on template 11300 (see CTlxPcPanelOverlayDlg
// for where it lives and its threads).
#pragma once

#include <string>

#include "common/tlx_pc_cmn_img_txt_btn.h"
#include "panel/overlay_dlg.h"
#include "panel/panel_windows.h"

class CTlxPcPanelChDispDlg final : public CTlxPcPanelOverlayDlg, public CTlxPcPanelChDispIf {
 public:
  CTlxPcPanelChDispDlg();
  ~CTlxPcPanelChDispDlg() override;

  // Creates the window with its buttons' images and tooltips; FALSE when the
  // window or an image cannot be made.
  BOOL bCreateWindow(CWnd* movie) override;
  void vDestroyWindow() override;
  CWnd* pGetWnd() override { return this; }
  void vShow(BOOL show) override;

  // Over the movie window's area (screen coordinates): 2 pixels beyond its
  // left, top and right edges, 34 high.
  void vPlace(const RECT& area) override;
  void vSetChannel(int kind, int number, const WCHAR* name) override;
  // FALSE also clears the state: the display shows no channel.
  void vSetReception(BOOL on) override;
  void vSetTunerStatus(int value) override;
  BOOL bIsVisible() override;
  void vRedrawNow() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL bIsComplete() override;
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;

  void OnMinimizeButton();
  void OnMaximizeButton();
  void OnCloseButton();

  DECLARE_MESSAGE_MAP()

 private:
  // What the controller sets and reads back, under m_stateLock.
  struct SState {
    int state = 0;
    std::u16string number;
    std::u16string name;
    BOOL reception = FALSE;
    int tuner = 0;
    BOOL shown = FALSE;
    RECT window{};
  };
  SState State() const;

  // The pictures from the state as it is now. User-interface thread.
  void vApplyDigits();
  void vApplyReception();
  void vApplyTuner();
  // Shows, hides and moves the parts for a client `width` wide.
  void vLayOut(int width);
  // The maximize button's look: restore while the main window is maximised.
  void vApplyMaximised();
  BOOL bMainMaximised() const;

  CTlxPcCmnImgTxtBtn m_btnMinimize;
  CTlxPcCmnImgTxtBtn m_btnMaximize;
  CTlxPcCmnImgTxtBtn m_btnClose;
  // The status pictures (reception, two unused, tuner status) and the
  // number's three digits, with the bitmaps they show.
  CStatic m_reception;
  CStatic m_statusUnused[2];
  CStatic m_tuner;
  CStatic m_digit[3];
  CBitmap m_receptionBitmap;
  CBitmap m_tunerBitmap;
  CBitmap m_digitBitmap[3];
  // User-interface thread: whether the name shows at the width of the last
  // layout, the look of the maximize button, whether the images loaded.
  bool m_bNameVisible = false;
  int m_nMaximisedLook = -1;
  BOOL m_bImagesLoaded = FALSE;

  SState m_state;
};
