// What a send-command button posts while it is pressed, held and released,
// with a timer that ticks only when told to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/send_cmd_machine.h"
#include "common/tlx_pc_cmn_img_send_cmd_btn.h"

namespace {

using namespace tlx::common;

// What a machine did: its posts as a string ("P" a press, "R" a release,
// each followed by the command id), and its running timers.
struct Recorder {
  std::string posted;
  std::vector<UINT_PTR> timers;
  std::vector<UINT> intervals;
  bool active = true;
  SendCmdHooks Hooks() {
    return SendCmdHooks{
        [this](UINT message, int id) {
          posted += message == WM_TLXCMN_SENDCMD_PRESS ? "P" : message == WM_TLXCMN_SENDCMD_RELEASE ? "R" : "?";
          posted += std::to_string(id);
        },
        [this](UINT_PTR id, UINT ms) {
          timers.push_back(id);
          intervals.push_back(ms);
          return id;
        },
        [this](UINT_PTR id) { timers.erase(std::remove(timers.begin(), timers.end(), id), timers.end()); },
        [this] { return active; }};
  }
};

TEST(SendCmdMachine, PressRepeatAndReleaseFollowTheButtonAndThePointer) {
  // Steps: d down, u up, t a tick of the repeat timer, x a tick of another
  // timer, o out of the button, i back in, a the window inactive from then on,
  // l the press lost (capture lost, hidden, disabled or destroyed), n the id
  // becomes 8.
  struct Case {
    const char* what;
    int id;
    const char* steps;
    const char* posted;
    bool repeating;  // the timer runs at the end
  } cases[] = {
      {"held for three ticks", 7, "dtttu", "P7P7P7P7R7", false},
      {"still held", 7, "dt", "P7P7", true},
      {"another timer's tick", 7, "dxu", "P7R7", false},
      {"dragged out and back", 7, "dtototitu", "P7P7R7P7P7R7", false},
      {"let go outside", 7, "dou", "P7R7", false},
      {"no command", -1, "dtoitlu", "", false},
      {"window inactive", 7, "dtattu", "P7P7P7R7", false},
      {"lost while held", 7, "dtlu", "P7P7R7", false},
      {"lost twice", 7, "dllu", "P7R7", false},
      {"lost while outside", 7, "doliu", "P7R7", false},
      {"no press after a loss", 7, "dltiu", "P7R7", false},
      {"a late tick after the release", 7, "dut", "P7R7", false},
      {"the id changes while held", 7, "dtnu", "P7P7R7", false},
      {"pressed again", 7, "dudu", "P7R7P7R7", false},
  };
  for (const Case& c : cases) {
    Recorder r;
    SendCmdMachine machine(r.Hooks());
    machine.SetCommandId(c.id);
    machine.SetInterval(250);
    for (const char* s = c.steps; *s != 0; ++s) {
      switch (*s) {
        case 'd': machine.Press(); break;
        case 'u': machine.Release(); break;
        case 't': machine.Tick(kSendCmdTimer); break;
        case 'x': machine.Tick(kSendCmdTimer + 1); break;
        case 'o': machine.Move(false); break;
        case 'i': machine.Move(true); break;
        case 'a': r.active = false; break;
        case 'l': machine.Release(); break;
        case 'n': machine.SetCommandId(8); break;
        default: FAIL() << *s;
      }
    }
    EXPECT_EQ(r.posted, c.posted) << c.what;
    EXPECT_EQ(!r.timers.empty(), c.repeating) << c.what;
    EXPECT_LE(r.timers.size(), 1u) << c.what;
    for (UINT ms : r.intervals) EXPECT_EQ(ms, 250u) << c.what;
  }
}

TEST(SendCmdMachine, TheRepeatIsOneSecondUntilSet) {
  Recorder r;
  SendCmdMachine machine(r.Hooks());
  machine.SetCommandId(3);
  machine.Press();
  EXPECT_EQ(r.intervals, std::vector<UINT>{1000});
}

}  // namespace
