/*
 * Runs a modal dialog for the stream's bit rates. vSetValues stores the values before nRun, and
 * PanelBitrateInit turns them into the first state of the buttons and five combo boxes; the mode
 * buttons only change which control groups show. Apply and OK read the controls back through
 * PanelBitrateApply and post the record to the main window. While the dialog is open, a worker
 * thread reads the actual rates every 500 ms and writes them into two labels. Every way out stops
 * and joins that thread through vStopRates.
 */
#include "panel/bitrate_dlg.h"

#include <chrono>
#include <string_view>

#include "common/tlx_pc_cmn_app_messages.h"
#include "panel/panel_thread.h"
#include "panel/tlx_pc_panel_if.h"

IMPLEMENT_DYNAMIC(CTlxPcPanelBitrateDlg, CDialog)

namespace {

constexpr UINT kTemplate = 20843;
// The speed test's result while it runs, and when it failed (with the
// answer).
constexpr UINT kSpeedTestRunningText = 23527;
constexpr UINT kSpeedTestFailedText = 23528;
// What the combo boxes' automatic entry shows.
constexpr UINT kAutoEntryText = 23529;
// How often the rate display reads the stream's rates.
constexpr std::chrono::milliseconds kRatesPeriod{500};

// The reader used when none is given. Both rates are zeroed first, so a missing panel or a failed
// read shows 0, and FALSE comes back when there is no panel.
BOOL FacadeRates(DWORD& video, DWORD& audio) {
  video = 0;
  audio = 0;
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  return panel != nullptr ? panel->bGetActualBitrate(video, audio) : FALSE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcPanelBitrateDlg, CDialog)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_COMMAND(kBitrateApply, OnApply)
  ON_COMMAND(kBitrateAutomatic, OnAutomatic)
  ON_COMMAND(kBitrateManual, OnManual)
  ON_COMMAND(kBitrateCustom, OnCustom)
  ON_COMMAND(kBitrateDefaults, OnDefaults)
  ON_COMMAND(kBitrateSpeedTest, OnSpeedTest)
END_MESSAGE_MAP()

CTlxPcPanelBitrateDlg::CTlxPcPanelBitrateDlg(RateReader rates, STlxPcPanelSpeedTestEnv speedTest)
    : CDialog(kTemplate),
      m_rates(rates ? std::move(rates) : RateReader(&FacadeRates)),
      m_speedTest(speedTest.nRequest ? std::move(speedTest) : TlxPcPanelSpeedTestDefaults()) {}

// The worker thread captures this, so it is joined before the members it reads are destroyed.
CTlxPcPanelBitrateDlg::~CTlxPcPanelBitrateDlg() { vStopRates(); }

// Only stores the values; the controls show them at the next OnInitDialog, so call this before
// nRun.
void CTlxPcPanelBitrateDlg::vSetValues(int code, BOOL autoBitrate, BOOL autoSelectable, int sampleRate,
                                       int audioBitrate, int width, int height, int frameRate, BOOL useAvc,
                                       BOOL avcAvailable) {
  m_values = PanelBitrateValues(code, autoBitrate, autoSelectable, sampleRate, audioBitrate, width, height,
                                frameRate, useAvc, avcAvailable);
}

// Used only by the speed test.
void CTlxPcPanelBitrateDlg::vSetBaseStation(const WCHAR* address, int port) {
  m_strAddress = CString(address);
  m_nPort = port;
}

INT_PTR CTlxPcPanelBitrateDlg::nRun() {
  const INT_PTR result = DoModal();
  // Stopping again is harmless: the flag is cleared once more and join runs only while the thread
  // is joinable.
  vStopRates();
  return result;
}

BOOL CTlxPcPanelBitrateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const SPanelBitrateInit init = PanelBitrateInit(m_values);

  CheckRadioButton(kBitratePreset1, kBitratePreset6, init.presetButton);
  for (int mode : {kBitrateAutomatic, kBitrateManual, kBitrateCustom}) {
    CheckDlgButton(mode, mode == init.modeButton ? BST_CHECKED : BST_UNCHECKED);
  }
  for (int preset = kBitratePreset1; preset <= kBitratePreset6; ++preset) {
    if (CWnd* button = GetDlgItem(preset)) button->EnableWindow(init.look.presetsEnabled);
  }
  if (CWnd* automatic = GetDlgItem(kBitrateAutomatic)) automatic->EnableWindow(init.automaticEnabled);
  CheckDlgButton(kBitrateUseAvc, init.avcChecked ? BST_CHECKED : BST_UNCHECKED);
  CenterWindow(AfxGetMainWnd());
  ShowWindow(SW_SHOW);

