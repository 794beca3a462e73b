// What the external commands reach in the running player: the main frame's
// own window for their messages, and the panel facade for what they ask.
#pragma once

#include "app/ext_control.h"

class CTlxPcPanelIf;

class CTlxPcAppFrameExtHost : public CTlxPcAppExtHost {
 public:
  // The frame's window; null until it exists.
  void vSetFrame(HWND frame) { m_hFrame = frame; }

  BOOL bPostToFrame(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The panel facade while there is one.
  CTlxPcAppExtPanel* pPanel() override;

 private:
  class Panel : public CTlxPcAppExtPanel {
   public:
    CTlxPcPanelIf* m_pPanel = nullptr;
    int nGetChIndex() override;
    int nGetLastTvIndex() override;
    BOOL bIsMuting() override;
    long lGetVolume() override;
    BOOL bIsRanMovie() override;
    void vGetVersion(CString& version) override;
    BOOL bOpenCapture(HWND window, UINT message, int* error, BOOL flag) override;
    BOOL bCloseCapture(int* error) override;
    BOOL bStartCapture(int* error) override;
    BOOL bCancelCapture(int* error) override;
  };

  HWND m_hFrame = nullptr;
  Panel m_panel;
};
