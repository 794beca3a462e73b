// The quality dialog offscreen on the JP region's template: what it opens
// with, its modes and their groups, the defaults, the records it posts, the
// rate display and the speed-test button.
#include "panel/bitrate_dlg.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QTest>
#include <atomic>
#include <thread>

#include "common/tlx_pc_cmn_app_messages.h"
#include "dialogs_fixture.h"
#include "panel/panel_thread.h"
#include "panel/tlx_pc_panel_if.h"
#include "win32/sockets.h"

namespace panel_test {
namespace {

using mfc_test::PumpUntil;

class QualityDialog : public DialogFixture {
 protected:
  // Runs `dialog` and, once it is up, `during`.
  INT_PTR Run(CTlxPcPanelBitrateDlg& dialog, const std::function<void()>& during) {
    return RunWith(dialog, [&] { return dialog.nRun(); }, during);
  }
  static void Click(CDialog& dialog, int id) {
    QTest::mouseClick(dialog.GetDlgItem(id)->GetWidget(), Qt::LeftButton, {}, QPoint(8, 8));
  }
  static CComboBox& Combo(CDialog& dialog, int id) { return *dynamic_cast<CComboBox*>(dialog.GetDlgItem(id)); }
  static CString Selected(CDialog& dialog, int id) {
    CString text;
    Combo(dialog, id).GetLBText(Combo(dialog, id).GetCurSel(), text);
    return text;
  }
  static bool Shown(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowVisible() != FALSE; }
  static bool Checked(CDialog& dialog, int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }
  // Every control of a group shown, or every one hidden.
  static void ExpectGroup(CDialog& dialog, const auto& group, bool shown) {
    for (int id : group) EXPECT_EQ(Shown(dialog, id), shown) << id;
  }
  // The records the main window got, taken over (the test is their
  // receiver).
  std::vector<STLXPC_PANEL_BITRATE> TakeRecords() {
    std::vector<STLXPC_PANEL_BITRATE> records;
    for (const auto& m : main.MessagesOf(WM_TLXAPP_SETBITRATE)) {
      std::unique_ptr<STLXPC_PANEL_BITRATE> record(reinterpret_cast<STLXPC_PANEL_BITRATE*>(m.wParam));
      EXPECT_EQ(m.lParam, 0);
      records.push_back(*record);
    }
    main.Clear();
    return records;
  }