  CString automatic;
  automatic.LoadString(kAutoEntryText);
  // Fills one combo box and selects an entry; the entry equal to kBitrateAutoEntry shows the
  // loaded automatic text instead.
  auto fill = [this, &automatic](int id, const auto& entries, int selected) {
    CComboBox* combo = pCombo(id);
    if (combo == nullptr) return;
    combo->ResetContent();
    for (const char16_t* entry : entries) {
      combo->AddString(std::u16string_view(entry) == kBitrateAutoEntry ? automatic : CString(entry));
    }
    combo->SetCurSel(selected);
  };
  fill(kBitrateAudioBitrate, kBitrateAudioBitrates, init.audioBitrate);
  fill(kBitrateSampleRate, kBitrateSampleRates, init.sampleRate);
  fill(kBitrateVideoBitrate, kBitrateVideoBitrates, init.videoBitrate);
  fill(kBitrateFrameRate, kBitrateFrameRates, init.frameRate);
  fill(kBitrateSize, kBitrateSizes, init.size);

  if (CWnd* avc = GetDlgItem(kBitrateUseAvc)) avc->ShowWindow(init.avcShown ? SW_SHOW : SW_HIDE);
  if (CWnd* custom = GetDlgItem(kBitrateCustom)) custom->EnableWindow(init.customEnabled);
  vShowLook(init.look);
  // Comes last because vStartRates looks up the rate labels, which exist by now.
  vStartRates();
  return TRUE;
}

void CTlxPcPanelBitrateDlg::OnOK() {
  vApply();
  vStopRates();
  EndDialog(IDOK);
}

void CTlxPcPanelBitrateDlg::OnCancel() {
  // Cancel applies nothing, so the settings stay as they were.
  vStopRates();
  EndDialog(IDCANCEL);
}

void CTlxPcPanelBitrateDlg::OnClose() { OnCancel(); }

void CTlxPcPanelBitrateDlg::OnDestroy() {
  // The worker writes into child labels, so it is joined before the window goes away.
  vStopRates();
  CDialog::OnDestroy();
}

void CTlxPcPanelBitrateDlg::OnApply() { vApply(); }

// The mode buttons only change what shows; the choice takes effect at Apply or OK, which read the
// checked buttons.
void CTlxPcPanelBitrateDlg::OnAutomatic() { vShowLook(PanelBitrateMode(kBitrateAutomatic, m_values.custom)); }

void CTlxPcPanelBitrateDlg::OnManual() { vShowLook(PanelBitrateMode(kBitrateManual, m_values.custom)); }

void CTlxPcPanelBitrateDlg::OnCustom() { vShowLook(PanelBitrateMode(kBitrateCustom, m_values.custom)); }

// Selects the default entries; nothing is sent until Apply or OK.
void CTlxPcPanelBitrateDlg::OnDefaults() {
  const std::pair<int, int> defaults[] = {{kBitrateAudioBitrate, kBitrateDefaultAudioBitrate},
                                          {kBitrateSampleRate, kBitrateDefaultSampleRate},
                                          {kBitrateVideoBitrate, kBitrateDefaultVideoBitrate},
                                          {kBitrateFrameRate, kBitrateDefaultFrameRate},
                                          {kBitrateSize, kBitrateDefaultSize}};
  for (const auto& [id, entry] : defaults) {
    if (CComboBox* combo = pCombo(id)) combo->SetCurSel(entry);
  }
}

// Runs here, on the user-interface thread, after the result label said so.
void CTlxPcPanelBitrateDlg::OnSpeedTest() {
  CWnd* result = GetDlgItem(kBitrateSpeedResult);
  CString running;
  running.LoadString(kSpeedTestRunningText);
  if (result != nullptr) result->SetWindowText(running);
  // Paints the running text now, because the test below blocks this thread until it returns.
  UpdateWindow();
  int rate = 0;
  const int answer = TlxPcPanelSpeedTest(m_strAddress.GetString(), m_nPort, rate, m_speedTest);
  CString failed;
  failed.LoadString(kSpeedTestFailedText);
  if (result != nullptr) result->SetWindowText(TlxPcPanelSpeedTestText(answer, rate, failed));
}

void CTlxPcPanelBitrateDlg::vShowLook(const SPanelBitrateLook& look) {
  for (int preset = kBitratePreset1; preset <= kBitratePreset6; ++preset) {
    if (CWnd* button = GetDlgItem(preset)) button->EnableWindow(look.presetsEnabled);
  }
  vShowGroup(kBitratePresetGroup.data(), kBitratePresetGroup.size(), look.presetGroupShown);
  vShowGroup(kBitrateCustomGroup.data(), kBitrateCustomGroup.size(), look.customGroupShown);
  vShowGroup(&kBitrateAutomaticNote, 1, look.automaticNoteShown);
}

