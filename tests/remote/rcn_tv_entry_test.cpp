// The TV channel-entry window's entry apart from the window: digits typed and
// committed by enter or a pause, the steps, the previous-channel key and what
// each asks of the window and tells the remote control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/rcn_channel_digits.h"
#include "remote/rcn_tv_entry.h"

namespace {

using Timer = RcnTvEntry::Timer;

// The remote control's channels: cable 1 to 125 or broadcast 2 to 69, every
// channel enabled except those listed.
class Channels {
 public:
  // The fake treats the whole range as valid and every channel as enabled except those in
  // `disabled`, and it records in `told` each channel the entry reports.
  explicit Channels(bool cable) : cable_(cable) {}
  // The three callbacks capture `this`, so this Channels must outlive the entry built from them.
  RcnTvEntry::Channels hooks() {
    return {[this](int channel) { return valid(channel) ? TRUE : FALSE; },
            [this](int direction, int channel) {
              // Only 1 steps up; every other direction steps down.
              const int step = direction == 1 ? 1 : -1;
              const int first = cable_ ? 1 : 2;
              const int last = cable_ ? 125 : 69;
              int at = channel;
              // The do-while moves at least one step and wraps at both ends, as cable 1 down gives
              // 125. It stops at the first channel not disabled, or back at the start when all
              // others are disabled.
              do {
                at += step;
                if (at > last) at = first;
                if (at < first) at = last;
              } while (at != channel && disabled.count(at) != 0);
              return at;
            },
            [this](const CString& channel) { told.push_back(channel.ToUtf8()); }};
  }
  bool valid(int channel) const { return channel >= (cable_ ? 1 : 2) && channel <= (cable_ ? 125 : 69); }
  // Empty in these tests, so every channel in the range is enabled.
  std::set<int> disabled;
  std::vector<std::string> told;