  RegionBundle resources;
  std::atomic<int> rateReads{0};
  CTlxPcPanelBitrateDlg::RateReader rates = [this](DWORD& video, DWORD& audio) {
    const int n = ++rateReads;
    video = 1000 + static_cast<DWORD>(n);
    audio = 64;
    return TRUE;
  };
};

// Text drawn in `grab` between the bottom of the automatic button's row
// (past the AVC box's row) and the top of the current bit rates' group: the
// shared place of the three modes. Counts pixels much darker than the face.
int InkInTheSharedPlace(CDialog& dialog, const QImage& grab) {
  const QRect automatic = dialog.GetDlgItem(kBitrateAutomatic)->GetWidget()->geometry();
  const QRect rates = dialog.GetDlgItem(kBitrateActualVideo)->GetWidget()->geometry();
  const int face = qGray(grab.pixel(2, 2));
  int ink = 0;
  for (int y = automatic.bottom() + 30; y < rates.top() - 30; ++y) {
    for (int x = automatic.left(); x < grab.width() - 20; ++x) ink += qGray(grab.pixel(x, y)) < face - 80 ? 1 : 0;
  }
  return ink;
}

// Code 37 without AVC opens automatic with preset 5 and no custom choice;
// the grab of each mode shows its group in the shared place, automatic its
// note on what it does.
TEST_F(QualityDialog, TheModesShowTheirGroups) {
  CTlxPcPanelBitrateDlg dialog(rates);
  dialog.vSetValues(37, FALSE, TRUE, 44100, 0, 640, 240, 15, TRUE, FALSE);
  Run(dialog, [&] {
    EXPECT_TRUE(Checked(dialog, kBitrateAutomatic));
    EXPECT_TRUE(Checked(dialog, kBitratePreset1 + 4));
    EXPECT_FALSE(dialog.GetDlgItem(kBitrateCustom)->IsWindowEnabled());
    EXPECT_FALSE(Shown(dialog, kBitrateUseAvc));
    EXPECT_FALSE(dialog.GetDlgItem(kBitratePreset1)->IsWindowEnabled());
    ExpectGroup(dialog, kBitratePresetGroup, false);
    ExpectGroup(dialog, kBitrateCustomGroup, false);
    EXPECT_EQ(Selected(dialog, kBitrateAudioBitrate).ToUtf8(), "48");
    EXPECT_EQ(Selected(dialog, kBitrateSampleRate).ToUtf8(), "44.1");
    EXPECT_EQ(Selected(dialog, kBitrateSize).ToUtf8(), "640x240");
    EXPECT_EQ(Selected(dialog, kBitrateVideoBitrate).ToUtf8(), "auto");
    EXPECT_EQ(Selected(dialog, kBitrateFrameRate).ToUtf8(), "15");
    EXPECT_TRUE(Shown(dialog, kBitrateAutomaticNote));
    const QImage automatic = Grab(dialog);
    EXPECT_GT(InkInTheSharedPlace(dialog, automatic), 200) << "automatic leaves its place empty";

    Click(dialog, kBitrateManual);
    ExpectGroup(dialog, kBitratePresetGroup, true);
    ExpectGroup(dialog, kBitrateCustomGroup, false);
    EXPECT_FALSE(Shown(dialog, kBitrateAutomaticNote));
    EXPECT_TRUE(dialog.GetDlgItem(kBitratePreset1)->IsWindowEnabled());
    const QImage manual = Grab(dialog);
    EXPECT_NE(manual, automatic);
    dialog.EndDialog(IDCANCEL);
  });

  CTlxPcPanelBitrateDlg custom(rates);
  custom.vSetValues(37, FALSE, TRUE, 24000, 48000, 320, 240, 30, TRUE, TRUE);
  Run(custom, [&] {
    EXPECT_TRUE(Checked(custom, kBitrateCustom));
    EXPECT_TRUE(Shown(custom, kBitrateUseAvc));
    ExpectGroup(custom, kBitratePresetGroup, false);
    ExpectGroup(custom, kBitrateCustomGroup, true);
    EXPECT_FALSE(Shown(custom, kBitrateAutomaticNote));
    const QImage shown = Grab(custom);
    Click(custom, kBitrateAutomatic);
    ExpectGroup(custom, kBitrateCustomGroup, false);
    EXPECT_TRUE(Shown(custom, kBitrateAutomaticNote));
    EXPECT_NE(Grab(custom), shown);
    custom.EndDialog(IDCANCEL);
  });
}

// Nothing of the dialog lies below its buttons: every control is inside its
// client area, and its frame offers no way to size it (a window manager
// draws no sizing handle under the buttons, and no maximize box).
TEST_F(QualityDialog, ItsControlsLieInsideAFrameOfItsOwnSize) {
  CTlxPcPanelBitrateDlg dialog(rates);
  dialog.vSetValues(37, FALSE, TRUE, 44100, 0, 640, 240, 15, TRUE, FALSE);
  Run(dialog, [&] {
    QWidget* window = dialog.GetWidget();
    const QRect client = window->rect();
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!control->isHidden()) EXPECT_TRUE(client.contains(control->geometry())) << control->metaObject()->className();
    }
    EXPECT_EQ(window->minimumSize(), window->size());
    EXPECT_EQ(window->maximumSize(), window->size());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    dialog.EndDialog(IDCANCEL);
  });
}

