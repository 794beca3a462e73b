// The handlers of the controller's table, each through its thread message in
// the state that runs it: what the streams, the bar, the display and the
// channel panel are told, the state that follows, the volume and the mute.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "common/tlx_pc_cmn_app_messages.h"
#include "panel_fixture.h"

namespace panel_test {
namespace {

using tlx::test::FakePanelStream;

// The calls that show a handler's effect, fake by fake (r live stream, f file
// stream, s settings, b bar, d display, p channel panel), each with its
// values.
std::string Effects(FakePanelCollaborators& collab) {
  const std::pair<char, PanelCallLog*> logs[] = {
      {'r', &collab.ravix.Log()},           {'f', &collab.file.Log()},
      {'s', &collab.setUp.Log()},           {'b', &collab.windows.ctrlBar->Log()},
      {'d', &collab.windows.chDisp->Log()}, {'p', &collab.windows.channel->Log()}};
  // Calls outside this set are left out of the string, so an expectation stays the same when a
  // handler makes other calls as well; a name missing from this set can never appear in an
  // expected string.
  const std::set<std::string> shown = {"bSetVolume",      "bSetSelectChannel", "vSetMultiSound",    "bSetPictureCtrl",
                                       "vSetSelectChannel", "vSetVolume",      "vEnableMultiSound", "vShow",
                                       "bRequestRestart", "vSetTunerStatus",   "vSetChannel",       "bSelect"};
  // An empty result means none of the listed calls were made, which is what the "ignored" cases
  // expect.
  std::ostringstream out;
  // The array's order fixes the output's order: every live-stream call comes before every
  // file-stream call, and so on through r, f, s, b, d, p, whatever the order across fakes. Within
  // one fake the logged order is kept, so "r.bSetVolume(7000) r.bSetVolume(5200)" keeps its
  // sequence.
  for (const auto& [fake, log] : logs) {
    for (const PanelCall& call : log->Calls()) {
      if (!shown.count(call.name)) continue;
      // tellp is 0 only before the first write, so every call but the first gets a leading space,
      // e.g. "b.vShow(1) d.vShow(1)".
      out << (out.tellp() > 0 ? " " : "") << fake << '.' << call.name << '(';
      // Values are joined by commas without spaces, and a call with no values prints as
      // "r.vSetMultiSound()".
      for (size_t i = 0; i < call.values.size(); ++i) out << (i ? "," : "") << call.values[i];
      out << ')';
    }
  }
  return out.str();
}

// The condition a case starts from, set up by Prepare before its message is posted.
struct Before {
  int state;
  int index;   // a TV entry, or 12
  // For example, 24 gives 4200 + 4800 = 9000, the volume most cases keep, and 29 gives 10000, the
  // top that "up" cannot pass.
  int slider;  // the volume 4200 + 200 * slider
  bool muted;
};

// One row of kCases: the message posted after Prepare, then the state code, effects string, volume
// and mute expected once it has been handled. As the rows use them, SETCHINDEX takes 1 for next, 2
// for previous and 0 with the index in lParam. SETVOLUME takes 1 for up, 2 for down, 0 for the
// mute key and TlxAppVolumeLevel(n) for a slider position.
struct EffectCase {
  const char* what;
  Before before;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int state;
  const char* effects;
  int volume;
  bool muted;
};

// Channel 3 of the five is shown as 4 and tuned as 104 ("Four").
const EffectCase kCases[] = {
    {"show in 0x101 pins all three", {0x101, 3, 24, false}, WM_TLXPANEL_SHOWPANEL, 0, 0, 0x102,
     "b.vShow(1) b.vEnableMultiSound(0) d.vShow(1) p.vShow(1)", 9000, false},
    {"show again in 0x102 hides them", {0x102, 3, 24, false}, WM_TLXPANEL_SHOWPANEL, 0, 0, 0x101,
     "b.vShow(0) b.vEnableMultiSound(0) d.vShow(0) p.vShow(0)", 9000, false},
    {"next on an input is ignored", {0x110, 12, 24, false}, WM_TLXPANEL_SETCHINDEX, 1, 0, 0x110, "", 9000, false},
    {"previous on an input is ignored", {0x111, 12, 24, false}, WM_TLXPANEL_SETCHINDEX, 2, 0, 0x111, "", 9000,
     false},
    {"a direct index on an input is obeyed", {0x112, 12, 24, false}, WM_TLXPANEL_SETCHINDEX, 0, 3, 0x102,
     "r.bSetSelectChannel(0,3,104,1) s.vSetSelectChannel(3) b.vEnableMultiSound(0) d.vSetChannel(1,4,1) "
     "p.bSelect(3)",
     9000, false},
    {"next in 0x101 shows two and plays the next entry", {0x101, 3, 24, false}, WM_TLXPANEL_SETCHINDEX, 1, 0, 0x100,
     "r.bSetSelectChannel(0,3,105,1) s.vSetSelectChannel(4) b.vShow(1) b.vEnableMultiSound(0) d.vShow(1) "
     "d.vSetChannel(1,5,1) p.vShow(0) p.bSelect(4)",
     9000, false},
    {"an input in 0x100 goes to the video states", {0x100, 3, 24, false}, WM_TLXPANEL_SETCHINDEX, 0, 13, 0x110,
     "r.bSetSelectChannel(2,1,0,1) s.vSetSelectChannel(13) b.vEnableMultiSound(0) d.vSetChannel(3,0,0) "
     "p.bSelect(13)",
     9000, false},
    {"slider position 30 is ignored", {0x100, 3, 24, false}, WM_TLXPANEL_SETVOLUME, 0, TlxAppVolumeLevel(30), 0x100,
     "", 9000, false},
    {"slider position -1 is ignored", {0x100, 3, 24, false}, WM_TLXPANEL_SETVOLUME, 0, TlxAppVolumeLevel(-1), 0x100,
     "", 9000, false},
    {"slider position 0 sets 4200", {0x100, 3, 24, false}, WM_TLXPANEL_SETVOLUME, 0, TlxAppVolumeLevel(0), 0x100,
     "r.bSetVolume(4200) f.bSetVolume(4200) b.vSetVolume(4200,0)", 4200, false},
    {"up at the top does nothing", {0x100, 3, 29, false}, WM_TLXPANEL_SETVOLUME, 0, 1, 0x100, "", 10000, false},
    {"up from 9000 plays both streams at 9200", {0x100, 3, 24, false}, WM_TLXPANEL_SETVOLUME, 0, 1, 0x100,
     "r.bSetVolume(9200) f.bSetVolume(9200) b.vSetVolume(9200,0)", 9200, false},
    {"down while muted lowers the level only", {0x100, 3, 14, true}, WM_TLXPANEL_SETVOLUME, 0, 2, 0x100,
     "b.vSetVolume(6800,1)", 6800, true},
    {"up while muted unmutes", {0x100, 3, 14, true}, WM_TLXPANEL_SETVOLUME, 0, 1, 0x100,
     "r.bSetVolume(7000) f.bSetVolume(7000) b.vSetVolume(7000,0)", 7000, false},
    {"the mute key mutes both streams", {0x300, 3, 14, false}, WM_TLXPANEL_SETVOLUME, 0, 0, 0x300,
     "r.bSetVolume(0) f.bSetVolume(0) b.vSetVolume(7000,1)", 7000, true},
    {"the slider while muted unmutes, then sets", {0x010, 3, 14, true}, WM_TLXPANEL_SETVOLUME, 0,
     TlxAppVolumeLevel(5), 0x010,
     "r.bSetVolume(7000) r.bSetVolume(5200) f.bSetVolume(7000) f.bSetVolume(5200) b.vSetVolume(7000,0) "
     "b.vSetVolume(5200,0)",
     5200, false},
    {"volume in 0x111 shows two", {0x111, 12, 24, false}, WM_TLXPANEL_SETVOLUME, 0, 2, 0x110,
     "r.bSetVolume(8800) f.bSetVolume(8800) b.vSetVolume(8800,0) b.vShow(1) b.vEnableMultiSound(0) d.vShow(1) "
     "p.vShow(0)",
     8800, false},
    {"volume has no cell in 0x011", {0x011, 3, 24, false}, WM_TLXPANEL_SETVOLUME, 0, 1, 0x011, "", 9000, false},
    {"the sound channel in 0x101 shows two", {0x101, 3, 24, false}, WM_TLXPANEL_SETMULTISOUND, 0, 0, 0x100,
     "r.vSetMultiSound() b.vShow(1) b.vEnableMultiSound(0) d.vShow(1) p.vShow(0)", 9000, false},
    {"tuner kind 2 with value 0", {0x100, 3, 24, false}, WM_TLXPANEL_TVEVENT, 2, 0, 0x100,
     "b.vEnableMultiSound(0) d.vSetTunerStatus(2)", 9000, false},
    {"tuner kind 1 with value 3", {0x102, 3, 24, false}, WM_TLXPANEL_TVEVENT, 1, 3, 0x102,
     "b.vEnableMultiSound(1) d.vSetTunerStatus(1)", 9000, false},
    {"another tuner kind clears", {0x101, 3, 24, false}, WM_TLXPANEL_TVEVENT, 4, 3, 0x101,
     "b.vEnableMultiSound(0) d.vSetTunerStatus(0)", 9000, false},
    {"the tuner status is dropped while an input plays", {0x110, 12, 24, false}, WM_TLXPANEL_TVEVENT, 1, 3, 0x110,
     "", 9000, false},
    {"maximised: hidden", {0x100, 3, 24, false}, WM_TLXPANEL_SYSCOMMAND, SC_MAXIMIZE, 0, 0x101,
     "b.vShow(0) b.vEnableMultiSound(0) d.vShow(0) p.vShow(0)", 9000, false},
    {"restored: all three", {0x111, 12, 24, false}, WM_TLXPANEL_SYSCOMMAND, SC_RESTORE, 0, 0x112,
     "b.vShow(1) b.vEnableMultiSound(0) d.vShow(1) d.vSetTunerStatus(0) p.vShow(1)", 9000, false},
    {"another system command", {0x100, 3, 24, false}, WM_TLXPANEL_SYSCOMMAND, SC_MINIMIZE, 0, 0x100, "", 9000,
     false},
    {"the hide timer hides a pinned panel", {0x102, 3, 24, false}, WM_TLXPANEL_HIDETIMER, 0, 0, 0x101,
     "b.vShow(0) b.vEnableMultiSound(0) d.vShow(0) p.vShow(0)", 9000, false},
    {"a restart", {0x110, 12, 24, false}, WM_TLXPANEL_GRAPHRESTART, 2, 0, 0x201,
     "b.vEnableMultiSound(0) b.bRequestRestart(2)", 9000, false},
};

class PanelHandlers : public PanelFixture {
 protected:
  // SetIndex comes first because it plays the index through a channel command. That command can
  // leave another state (an input in 0x100 goes to 0x110), so TV_SHOWN is entered again before the
  // volume is set. A muted case posts the mute key after the level, so the muted level is the
  // slider's. ForceState comes last, and its log clearing means Effects sees only the case's own
  // message.
  void Prepare(const Before& before) {
    SetIndex(before.index);
    Controller().vChangeState(PANEL_STATE_TV_SHOWN);
    Post(WM_TLXPANEL_SETVOLUME, 0, TlxAppVolumeLevel(before.slider));
    if (before.muted) Post(WM_TLXPANEL_SETVOLUME, 0, 0);
    ForceState(before.state);
  }
};

// All rows share one panel and one controller; each Prepare resets index, volume, mute and state,
// so no row depends on the one before.
TEST_F(PanelHandlers, EachHandlerTellsItsWindowsAndStreams) {
  CTlxPcPanelIf& panel = Create();
  for (const EffectCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Prepare(c.before);
    Post(c.message, c.wParam, c.lParam);
    // std::hex prints a wrong state in the same hexadecimal form as the table.
    EXPECT_EQ(Controller().nGetState(), c.state) << std::hex << Controller().nGetState();
    EXPECT_EQ(Effects(collab), c.effects);
    EXPECT_EQ(panel.lGetVolume(), c.volume);
    // bIsMuting returns a BOOL, so any nonzero value counts as muted.
    EXPECT_EQ(panel.bIsMuting() != FALSE, c.muted);
  }
}

// A stream that refuses the level keeps the volume and the mute as they were
// and its record becomes the panel's.
TEST_F(PanelHandlers, AStreamThatRefusesTheVolumeChangesNothing) {
  CTlxPcPanelIf& panel = Create();
  // Each stream refuses in turn while the other accepts; Prepare resets the level to 9000 unmuted
  // each time, so an accepted "up" would show 9200.
  for (FakePanelStream* failing : {&collab.ravix, &collab.file}) {
    Prepare({PANEL_STATE_TV_SHOWN, 3, 24, false});
    // The class id is 1 for the live stream and 2 for the file stream, so the check on the panel's
    // record tells which stream's record it took.
    const CTlxPcCmnErrInfo record(2, failing == &collab.ravix ? 1 : 2, 174, 11, 0);
    failing->SetErrInfo(record);
    // The queued answer serves only the next bSetVolume, so the mute below queues another refusal.
    failing->Answers().Queue("bSetVolume", {FALSE});
    Post(WM_TLXPANEL_SETVOLUME, 0, 1);
    EXPECT_EQ(panel.lGetVolume(), 9000);
    EXPECT_FALSE(panel.bIsMuting());
    EXPECT_EQ(collab.windows.ctrlBar->Log().Count("vSetVolume"), 0);
    CTlxPcCmnErrInfo got;
    panel.vGetLastErrorInfo(got);
    EXPECT_EQ(std::make_tuple(got.nGetProId(), got.nGetClassId(), got.nGetLine(), got.nGetErrId()),
              std::make_tuple(2, record.nGetClassId(), 174, 11));

    failing->Answers().Queue("bSetVolume", {FALSE});
    // lParam 0 is the mute key, as in kCases.
    Post(WM_TLXPANEL_SETVOLUME, 0, 0);
    EXPECT_FALSE(panel.bIsMuting()) << "a refused mute leaves the sound on";
  }
}

// Records of channel numbers select their channel without changing the
// index: hiding the windows first where the state shows them, and going by
// the record's index or the controller's as the cell says.
TEST_F(PanelHandlers, AChannelNumberRecordSelectsWithoutChangingTheIndex) {
  CTlxPcPanelIf& panel = Create();
  // recordIndex 12 is an input, for which the label is not checked; number 0 tunes nothing.
  struct Case {
    const char* what;
    int state;
    int recordIndex;
    int number;
    int nextState;
    const char* effects;
    // Every row but the last uses this label; the last passes one starting with U+FFFE to show
    // that it reaches the display unchanged.
    std::u16string label = u"Seven";
  };
  const Case cases[] = {
      {"hiding by the record", 0x100, 12, 0, 0x111,
       "r.bSetSelectChannel(1,1,0,1) b.vShow(0) b.vEnableMultiSound(0) d.vShow(0) d.vSetChannel(2,0,0) p.vShow(0) "
       "p.bSelect(12)"},
      {"hiding, pinned: by the controller's index", 0x112, 12, 0, 0x101,
       "r.bSetSelectChannel(1,1,0,1) b.vShow(0) b.vEnableMultiSound(0) d.vShow(0) d.vSetChannel(2,0,0) p.vShow(0) "
       "p.bSelect(12)"},
      {"hidden, number 0: nothing is tuned", 0x101, 5, 0, 0x101,
       "b.vEnableMultiSound(0) d.vSetChannel(1,7,1) p.bSelect(5)"},
      {"hidden, a number", 0x111, 5, 111, 0x101,
       "r.bSetSelectChannel(0,3,111,1) b.vEnableMultiSound(0) d.vSetChannel(1,7,1) p.bSelect(5)"},
      {"a label that starts with U+FFFE is shown as it is", 0x111, 5, 111, 0x101,
       "r.bSetSelectChannel(0,3,111,1) b.vEnableMultiSound(0) d.vSetChannel(1,7,1) p.bSelect(5)", u"\ufffeSeven"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetIndex(3);
    ForceState(c.state);
    auto* record = new CTlxPcCmnWmNotifySetChNumber;
    record->m_nIndex = c.recordIndex;
    record->m_nChNumber = c.number;
    // The second number is what the display is given, as the 7 in every d.vSetChannel(1,7,1)
    // expected.
    record->m_nSecondChNumber = 7;
    std::copy(c.label.begin(), c.label.end(), record->m_szLabel);
    // The facade returns once the record is posted, so Sync is needed before anything is checked.
    ASSERT_TRUE(panel.bNotifySetChNumber(record));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(Controller().nGetState(), c.nextState) << std::hex << Controller().nGetState();
    EXPECT_EQ(Effects(collab), c.effects);
    // The index stays at the 3 that SetIndex gave it in every row, whichever index the record
    // carries.
    EXPECT_EQ(panel.nGetChIndex(), 3);
    if (c.recordIndex != 12) {
      // ForceState cleared the display's log, so the first vSetChannel is the one this record
      // caused.
      EXPECT_EQ(collab.windows.chDisp->Log().CallsOf("vSetChannel")[0].text, c.label);
    }
  }
  // Without a record nothing happens.
  ForceState(PANEL_STATE_TV_SHOWN);
  // lParam 0 stands for no record at all.
  Post(WM_TLXPANEL_SETCHNUMBER, 0, 0);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_TV_SHOWN);
  // CallCount sums every fake's log, the busy dialog's included, so any call anywhere fails this.
  EXPECT_EQ(CallCount(), 0u);
}

TEST_F(PanelHandlers, PictureValuesGoToTheLiveStream) {
  CTlxPcPanelIf& panel = Create();
  ForceState(PANEL_STATE_CONNECTING);
  // The picture values travel as a pointer in wParam; the state is CONNECTING, not a playing
  // state.
  ASSERT_TRUE(panel.bNotifySetPictureCtrl(reinterpret_cast<WPARAM>(new STLXPC_SETUP_PICTURE{1, 2, 3, 4, 5}), 0));
  ASSERT_TRUE(Sync());
  // Values gives {-999} when no bSetPictureCtrl was logged, so a missing call fails with a clear
  // value; the five values arrive in their order.
  EXPECT_EQ(Values(collab.ravix.Log(), "bSetPictureCtrl"), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace panel_test