void CTlxPcPanelBitrateDlg::vShowGroup(const int* ids, size_t count, BOOL show) {
  for (size_t i = 0; i < count; ++i) {
    if (CWnd* control = GetDlgItem(ids[i])) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

// Null when the id has no control or its window object is not a CComboBox, and callers skip a
// null.
CComboBox* CTlxPcPanelBitrateDlg::pCombo(int id) const { return dynamic_cast<CComboBox*>(GetDlgItem(id)); }

CString CTlxPcPanelBitrateDlg::strSelected(int id) const {
  CString text;
  const CComboBox* combo = pCombo(id);
  // The text stays empty when nothing is selected.
  if (combo != nullptr && combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), text);
  return text;
}

void CTlxPcPanelBitrateDlg::vApply() {
  SPanelBitrateControls controls{};
  // Takes the first checked preset as a number counted from 1: kBitratePreset3 checked gives 3,
  // and none checked gives 0.
  for (int preset = kBitratePreset1; preset <= kBitratePreset6 && controls.checkedPreset == 0; ++preset) {
    if (IsDlgButtonChecked(preset) == BST_CHECKED) controls.checkedPreset = preset - kBitratePreset1 + 1;
  }
  controls.automatic = IsDlgButtonChecked(kBitrateAutomatic) == BST_CHECKED;
  controls.useAvc = IsDlgButtonChecked(kBitrateUseAvc) == BST_CHECKED;
  controls.audioBitrate = strSelected(kBitrateAudioBitrate);
  controls.sampleRate = strSelected(kBitrateSampleRate);
  controls.videoBitrate = strSelected(kBitrateVideoBitrate);
  controls.frameRate = strSelected(kBitrateFrameRate);
  controls.size = strSelected(kBitrateSize);

  // The record travels with the message along with a lambda that deletes it; with no main window,
  // or a failed post, it is deleted here.
  auto* record = new STLXPC_PANEL_BITRATE(PanelBitrateApply(m_values, controls));
  const HWND main = CTlxPcPanelThread::hMainWindow();
  if (main == nullptr ||
      !::PostMessage(main, WM_TLXAPP_SETBITRATE, reinterpret_cast<WPARAM>(record), 0,
                     [](WPARAM wParam, LPARAM) { delete reinterpret_cast<STLXPC_PANEL_BITRATE*>(wParam); })) {
    delete record;
  }
}

// --- The rate display ---

void CTlxPcPanelBitrateDlg::vStartRates() {
  // Looked up on the user-interface thread for the worker to write into.
  m_pVideoRate = GetDlgItem(kBitrateActualVideo);
  m_pAudioRate = GetDlgItem(kBitrateActualAudio);
  {
    std::lock_guard lock(m_ratesLock);
    m_bRatesRunning = true;
  }
  // The thread captures this and must be joined by vStopRates before the dialog is destroyed.
  m_ratesWorker = std::thread([this] { vRunRates(); });
}

void CTlxPcPanelBitrateDlg::vStopRates() {
  {
    std::lock_guard lock(m_ratesLock);
    // Cleared under the lock so the worker's predicate check cannot miss the notification.
    m_bRatesRunning = false;
  }
  m_ratesWake.notify_all();
  // Waits for a reading in progress, so the stop returns only once that reading and its label
  // writes are done.
  if (m_ratesWorker.joinable()) m_ratesWorker.join();
}

// The labels are written through the window layer's queue, which carries
// the texts to the user-interface thread in order.
void CTlxPcPanelBitrateDlg::vRunRates() {
  std::unique_lock lock(m_ratesLock);
  // wait_for returns false after each 500 ms period while the dialog still runs, and true at once
  // when vStopRates has cleared the flag. The lock is dropped while reading and writing the
  // labels, so a stop request is not held up behind a slow reader and is seen at the next wait.
  while (!m_ratesWake.wait_for(lock, kRatesPeriod, [this] { return !m_bRatesRunning; })) {
    lock.unlock();
    DWORD video = 0;
    DWORD audio = 0;
    m_rates(video, audio);
    if (m_pVideoRate != nullptr) m_pVideoRate->SetWindowText(PanelRateText(static_cast<int>(video)));
    if (m_pAudioRate != nullptr) m_pAudioRate->SetWindowText(PanelRateText(static_cast<int>(audio)));
    lock.lock();
  }
}
