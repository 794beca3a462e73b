// What the controller decides without touching anything, as tables: the
// channel arithmetic, the volume commands, the values loaded from the
// settings, how a quality result applies, where the remote window goes and
// what a key asks for.
#include "panel/panel_rules.h"

#include <gtest/gtest.h>

#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/keys.h"
#include "mfc/message_ids.h"
#include "panel/hot_keys.h"

namespace {

// One channel command and its expected outcome: the current index, the remembered TV index, the
// command type (0 direct, 1 next, 2 previous, as the rows use them), the direct value, the channel
// count, then the expected index and TV index.
struct ChannelCase {
  int index, lastTv, type, value, count;
  int expectIndex, expectLastTv;
};

// Next and previous wrap at the ends of the list; for example, next at index 4 of 5 gives (4+1)
// mod 5 = 0. Rows starting at index 12 or 13 stay where they are and keep their TV index, and a
// zero count leaves both indexes unchanged.
TEST(PanelRules, ChannelCommandsWrapRoundAndLeaveTheInputsAlone) {
  const ChannelCase cases[] = {
      {4, 4, 1, 0, 5, 0, 0},      // next on the last of five: the first
      {0, 0, 2, 0, 5, 4, 4},      // previous on the first: the last
      {-1, -1, 2, 0, 5, 4, 4},    // previous without a channel: the last
      {-1, -1, 1, 0, 5, 0, 0},    // next without a channel: the first
      {2, 2, 1, 0, 5, 3, 3},
      {12, 3, 1, 0, 5, 12, 3},    // next and previous mean nothing on an input
      {13, 3, 2, 0, 5, 13, 3},
      {2, 2, 1, 0, 0, 2, 2},      // nor with an empty list
      {-1, -1, 2, 0, 0, -1, -1},
      {3, 3, 0, 12, 5, 12, 3},    // an input keeps the TV index it left
      {12, 3, 0, 4, 5, 4, 4},
      {12, 3, 0, 13, 5, 13, 3},
      {2, 2, 0, 9, 5, 9, 9},      // a direct index is taken as it is
  };
  // Every row is checked on both outputs, and a failure prints the index, type and value that
  // produced it.
  for (const ChannelCase& c : cases) {
    // The inputs go in by value and the result comes back as a pair, so the function has no state
    // to reset between rows.
    const SPanelChannelStep step = PanelNewChannelIndex(c.index, c.lastTv, c.type, c.value, c.count);
    EXPECT_EQ(step.index, c.expectIndex) << c.index << " type " << c.type << " value " << c.value;
    EXPECT_EQ(step.lastTvIndex, c.expectLastTv) << c.index << " type " << c.type << " value " << c.value;
  }
}

// One volume command: the command code (0 toggle, 1 up, 2 down, or a slider position made with
// TlxAppVolumeLevel), the current level and mute flag, then the expected action and level.
struct VolumeCase {
  int command, volume;
  bool muted;
  ePanelVolumeAction action;
  int level;
};

// The rows keep levels on a scale from 4200 to 10000 in steps of 200. Up from 9800 is clamped to
// 10000, and down at 4200 does nothing. Slider position 29 gives 4200 + 29*200 = 10000, so
// position 30 and -1 fall off the scale and give kNone.
TEST(PanelRules, VolumeCommandsStayOnTheScale) {
  using A = ePanelVolumeAction;
  const VolumeCase cases[] = {
      {0, 7000, false, A::kToggleMute, 7000},
      {0, 7000, true, A::kToggleMute, 7000},
      {1, 9000, false, A::kLevel, 9200},
      {1, 9800, false, A::kLevel, 10000},
      {1, 10000, false, A::kNone, 0},         // up at the top does nothing
      {1, 7000, true, A::kUnmute, 7000},      // up while muted only unmutes
      {2, 7000, true, A::kLevel, 6800},       // down while muted lowers the level
      {2, 4400, false, A::kLevel, 4200},
      {2, 4200, false, A::kNone, 0},
      {TlxAppVolumeLevel(0), 7000, false, A::kLevel, 4200},
      {TlxAppVolumeLevel(29), 7000, true, A::kUnmuteThenLevel, 10000},
      {TlxAppVolumeLevel(30), 7000, false, A::kNone, 0},  // the slider's last position
      {TlxAppVolumeLevel(-1), 7000, false, A::kNone, 0},
      {4, 7000, false, A::kNone, 0},
  };
  for (const VolumeCase& c : cases) {
    const SPanelVolumeStep step = PanelVolumeCommand(c.command, c.volume, c.muted);
    EXPECT_EQ(step.action, c.action) << std::hex << c.command << std::dec << " at " << c.volume;
    // Only actions that set a level carry one worth checking; kNone and kToggleMute leave level
    // unspecified.
    if (c.action != A::kNone && c.action != A::kToggleMute) {
      EXPECT_EQ(step.level, c.level) << c.command;
    }
  }
}

// Stored volumes off the 200-step scale between 4200 and 10000 load as 10000; 4300, 4199, -1 and
// 20000 are all replaced. Channels from -1 to 13 load unchanged, and anything else (14, 99, -2)
// loads as -1.
TEST(PanelRules, DamagedStoredValuesLoadAsTheirDefaults) {
  const std::pair<int, int> volumes[] = {{20000, 10000}, {4300, 10000}, {4199, 10000}, {-1, 10000},
                                         {4200, 4200},   {8800, 8800},  {10000, 10000}};
  for (auto [stored, loaded] : volumes) EXPECT_EQ(nPanelLoadedVolume(stored), loaded) << stored;
  const std::pair<int, int> channels[] = {{99, -1}, {14, -1}, {-2, -1}, {-1, -1}, {0, 0}, {11, 11}, {13, 13}};
  for (auto [stored, loaded] : channels) EXPECT_EQ(nPanelLoadedChannel(stored), loaded) << stored;
}

TEST(PanelRules, AQualityResultAppliesByWhatChanged) {
  using Q = ePanelQualityApply;
  // The two base records differ only in their second field, which the case labels call automatic.
  const STLXPC_PANEL_BITRATE manual{3003, 0, 48000, 24000, 320, 240, 30, 1};
  const STLXPC_PANEL_BITRATE automatic{3003, 1, 48000, 24000, 320, 240, 30, 1};
  // The record is taken by value, so each case edits a copy and the bases stay unchanged for the
  // next row.
  auto with = [](STLXPC_PANEL_BITRATE record, auto change) {
    change(record);
    return record;
  };
  struct Case {
    const char* what;
    STLXPC_PANEL_BITRATE current, result;
    Q apply;
  };
  // A change of nCode alone is applied by itself when automatic is off and is ignored when it is
  // on. A change to any other field, or a code change the labels call custom to preset or preset
  // to custom, applies everything.
  const Case cases[] = {
      {"same values", manual, manual, Q::kNothing},
      {"preset only, automatic off", manual, with(manual, [](auto& r) { r.nCode = 1005; }), Q::kCodeOnly},
      {"preset only, automatic on", automatic, with(automatic, [](auto& r) { r.nCode = 1005; }), Q::kNothing},
      {"custom to preset", with(manual, [](auto& r) { r.nCode = 3007; }), manual, Q::kAll},
      {"preset to custom", manual, with(manual, [](auto& r) { r.nCode = 3007; }), Q::kAll},
      {"automatic switched", manual, automatic, Q::kAll},
      {"audio bit rate", manual, with(manual, [](auto& r) { r.nAudioBitrate = 128000; }), Q::kAll},
      {"sample rate", manual, with(manual, [](auto& r) { r.nAudioSampleRate = 44100; }), Q::kAll},
      {"width", manual, with(manual, [](auto& r) { r.nVideoWidth = 640; }), Q::kAll},
      {"height", manual, with(manual, [](auto& r) { r.nVideoHeight = 480; }), Q::kAll},
      {"frame rate", manual, with(manual, [](auto& r) { r.nFrameRate = 15; }), Q::kAll},
      {"AVC", manual, with(manual, [](auto& r) { r.nUseAvc = 0; }), Q::kAll},
  };
  for (const Case& c : cases) EXPECT_EQ(PanelQualityApply(c.current, c.result), c.apply) << c.what;
}

// The position is chosen in order: the reported point, then the remembered one, then the main
// window's top-right corner, and it is then clamped onto the screen.
TEST(PanelRules, TheRemoteWindowShowsWhereItWasOrBesideThePlayerAndOnTheScreen) {
  // A point counts as absent only when both coordinates are -1; a single -1 still counts as given.
  const POINT none{-1, -1};
  const RECT main{100, 50, 740, 530};
  struct Case {
    POINT reported, remembered;
    RECT main;
    int width, height;
    POINT expect;
  };
  // On a 1280x1024 screen, x is clamped to at most 1071 and y to at most 513, as the 5000,5000 row
  // shows, and negative coordinates clamp to 0. A main window whose right edge is 1100 lands at
  // 1071, and a zero-sized screen gives 0,0 whatever was reported.
  const Case cases[] = {
      {{300, 200}, {10, 10}, main, 1280, 1024, {300, 200}},   // the reported position first
      {{-1, 200}, {10, 10}, main, 1280, 1024, {0, 200}},      // one -1 is a position too (kept on screen)
      {none, {10, 20}, main, 1280, 1024, {10, 20}},           // then the remembered one
      {none, none, main, 1280, 1024, {740, 50}},              // then beside the player
      {none, none, {100, 50, 1100, 530}, 1280, 1024, {1071, 50}},  // against the screen's edge
      {{5000, 5000}, none, main, 1280, 1024, {1071, 513}},
      {none, none, main, 0, 0, {0, 0}},
      {{300, 200}, none, main, 0, 0, {0, 0}},
      {{-50, -60}, none, main, 1280, 1024, {0, 0}},
  };
  for (const Case& c : cases) {
    const POINT point = PanelRemoconWindowPoint(c.reported, c.remembered, c.main, c.width, c.height);
    EXPECT_EQ(point.x, c.expect.x) << c.reported.x << "," << c.reported.y << " on " << c.width;
    EXPECT_EQ(point.y, c.expect.y) << c.reported.x << "," << c.reported.y << " on " << c.width;
  }
}

// One key message and its context flags, with the action expected and the answer the handler
// returns: 1 when the key was taken, 0 when it was passed on.
struct KeyCase {
  UINT message;
  UINT key;
  bool control;
  bool repeat;
  bool playing;
  bool alter;
  bool maximised;
  ePanelKeyAction action;
  int answer;
};

TEST(PanelRules, EveryShortcutOfTheKeyTable) {
  using K = ePanelKeyAction;
  // F5 to F8 are built as offsets from VK_F1, since the virtual-key codes for F1 to F12 are
  // consecutive.
  constexpr UINT D = WM_KEYDOWN;
  constexpr UINT S = WM_SYSKEYDOWN;
  constexpr UINT F5 = VK_F1 + 4, F6 = VK_F1 + 5, F7 = VK_F1 + 6, F8 = VK_F1 + 7;
  // message, key, Control, repeat, playing (connected or file), AlterChChangeKey, maximised
  const KeyCase cases[] = {
      {D, VK_SPACE, false, false, true, false, false, K::kNone, 1},
      {D, VK_SUBTRACT, false, false, true, false, false, K::kNone, 1},
      {D, VK_LEFT, false, false, false, false, false, K::kVolumeDown, 1},
      {D, VK_RIGHT, false, false, false, false, false, K::kVolumeUp, 1},
      {D, 'L', true, false, false, false, false, K::kBitrate, 1},
      {D, F7, false, false, false, false, false, K::kBitrate, 1},
      {D, 'M', true, false, false, false, false, K::kMuteToggle, 1},
      {D, F8, false, false, false, false, false, K::kMuteToggle, 1},
      {D, 'P', true, false, false, false, false, K::kSetting, 1},
      {D, VK_F12, false, false, false, false, false, K::kSetting, 1},
      {D, 'R', true, false, true, false, false, K::kRemocon, 1},
      {D, F6, false, false, true, false, false, K::kRemocon, 1},
      {D, 'R', true, false, false, false, false, K::kNone, 1},  // not playing: nothing
      {D, F6, false, false, false, false, false, K::kNone, 1},
      {D, 'S', true, false, true, false, false, K::kDisconnect, 1},
      {D, F5, false, false, true, false, false, K::kDisconnect, 1},
      {D, 'S', true, false, false, false, false, K::kConnect, 1},
      {D, F5, false, false, false, false, false, K::kConnect, 1},
      {D, 'W', true, false, false, false, false, K::kClose, 1},
      {D, VK_UP, false, false, true, false, false, K::kNextChannel, 1},
      {D, VK_DOWN, false, false, true, false, false, K::kPreviousChannel, 1},
      {D, VK_UP, false, false, true, true, false, K::kPreviousChannel, 1},  // AlterChChangeKey swaps them
      {D, VK_DOWN, false, false, true, true, false, K::kNextChannel, 1},
      {D, 'L', false, false, false, false, false, K::kNone, 1},  // letters are taken and do nothing
      {D, 'W', false, false, true, false, false, K::kNone, 1},
      {D, 'A', true, false, true, false, false, K::kNone, 1},
      {S, VK_RETURN, false, false, true, false, false, K::kMaximize, 1},  // Alt+Enter
      {S, VK_RETURN, false, false, true, false, true, K::kRestore, 1},
      {S, VK_RETURN, false, true, true, false, false, K::kNone, 0},  // repeated
      {S, 'F', false, false, true, false, false, K::kNone, 0},
      {WM_KEYUP, VK_LEFT, false, false, true, false, false, K::kNone, 0},
      {WM_CHAR, 'a', false, false, true, false, false, K::kNone, 0},
  };
  // Plain WM_KEYDOWN keys are all answered 1, even when they do nothing. Keys such as R and F6 act
  // only while playing, and S and F5 switch between connect and disconnect on the same flag. A
  // repeated Alt+Enter, any other Alt key, key-ups and characters answer 0.
  for (const KeyCase& c : cases) {
    // Bit 30 of lParam is the previous-key-state flag Windows sets on auto-repeat, so it is set
    // here to mark a repeat. wParam carries the virtual-key code.
    const MSG msg{nullptr, c.message, c.key, c.repeat ? LPARAM{1} << 30 : 0, 0, {0, 0}};
    const SPanelKey key = PanelHotKey(msg, c.control, c.playing, c.alter, c.maximised);
    EXPECT_EQ(key.action, c.action) << std::hex << c.message << " " << c.key;
    EXPECT_EQ(key.answer, c.answer) << std::hex << c.message << " " << c.key;
  }
}

}  // namespace
