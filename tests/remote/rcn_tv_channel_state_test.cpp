// The TV remote's channel state: the ranges, stepping through the enabled
// channels, the key entry and its timer (a scripted timer here).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "remote/rcn_tv_channel_state.h"

namespace {

// A timer the test fires by hand: it records what is set and killed.
class ScriptedTimer : public RcnEntryTimer {
 public:
  // Set logs the delay and returns ids 101, 102 and so on; Kill logs the id. The TIMERPROC is
  // dropped, so a timer fires only when the test calls vTimerProc itself.
  explicit ScriptedTimer(std::vector<std::string>& log) : log_(log) {}
  UINT_PTR Set(UINT elapseMs, TIMERPROC) override {
    log_.push_back("set " + std::to_string(elapseMs));
    // Pre-increment from 100 makes the first id 101, which the timer test's "kill 101" and 102
    // depend on.
    return ++next_;
  }
  void Kill(UINT_PTR id) override { log_.push_back("kill " + std::to_string(id)); }

 private:
  // Refers to the fixture's log; state_ is declared after timer_ and so is destroyed first, which
  // keeps this reference valid for the timer's whole life.
  std::vector<std::string>& log_;
  UINT_PTR next_ = 100;
};

// Arrays sized by the state's own channel counts, to be passed to vSetSelectTVRcnInfo.
struct Flags {
  int cable[RcnTvChannelState::kCableChannels];
  int broadcast[RcnTvChannelState::kBroadcastChannels];
};

// The flags with the channels of `enabled` set (cable or broadcast numbering).
Flags FlagsOf(bool cable, const std::set<int>& enabled) {
  Flags flags;
  // The arrays start uninitialized, so both are zeroed before the enabled channels are set.
  std::fill(std::begin(flags.cable), std::end(flags.cable), 0);
  std::fill(std::begin(flags.broadcast), std::end(flags.broadcast), 0);
  for (int channel : enabled) {
    if (cable) {
      // Cable numbering starts at 1, so channel n sits at index n-1.
      flags.cable[channel - 1] = 1;
    } else {
      // Broadcast numbering starts at 2, so channel n sits at index n-2; channel 69 lands at index
      // 67.
      flags.broadcast[channel - 2] = 1;
    }
  }
  return flags;
}

class TvChannelState : public testing::Test {
 protected:
  // A fresh state in mode 2 (the channel-entry window's), current channel
  // 4 and no previous one.
  void setUp(bool cable, const std::set<int>& enabled, int mode = 2) {
    const Flags flags = FlagsOf(cable, enabled);
    // The state owns the scripted timer, which writes into this fixture's log.
    state_ = std::make_unique<RcnTvChannelState>(std::make_unique<ScriptedTimer>(timer_));
    state_->vSetSelectTVRcnInfo(mode, cable ? 1 : 0, 4, 9, flags.cable, flags.broadcast);
    // Clearing after setup leaves only the timer calls caused by the test's keys.
    timer_.clear();
  }
  std::string current() const {
    CString previous, current;
    // strGetLastCh fills both strings at once; each helper keeps one of them.
    state_->strGetLastCh(previous, current);
    return current.ToUtf8();
  }
  std::string previous() const {
    CString previous, current;
    state_->strGetLastCh(previous, current);
    return previous.ToUtf8();
  }
  void keys(const std::vector<UINT>& keys) {
    for (UINT key : keys) state_->vSetTvCh(key);
  }