 private:
  bool cable_;
};

// The three digit slots between bars, with empty slots showing as nothing, such as "[||7]".
std::string Shown(const RcnTvEntry& entry) {
  const RcnChannelDigits& d = entry.digits();
  return "[" + d.hundreds.ToUtf8() + "|" + d.tens.ToUtf8() + "|" + d.units.ToUtf8() + "]";
}

// Feeds the keys of `typed` ('1'..'9', '0', 'E' enter, 'J' previous, 'P' the
// pause, '+' and '-' steps, 'u' and 'd' the step buttons).
void Feed(RcnTvEntry& entry, const std::string& typed) {
  for (char c : typed) {
    if (c == 'P') {
      entry.Pause();
    } else if (c == '+') {
      // Keys 107 and 109 are the Windows numeric-pad add and subtract codes.
      entry.Key(107);
    } else if (c == '-') {
      entry.Key(109);
    } else if (c == 'u' || c == 'd') {
      entry.Step(c == 'u' ? 1 : 0);
    } else {
      // Digits, 'E' and 'J' go in as their character codes, which double as the Windows
      // virtual-key codes for those keys.
      entry.Key(static_cast<UINT>(c));
    }
  }
}

TEST(TvEntry, TypedChannelsCommitAsTheWindowShowsThem) {
  struct Case {
    const char* what;
    bool cable;
    const char* current;  // when the window opens
    const char* typed;
    const char* expectCurrent;
    const char* expectPrevious;
    const char* expectShown;
    std::vector<std::string> told;
  } cases[] = {
      {"1, 2 and the pause commit 12", true, "4", "12P", "12", "4", "[|1|2]", {"12"}},
      {"the last three digits count", true, "4", "1257", "4", "", "[2|5|7]", {}},
      {"enter commits and shows the entry", false, "4", "15E", "15", "4", "[|1|5]", {"15"}},
      {"with cable 125 commits", true, "4", "125E", "125", "4", "[1|2|5]", {"125"}},
      {"with cable 126 does not", true, "4", "126E", "4", "", "[1|2|6]", {}},
      {"without cable 1 does not", false, "4", "1E", "4", "", "[||1]", {}},
      {"without cable 70 does not", false, "4", "70P", "4", "", "[|7|0]", {}},
      {"a 0 never begins an entry", true, "4", "0", "4", "", "[||]", {}},
      {"a 0 after a digit counts", true, "4", "10E", "10", "4", "[|1|0]", {"10"}},
      {"a digit after a commit begins anew", true, "4", "12E3", "12", "4", "[||3]", {"12"}},
      {"a 0 right after a commit is ignored", true, "4", "12E0", "12", "4", "[|1|2]", {"12"}},
      {"the pause commits before any channel was current", true, "", "7P", "7", "", "[||7]", {"7"}},
      {"a step from no channel starts at 2", true, "", "+", "3", "", "[||]", {"3"}},
      {"a step empties the display", true, "9", "12u", "10", "9", "[||]", {"10"}},
      {"down steps round the range", false, "2", "-", "69", "2", "[||]", {"69"}},
      {"the previous channel swaps", true, "4", "12E J", "4", "12", "[|1|2]", {"12", "4"}},
      {"no previous channel: the current one again", true, "4", "J", "4", "", "[||]", {"4"}},
      {"the previous channel key drops a running entry", true, "4", "12E5J", "4", "12", "[||]", {"12", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Channels channels(c.cable);
    RcnTvEntry entry(channels.hooks());
    // The first argument is left empty, and the case's text becomes the current channel.
    entry.vStart(CString(), CString(c.current));
    std::string typed = c.typed;
    // Spaces in a case's keys are only there for reading, as in "12E J", and are removed before
    // feeding.
    std::erase(typed, ' ');
    Feed(entry, typed);
    EXPECT_EQ(entry.strCurrent().ToUtf8(), c.expectCurrent);
    EXPECT_EQ(entry.strPrevious().ToUtf8(), c.expectPrevious);
    EXPECT_EQ(Shown(entry), c.expectShown);
    EXPECT_EQ(channels.told, c.told);
  }
}

// Typing a digit starts the timer and greys the digits, and each further digit restarts it. The
// pause commits, stops the timer and shows the digits white again.
TEST(TvEntry, TypingRunsTheTimerAndGreysTheDigitsACommitStopsItAndShowsThemWhite) {
  Channels channels(true);
  RcnTvEntry entry(channels.hooks());
  entry.vStart(CString(), CString(u"4"));
  EXPECT_TRUE(entry.bShowsCommitted());
  RcnTvEntry::Effects effects = entry.Key('1');
  EXPECT_EQ(effects.timer, Timer::kStart);
  EXPECT_TRUE(effects.repaint);
  EXPECT_FALSE(entry.bShowsCommitted());
  EXPECT_TRUE(entry.bTimerRunning());
  EXPECT_EQ(entry.Key('2').timer, Timer::kStart) << "each digit starts the pause again";
  effects = entry.Pause();
  EXPECT_EQ(effects.timer, Timer::kStop);
  EXPECT_TRUE(effects.repaint);
  EXPECT_TRUE(entry.bShowsCommitted());
  EXPECT_FALSE(entry.bTimerRunning());
  // Keys that are not the entry's ask for nothing.
  for (UINT key : {27u, 65u, 187u, 189u, 0x70u}) {
    effects = entry.Key(key);
    EXPECT_EQ(effects.timer, Timer::kLeave) << key;
    EXPECT_FALSE(effects.repaint) << key;
  }
  // A step with no timer running leaves the timer be.
  EXPECT_EQ(entry.Step(1).timer, Timer::kLeave);
  EXPECT_EQ(entry.Key('5').timer, Timer::kStart);
  // With a timer running from '5', a step asks to stop it.
  EXPECT_EQ(entry.Step(0).timer, Timer::kStop);
}

TEST(TvEntry, TheNumericPadTypesDigitsAndStepsAndSwaps) {
  Channels channels(true);
  RcnTvEntry entry(channels.hooks());
  entry.vStart(CString(), CString(u"4"));
  // Pad 1 and pad 0 type 1 and 0, so Enter commits 10.
  for (UINT key : {97u, 96u, 13u}) entry.Key(key);  // pad 1, pad 0, Enter
  EXPECT_EQ(entry.strCurrent().ToUtf8(), "10");
  entry.Key(106);  // the pad's multiply: the previous channel
  EXPECT_EQ(entry.strCurrent().ToUtf8(), "4");
  entry.Key(38);  // up arrow
  EXPECT_EQ(entry.strCurrent().ToUtf8(), "5");
  entry.Key(40);  // down arrow
  EXPECT_EQ(entry.strCurrent().ToUtf8(), "4");
  // Each commit, swap and step reports its channel once, in the order of the keys.
  EXPECT_EQ(channels.told, (std::vector<std::string>{"10", "4", "5", "4"}));
}

}  // namespace
