// CTlxPcPanelBitrateDlg: the quality dialog (template 20843). The user
// chooses automatic bit rate, one of six presets of a rate class, or custom
// parameters, and whether AVC is used; applying posts the choice to the main
// window as WM_TLXAPP_SETBITRATE with a heap record the receiver frees (the
// post's disposer frees one never delivered). While the dialog is open a
// worker shows the stream's actual rates twice a second; the speed-test
// button measures the line to the base station on the user-interface
// thread. What the controls show and give is decided by
// panel/bitrate_rules.h; the dialog draws it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "mfc/afxwin.h"
#include "panel/bitrate_rules.h"
#include "panel/panel_windows.h"
#include "panel/speed_test.h"

class CTlxPcPanelBitrateDlg : public CDialog, public CTlxPcPanelBitrateIf {
  DECLARE_DYNAMIC(CTlxPcPanelBitrateDlg)

 public:
  // The stream's actual video and audio rates in kbit/s.
  using RateReader = std::function<BOOL(DWORD& video, DWORD& audio)>;

  // The rates from the panel facade and the speed test of the link library,
  // unless given.
  explicit CTlxPcPanelBitrateDlg(RateReader rates = {}, STlxPcPanelSpeedTestEnv speedTest = {});
  // The worker has ended before the object goes.
  ~CTlxPcPanelBitrateDlg() override;
  CTlxPcPanelBitrateDlg(const CTlxPcPanelBitrateDlg&) = delete;
  CTlxPcPanelBitrateDlg& operator=(const CTlxPcPanelBitrateDlg&) = delete;

  void vSetValues(int code, BOOL autoBitrate, BOOL autoSelectable, int sampleRate, int audioBitrate, int width,
                  int height, int frameRate, BOOL useAvc, BOOL avcAvailable) override;
  void vSetBaseStation(const WCHAR* address, int port) override;
  // Modal on the user-interface thread; the rate worker has ended when it
  // returns.
  INT_PTR nRun() override;

 protected:
  BOOL OnInitDialog() override;
  // Applies, then closes.
  void OnOK() override;
  void OnCancel() override;
  // The window manager's close is Cancel.
  void OnClose() override;
  void OnDestroy() override;

 private:
  void OnApply();
  void OnAutomatic();
  void OnManual();
  void OnCustom();
  void OnDefaults();
  void OnSpeedTest();

  // Shows what the mode buttons and the opening ask for.
  void vShowLook(const SPanelBitrateLook& look);
  void vShowGroup(const int* ids, size_t count, BOOL show);
  CComboBox* pCombo(int id) const;
  // The selected entry of a combo box; empty when none.
  CString strSelected(int id) const;
  // Posts the controls' record to the main window.
  void vApply();

  // The rate display: started by OnInitDialog, stopped and joined before
  // the controls go.
  void vStartRates();
  void vStopRates();
  void vRunRates();

  RateReader m_rates;
  STlxPcPanelSpeedTestEnv m_speedTest;
  SPanelBitrateValues m_values;
  CString m_strAddress;
  int m_nPort = 0;

  std::thread m_ratesWorker;
  std::mutex m_ratesLock;
  std::condition_variable m_ratesWake;
  bool m_bRatesRunning = false;
  // The labels the worker writes, set before it starts.
  CWnd* m_pVideoRate = nullptr;
  CWnd* m_pAudioRate = nullptr;

  DECLARE_MESSAGE_MAP()
};