  std::vector<std::string> timer_;
  std::unique_ptr<RcnTvChannelState> state_;
};

TEST_F(TvChannelState, RangesAndSteps) {
  struct Case {
    bool cable;
    std::set<int> enabled;
    int direction;
    int channel;
    int expected;
  };
  // Direction 1 steps up and wraps, as 125 goes to 1 and 9 to 5; direction 0 steps down and wraps,
  // as 5 goes to 9. With no channel enabled, 50 stays 50. Channels outside the range, such as 126,
  // 0 and -3 for cable or 1 and 70 for broadcast, come back unchanged.
  const Case cases[] = {
      {true, {1}, 1, 125, 1},  {true, {1}, 0, 1, 1},       {true, {}, 1, 50, 50},   {true, {5, 9}, 1, 5, 9},
      {true, {5, 9}, 0, 5, 9}, {true, {5, 9}, 1, 9, 5},    {true, {5}, 7, 5, 5},    {false, {2}, 1, 69, 2},
      {false, {69}, 0, 2, 69}, {false, {2, 30}, 0, 30, 2}, {false, {10}, 1, 1, 1},  {false, {10}, 1, 70, 70},
      {true, {10}, 1, 126, 126}, {true, {10}, 0, 0, 0},    {true, {10}, 1, -3, -3},
  };
  for (const Case& c : cases) {
    setUp(c.cable, c.enabled);
    EXPECT_EQ(c.expected, state_->nUpDownCh(c.direction, c.channel))
        << (c.cable ? "cable " : "broadcast ") << c.direction << " from " << c.channel;
  }
  setUp(true, {});
  EXPECT_TRUE(state_->bIsCableOn());
  for (int channel : {1, 125}) EXPECT_TRUE(state_->bIsValidCh(channel)) << channel;
  for (int channel : {0, 126}) EXPECT_FALSE(state_->bIsValidCh(channel)) << channel;
  setUp(false, {});
  EXPECT_FALSE(state_->bIsCableOn());
  for (int channel : {2, 69}) EXPECT_TRUE(state_->bIsValidCh(channel)) << channel;
  for (int channel : {1, 70}) EXPECT_FALSE(state_->bIsValidCh(channel)) << channel;
}

TEST_F(TvChannelState, KeySequences) {
  // Enter is 13, the arrows are 38 and 40, pad 1 and pad 2 are 97 and 98, and 187 is the plus key.
  constexpr UINT kEnter = 13, kE = 'E', kJ = 'J', kUp = 38, kDown = 40, kPad1 = 97, kPad2 = 98, kPlusKey = 187;
  struct Case {
    const char* what;
    bool cable;
    std::vector<UINT> keys;
    const char* entry;
    const char* current;
    const char* previous;
  };
  // Only channels 4 and 7 are enabled, so up from 4 gives 7 and down from 4 wraps to 7. An entry
  // keeps its last three digits, as 1234 shows 234. An out-of-range entry such as 126 stays shown
  // but commits nothing.
  const Case cases[] = {
      {"a leading 0 is dropped", true, {'0', '1', '2'}, "12", "4", ""},
      {"the last three digits", true, {'1', '2', '3', '4'}, "234", "4", ""},
      {"a 0 after a digit counts", true, {'1', '0', kEnter}, "10", "10", "4"},
      {"Enter commits", true, {kPad1, kPad2, kEnter}, "12", "12", "4"},
      {"E commits", true, {'1', '2', kE}, "12", "12", "4"},
      {"126 is no cable channel", true, {'1', '2', '6', kEnter}, "126", "4", ""},
      {"70 is no broadcast channel", false, {'7', '0', kEnter}, "70", "4", ""},
      {"J swaps with the previous", true, {'1', '2', kEnter, kJ}, "12", "4", "12"},
      {"J without a previous", true, {kJ}, "", "4", ""},
      {"up steps to the next enabled", true, {kUp}, "", "7", "4"},
      {"the plus key too", true, {kPlusKey}, "", "7", "4"},
      {"down wraps", true, {kDown}, "", "7", "4"},
      {"a digit after a commit starts anew", true, {'1', '2', kEnter, '3'}, "3", "12", "4"},
      {"other keys do nothing", true, {'A', 'Z', 27}, "", "4", ""},
  };
  for (const Case& c : cases) {
    setUp(c.cable, c.cable ? std::set<int>{4, 7} : std::set<int>{4, 7});
    keys(c.keys);
    EXPECT_EQ(c.entry, state_->strGetEntry().ToUtf8()) << c.what;
    EXPECT_EQ(c.current, current()) << c.what;
    EXPECT_EQ(c.previous, previous()) << c.what;
  }

  // With the database's TV remote (mode 1) the keys do nothing.
  setUp(true, {4, 7}, 1);
  keys({'1', '2', kEnter, kUp});
  EXPECT_EQ("", state_->strGetEntry().ToUtf8());
  EXPECT_EQ("4", current());
  EXPECT_EQ(std::vector<std::string>{}, timer_);
}

// '1' sets timer 101; '2' kills it and sets 102. Firing the stale 101 does nothing, while firing
// 102 commits 12 and resets the id to 0.
TEST_F(TvChannelState, TheEntryTimerCommitsOnlyWithACurrentChannel) {
  setUp(true, {});
  keys({'1'});
  keys({'2'});
  EXPECT_EQ((std::vector<std::string>{"set 3000", "kill 101", "set 3000"}), timer_);
  EXPECT_EQ(102u, state_->nGetTimerId());
  RcnTvChannelState::vTimerProc(nullptr, WM_TIMER, 101, 0);
  EXPECT_EQ("4", current()) << "a stopped timer's id is ignored";
  RcnTvChannelState::vTimerProc(nullptr, WM_TIMER, 102, 0);
  EXPECT_EQ("12", current());
  EXPECT_EQ(0u, state_->nGetTimerId());

  // No current channel: the pause commits nothing, Enter still does.
  state_->vSetLastCh(u"");
  // Digits 3 and 5 set timers 103 and 104; firing 104 with an empty current channel commits
  // nothing and keeps the entry, which Enter then commits.
  keys({'3', '5'});
  RcnTvChannelState::vTimerProc(nullptr, WM_TIMER, state_->nGetTimerId(), 0);
  EXPECT_EQ("", current());
  EXPECT_EQ("35", state_->strGetEntry().ToUtf8());
  keys({13});
  EXPECT_EQ("35", current());

  // Enter and the step keys stop the timer.
  timer_.clear();
  // '1' sets timer 105 and the up arrow kills it.
  keys({'1', 38});
  EXPECT_EQ((std::vector<std::string>{"set 3000", "kill 105"}), timer_);
}

TEST_F(TvChannelState, SplittingIntoDigits) {
  setUp(true, {});
  struct Case {
    const char16_t* text;
    const char* digits;
  };
  // Unlike key entry, the split keeps the first three characters, so 1234 gives 1|2|3; shorter
  // texts fill from the units, so 7 gives ||7.
  const Case cases[] = {{u"", "||"}, {u"7", "||7"}, {u"12", "|1|2"}, {u"125", "1|2|5"}, {u"1234", "1|2|3"}};
  for (const Case& c : cases) {
    state_->vSplitString(c.text);
    CString hundreds, tens, units;
    state_->vGetDigits(hundreds, tens, units);
    EXPECT_EQ(c.digits, hundreds.ToUtf8() + "|" + tens.ToUtf8() + "|" + units.ToUtf8());
  }
}

}  // namespace
