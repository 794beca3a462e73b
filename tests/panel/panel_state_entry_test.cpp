// Entering each state: what the control bar, the channel display and the
// screen saver are told, against a transcription of the state-entry table.
#include <map>
#include <sstream>

#include "panel_fixture.h"

namespace panel_test {
namespace {

// Each call as a letter and its first value. The bar: L connected look,
// C 21562, R 21575, S 21549, Q 21574, M 21572, V the volume group, D 11431,
// B the connect-dialog button in the connect button's place. The display:
// r reception, t tuner status, k the channel kind. Every window: w shown.
std::string Trace(PanelCallLog& log) {
  static const std::map<std::string, std::string> letters = {
      {"vSetConnected", "L"},     {"vEnableConnect", "C"},    {"vEnableRemocon", "R"},
      {"vEnableSetting", "S"},    {"vEnableBitrate", "Q"},    {"vEnableMultiSound", "M"},
      {"vEnableVolume", "V"},     {"vEnableConnectDlgButton", "D"}, {"vShowConnectDlgButton", "B"},
      {"vSetReception", "r"},     {"vSetTunerStatus", "t"},   {"vSetChannel", "k"},
      {"bShowConnectDialog", "c"}};
  std::ostringstream out;
  for (const PanelCall& call : log.Calls()) {
    auto letter = letters.find(call.name);
    const std::string name = letter != letters.end() ? letter->second : call.name == "vShow" ? "w" : call.name;
    out << (out.tellp() > 0 ? " " : "") << name << (call.values.empty() ? 0 : call.values[0]);
  }
  return out.str();
}

// The state-entry table: i stands for the remote button by the index (on
// for the video inputs), s for the sound-channel button by the TV status (on
// while it is non-zero).
struct Row {
  int code;
  const char* bar;
  const char* display;
  bool screenSaverOff;
};
const Row kRows[] = {
    {0x000, "", "", false},
    {0x001, "L0 C1 R0 S1 Q1 M0 V1 D1", "r0 t0", false},
    {0x010, "L0 C1 R0 S1 Q1 M0 V1 D1", "r0 t0", false},
    {0x011, "C1 R0 S1 Q1 M0 V1 D1", "r0", true},
    {0x012, "", "", false},
    {0x100, "L1 C1 Ri S1 Q1 Ms V1 D1", "r1", false},
    {0x101, "L1 C1 Ri S1 Q1 Ms V1 D1", "r1", false},
    {0x102, "L1 C1 Ri S1 Q1 Ms V1 D1", "r1", false},
    {0x110, "L1 C1 Ri S1 Q1 M0 V1 D1", "r1", false},
    {0x111, "L1 C1 Ri S1 Q1 M0 V1 D1", "r1", false},
    {0x112, "L1 C1 Ri S1 Q1 M0 V1 D1", "r1 t0", false},
    {0x200, "C1 R0 S1 Q1 M0 V1 D1", "r0", false},
    {0x201, "C1 R0 S1 Q1 M0 V1 D1", "r0", false},
    {0x210, "", "", false},
    // Playing a file: the connect button back, the display showing a file
    // with the bar, the channel panel hidden.
    {0x300, "L1 C1 Ri S1 Q1 M0 V1 D1 B0 w1", "r0 t0 k4 w1", true},
};

std::string Expected(const char* row, int index, int tvStatus) {
  std::string text = row;
  for (char& c : text) {
    if (c == 'i') c = index == 12 || index == 13 ? '1' : '0';
    if (c == 's') c = tvStatus != 0 ? '1' : '0';
  }
  return text;
}

class PanelStateEntry : public PanelFixture {
 protected:
  // The screen saver allowed again and the records cleared.
  void Reset() {
    for (UINT action : {SPI_SETSCREENSAVEACTIVE, SPI_SETPOWEROFFACTIVE, SPI_SETLOWPOWERACTIVE}) {
      SystemParametersInfoW(action, 1, nullptr, 0);
    }
    ClearLogs();
  }
};

TEST_F(PanelStateEntry, EachStateShowsItsRowOfTheTable) {
  Create();
  for (int index : {5, 12}) {
    for (int tvStatus : {0, 3}) {
      SetIndex(index);
      Controller().vChangeState(PANEL_STATE_TV_SHOWN);
      Post(WM_TLXPANEL_TVEVENT, 1, tvStatus);
      for (const Row& row : kRows) {
        Reset();
        Controller().vChangeState(row.code);
        SCOPED_TRACE(testing::Message() << std::hex << "state 0x" << row.code << std::dec << " index " << index
                                        << " TV status " << tvStatus);
        EXPECT_EQ(Controller().nGetState(), row.code);
        EXPECT_EQ(Trace(collab.windows.ctrlBar->Log()), Expected(row.bar, index, tvStatus));
        EXPECT_EQ(Trace(collab.windows.chDisp->Log()), row.display);
        const bool fileRow = row.code == PANEL_STATE_FILEPLAY;
        EXPECT_EQ(Trace(collab.wizard.Log()), fileRow ? "c0" : "");
        EXPECT_EQ(Trace(collab.windows.channel->Log()), fileRow ? "w0" : "");
        EXPECT_EQ(collab.screenSaver.Log().Count("Inhibit"), row.screenSaverOff ? 1 : 0);
      }
    }
  }

  // A code outside the table changes nothing.
  Controller().vChangeState(PANEL_STATE_TV_PINNED);
  Reset();
  Controller().vChangeState(0x105);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_TV_PINNED);
  EXPECT_EQ(CallCount(), 0u);
}

// The inhibition is taken once however often the three switches are turned
// off, and released by the first that turns them on again.
TEST_F(PanelStateEntry, IdleReleasesTheScreenSaverThatConnectingSuppressed) {
  Create();
  Controller().vChangeState(PANEL_STATE_IDLE);
  Controller().vChangeState(PANEL_STATE_CONNECTING);
  Controller().vChangeState(PANEL_STATE_CONNECTING);
  Controller().vChangeState(PANEL_STATE_TV_SHOWN);
  Controller().vChangeState(PANEL_STATE_IDLE);
  std::vector<PanelCall> calls = collab.screenSaver.Log().Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "Inhibit");
  EXPECT_EQ(calls[1].name, "UnInhibit");
  EXPECT_EQ(calls[1].values, calls[0].values) << "the cookie taken is the one given back";
}

// The tuner status is cleared on entering the video input shown with all
// panel windows, and kept on entering the others.
TEST_F(PanelStateEntry, OnlyThePinnedVideoStateClearsTheTunerStatus) {
  Create();
  for (int code : {PANEL_STATE_VIDEO_SHOWN, PANEL_STATE_VIDEO_HIDDEN, PANEL_STATE_VIDEO_PINNED}) {
    ClearLogs();
    Controller().vChangeState(code);
    EXPECT_EQ(collab.windows.chDisp->Log().Count("vSetTunerStatus"), code == PANEL_STATE_VIDEO_PINNED ? 1 : 0)
        << std::hex << code;
  }
}

}  // namespace
}  // namespace panel_test