// Apply posts a record of its own each time; OK applies once more and
// closes; Cancel posts nothing.
TEST_F(QualityDialog, EachApplyPostsARecordOfItsOwn) {
  CTlxPcPanelBitrateDlg dialog(rates);
  dialog.vSetValues(1005, FALSE, TRUE, 24000, 48000, 320, 240, 30, TRUE, TRUE);
  const INT_PTR result = Run(dialog, [&] {
    Click(dialog, kBitrateApply);
    Click(dialog, kBitratePreset1 + 1);
    Click(dialog, kBitrateApply);
    Click(dialog, kBitrateCustom);
    Combo(dialog, kBitrateAudioBitrate).SetCurSel(3);
    Combo(dialog, kBitrateSampleRate).SetCurSel(1);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETBITRATE, 3));
  const std::vector<STLXPC_PANEL_BITRATE> records = TakeRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].nCode, 1005);
  EXPECT_EQ(records[1].nCode, 1002);
  EXPECT_EQ(records[2].nCode, 1007);
  EXPECT_EQ(records[2].nAutoBitrate, 0);
  EXPECT_EQ(records[2].nAudioBitrate, 128000);
  EXPECT_EQ(records[2].nAudioSampleRate, 44100);
  EXPECT_EQ(records[0].nAudioBitrate, 48000);

  CTlxPcPanelBitrateDlg cancelled(rates);
  cancelled.vSetValues(1005, FALSE, TRUE, 24000, 48000, 320, 240, 30, TRUE, TRUE);
  EXPECT_EQ(Run(cancelled, [&] { Click(cancelled, IDCANCEL); }), IDCANCEL);
  mfc_test::PumpFor(20);
  EXPECT_TRUE(TakeRecords().empty());
}

// A record that cannot be posted (there is no main window) is freed by the
// dialog (ASan sees a leak otherwise).
TEST_F(QualityDialog, ARecordThatCannotBePostedIsFreed) {
  CTlxPcPanelBitrateDlg dialog(rates);
  dialog.vSetValues(505, FALSE, TRUE, 24000, 48000, 320, 240, 30, TRUE, TRUE);
  Run(dialog, [&] {
    CWinApp* app = AfxGetApp();
    CWnd* mainWindow = std::exchange(app->m_pMainWnd, nullptr);
    Click(dialog, kBitrateApply);
    app->m_pMainWnd = mainWindow;
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_TRUE(TakeRecords().empty());
}

// The defaults, the automatic video bit rate in the language of the user
// interface, applied as the automatic rate class.
TEST_F(QualityDialog, TheDefaultsButtonSelectsTheCustomDefaults) {
  const struct {
    const char* language;
    const char* automatic;
  } cases[] = {
      {"1033", "auto"},
      {"1041", "自動"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const RegionBundle language(c.language);
    CTlxPcPanelBitrateDlg dialog(rates);
    dialog.vSetValues(2507, FALSE, TRUE, 44100, 256000, 640, 240, 5, TRUE, TRUE);
    Run(dialog, [&] {
      EXPECT_EQ(Selected(dialog, kBitrateVideoBitrate).ToUtf8(), "2500");
      Click(dialog, kBitrateDefaults);
      EXPECT_EQ(Selected(dialog, kBitrateAudioBitrate).ToUtf8(), "48");
      EXPECT_EQ(Selected(dialog, kBitrateSampleRate).ToUtf8(), "24");
      EXPECT_EQ(Selected(dialog, kBitrateVideoBitrate).ToUtf8(), c.automatic);
      EXPECT_EQ(Selected(dialog, kBitrateFrameRate).ToUtf8(), "30");
      EXPECT_EQ(Selected(dialog, kBitrateSize).ToUtf8(), "320x240");
      Click(dialog, IDOK);
    });
    ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETBITRATE, 1));
    const std::vector<STLXPC_PANEL_BITRATE> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nCode, 7);
    EXPECT_EQ(records[0].nAutoBitrate, TRUE);
  }
}

// The labels follow the rates twice a second; the worker has ended when the
// run returns.
TEST_F(QualityDialog, TheRateLabelsFollowTheStream) {
  CTlxPcPanelBitrateDlg dialog(rates);
  dialog.vSetValues(505, FALSE, TRUE, 24000, 48000, 320, 240, 30, TRUE, TRUE);
  Run(dialog, [&] {
    ASSERT_TRUE(PumpUntil([&] { return rateReads >= 2; }));
    ASSERT_TRUE(PumpUntil([&] {
      return dialog.GetDlgItem(kBitrateActualVideo)->GetWindowTextString().ToUtf8() != "0 kbps";
    }));
    const std::string video = dialog.GetDlgItem(kBitrateActualVideo)->GetWindowTextString().ToUtf8();
    EXPECT_TRUE(video.starts_with("100") && video.ends_with(" kbps")) << video;
    EXPECT_EQ(dialog.GetDlgItem(kBitrateActualAudio)->GetWindowTextString().ToUtf8(), "64 kbps");
    Click(dialog, IDCANCEL);
  });
  const int reads = rateReads;
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(rateReads, reads);
}

// Without a reader of its own the dialog shows the panel's rates: the live
// stream's while connected, 0 otherwise.
TEST_F(QualityDialog, TheDefaultRatesAreThePanels) {
  CWnd movie;
  movie.CreateEx(0, nullptr, u"movie", WS_POPUP, 100, 100, 640, 360, nullptr, 0);
  CTlxPcCmnErrInfo error;
  ASSERT_NE(CTlxPcPanelIf::pCreate(&movie, u"3.0.1", error), nullptr);
  collab.ravix.SetOut("videoBitrate", 777);
  collab.ravix.SetOut("audioBitrate", 96);
  auto labels = [](CDialog& dialog) {
    return dialog.GetDlgItem(kBitrateActualVideo)->GetWindowTextString().ToUtf8() + " / " +
           dialog.GetDlgItem(kBitrateActualAudio)->GetWindowTextString().ToUtf8();
  };
  for (const int state : {PANEL_STATE_TV_SHOWN, PANEL_STATE_IDLE}) {
    SCOPED_TRACE(state);
    CTlxPcPanelThread::pGetInstance()->vChangeState(state);
    CTlxPcPanelBitrateDlg dialog;
    dialog.vSetValues(505, FALSE, TRUE, 24000, 48000, 320, 240, 30, TRUE, TRUE);
    const std::string expected = state == PANEL_STATE_IDLE ? "0 kbps / 0 kbps" : "777 kbps / 96 kbps";
    Run(dialog, [&] {
      // The template shows "0 kbps" until the first reading.
      if (state == PANEL_STATE_IDLE) mfc_test::PumpFor(600);
      EXPECT_TRUE(PumpUntil([&] { return labels(dialog) == expected; })) << labels(dialog);
      dialog.EndDialog(IDCANCEL);
    });
  }
  EXPECT_TRUE(CTlxPcPanelIf::bDelete(error));
  movie.DestroyWindow();
}

// The speed-test button: its running text while it runs, then the rate or
// the error, each in the language of the user interface.
TEST_F(QualityDialog, TheSpeedTestButtonShowsTheRateOrTheError) {
  const struct {
    const char* language;
    const char* running;
    const char* failed;
  } cases[] = {
      {"1033", "connecting..", "ERROR -1"},
      {"1041", "接続中…", "エラー -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const RegionBundle language(c.language);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    tlx::win32::Descriptor far(ends[1]);
    std::string duringTest;
    STlxPcPanelSpeedTestEnv env;
    CTlxPcPanelBitrateDlg* shown = nullptr;
    int request = 0;
    env.nRequest = [&](const char* host, int port, const char*, const char*) {
      duringTest = shown->GetDlgItem(kBitrateSpeedResult)->GetWindowTextString().ToUtf8();
      EXPECT_EQ(std::string(host) + ":" + std::to_string(port), "192.0.2.7:5021");
      if (++request > 1) return -1;
      const std::string answer = "HTTP/1.1 200 OK\r\n\r\n" + std::string(1250 - 19, 'x');
      EXPECT_EQ(tlx::win32::WriteAll(far.get(), answer.data(), answer.size(), tlx::win32::DeadlineAfter(1000)), 0);
      far.reset();
      return ends[0];
    };
    DWORD tick = 0;
    env.dwTickCount = [&tick] { return std::exchange(tick, 2); };
    CTlxPcPanelBitrateDlg dialog(rates, env);
    shown = &dialog;
    dialog.vSetValues(505, FALSE, TRUE, 24000, 48000, 320, 240, 30, TRUE, TRUE);
    dialog.vSetBaseStation(u"192.0.2.7", 5021);
    Run(dialog, [&] {
      Click(dialog, kBitrateSpeedTest);
      EXPECT_EQ(duringTest, c.running);
      EXPECT_EQ(dialog.GetDlgItem(kBitrateSpeedResult)->GetWindowTextString().ToUtf8(), "5000 kbps");
      Click(dialog, kBitrateSpeedTest);
      EXPECT_EQ(dialog.GetDlgItem(kBitrateSpeedResult)->GetWindowTextString().ToUtf8(), c.failed);
      dialog.EndDialog(IDCANCEL);
    });
  }
}

}  // namespace
}  // namespace panel_test
