// The controller's table cell by cell, through the real entry points: the
// facade's calls on this (the user-interface) thread, thread messages with
// a wait until the controller has handled them, and the stream's notify
// from the stream's own thread. Every cell, with the channel index on a TV
// entry and again on video input 1, gives its facade result (or error
// line), its next state and its handler's first characteristic call for each
// of its column's events, against a transcription of the table written here;
// an empty or ignored cell changes nothing.
//
// The heap records of 0x508 and 0x511 are counted as they are freed
// (support/heap_hooks.h): a free of a watched address is noted, and an
// address handed out again is no longer watched.
#include <QCursor>
#include <atomic>
#include <sstream>

#include "panel_fixture.h"
#include "support/heap_hooks.h"

namespace {

std::atomic<const void*> g_watched[2] = {nullptr, nullptr};
std::atomic<int> g_freed[2] = {0, 0};

}  // namespace

void tlx::test::HeapBlockMade(void* block, std::size_t) {
  for (std::atomic<const void*>& watched : g_watched) {
    const void* expected = block;
    watched.compare_exchange_strong(expected, nullptr);
  }
}

void tlx::test::HeapBlockFreed(void* block) {
  for (int i = 0; i < 2; ++i) {
    if (g_watched[i].load() == block) ++g_freed[i];
  }
}

namespace panel_test {
namespace {

// The table as the panel's description gives it, one line a state, one
// token a column: "." empty, "i" ignore; the handlers: st start-up, in
// initialise, cu clean-up, cq connect request, cs connect sequence, nc
// notify while connecting, co connect result, dq disconnect request, sp
// stop, ca cancel, ns notify while stopping, dr disconnect result, sb
// standby, qn qc qs qp qf quit (not connected, connecting, stopping,
// playing, file play), pf play file, sf stop file play; v ve vs volume
// (alone, with extend, with show); se ss sound (extend, show); s2 s3 show
// two, three; hp hide panels; ex extend; te timer expired; t1 t2 t3 index
// in the TV states (shown, hidden, pinned) and v1 v2 v3 in the video
// states; n1 n2 n3 number (hiding, hiding pinned, hidden); y1 y2 system
// command (TV, video); ts TV status; rs restart; pi picture.
struct Row {
  int code;
  const char* cells;
};
const Row kTable[] = {
    {0x000, ".  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  ."},
    {0x001, "st qn i  i  .  in cu i  i  i  i  .  .  .  .  .  .  .  .  .  .  .  .  ."},
    {0x010, ".  qn cq i  .  i  cu cs i  i  i  .  .  v  .  s2 .  .  .  .  .  .  .  pf"},
    {0x011, ".  qc i  i  .  i  cu i  co ca i  .  .  .  .  .  .  .  .  nc .  .  pi ."},
    {0x012, ".  qc i  i  .  i  cu i  i  i  dr .  .  .  .  .  .  .  .  ns .  .  .  ."},
    {0x100, ".  qp i  dq sb i  i  i  i  sp i  t1 n1 ve se s3 y1 ex te .  ts rs pi ."},
    {0x101, ".  qp i  dq sb i  i  i  i  sp i  t2 n3 vs ss s3 y1 .  .  .  ts rs pi ."},
    {0x102, ".  qp i  dq sb i  i  i  i  sp i  t3 n2 ve se hp y1 ex te .  ts rs pi ."},
    {0x110, ".  qp i  dq sb i  i  i  i  sp i  v1 n1 ve .  s3 y2 ex te .  .  rs pi ."},
    {0x111, ".  qp i  dq sb i  i  i  i  sp i  v2 n3 vs .  s3 y2 .  .  .  .  rs pi ."},
    {0x112, ".  qp i  dq sb i  i  i  i  sp i  v3 n2 ve .  hp y2 ex te .  .  rs pi ."},
    {0x200, ".  qs i  i  .  i  i  i  i  .  dr .  .  .  .  .  .  .  .  ns .  .  .  ."},
    {0x201, ".  .  i  .  .  i  i  i  i  sp i  .  .  .  .  .  .  .  .  .  .  .  .  ."},
    {0x210, ".  .  i  i  .  i  i  i  i  .  i  .  .  .  .  .  .  .  .  .  .  .  .  ."},
    {0x300, ".  qf .  sf .  .  .  .  .  .  .  .  .  v  .  .  .  .  .  .  .  .  .  pf"},
};

std::vector<std::string> Cells(const Row& row) {
  std::istringstream in(row.cells);
  std::vector<std::string> cells;
  for (std::string cell; in >> cell;) cells.push_back(cell);
  return cells;
}

// The facade's answer for an empty cell of its columns.
struct EmptyAnswer {
  int column;
  BOOL result;
  int line;
};
const EmptyAnswer kEmptyAnswers[] = {{0, FALSE, 1518}, {1, TRUE, 0},  {2, FALSE, 1537},
                                     {3, FALSE, 1549}, {4, TRUE, 0},  {23, TRUE, 0}};
const EmptyAnswer* EmptyAnswerOf(int column) {
  for (const EmptyAnswer& answer : kEmptyAnswers) {
    if (answer.column == column) return &answer;
  }
  return nullptr;
}

bool Tv(int state) { return state < 0x110; }
bool Input(int index) { return index == 12 || index == 13; }
int Shown(int state) { return Tv(state) ? 0x100 : 0x110; }
int Hidden(int state) { return Tv(state) ? 0x101 : 0x111; }
int Pinned(int state) { return Tv(state) ? 0x102 : 0x112; }

// A channel command on a list of five: type 0 takes the value, 1 and 2 step
// (wrapping) unless an input plays.
int NextIndex(int index, int type, int value) {
  if (type == 0) return value;
  if (Input(index)) return index;
  if (type == 1) return index + 1 < 5 ? index + 1 : 0;
  return (index <= 0 ? 5 : index) - 1;
}

// What one event does: the call that shows its handler ran ("fake.name",
// empty for none, "timer" for the hide timer started) and the next state.
struct Outcome {
  std::string call;
  int state;
};
using Expect = std::function<Outcome(const std::string& token, int state, int index)>;

// One event of a column: what fires it (a facade call answers its result,
// a message -1) and what a filled cell expects of it.
struct Event {
  std::string what;
  std::function<int()> fire;
  Expect expect;
};

class PanelCells : public PanelFixture {
 protected:
  void SetUp() override {
    Create();
    collab.setUp.SetMediaFileName(u"/videos/clip.mp4");
    // The cursor away from the movie and the panel windows, and seen by the
    // user-interface thread, so extend finds it outside them all.
    QCursor::setPos(50, 300);
    POINT seen;
    GetCursorPos(&seen);
  }
  // The channel index (3 or 12), volume 9000 unmuted, the hide timer
  // stopped, the connect dialog closed, the streams given the controller's
  // callbacks (a clean-up takes them), the state forced and the records
  // cleared.
  void Prepare(int state, int index) {
    if (Controller().nGetChIndex() != index) SetIndex(index);
    if (Controller().nGetVolume() != 9000 || Controller().bIsMuting()) {
      Controller().vChangeState(PANEL_STATE_TV_SHOWN);
      Post(WM_TLXPANEL_SETVOLUME, 0, 24 * 65536 + 3);
    }
    Controller().vAskHideTimer(FALSE, 0, 0);
    ASSERT_TRUE(Sync());
    if (collab.wizard.bIsShowConnectDialog()) collab.wizard.bShowConnectDialog(0, nullptr);
    AttachCallbacks();
    placement_ = WINDOWPLACEMENT{sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {}, {}, {10, 20, 650, 500}};
    ForceState(state);
  }
  // The first call of any fake, as "tag.name"; empty when none.
  std::string FirstCall() {
    const std::pair<const char*, PanelCallLog*> logs[] = {
        {"r", &collab.ravix.Log()},          {"f", &collab.file.Log()},
        {"s", &collab.setUp.Log()},          {"z", &collab.wizard.Log()},
        {"c", &collab.remocon.Log()},        {"d", &collab.windows.chDisp->Log()},
        {"b", &collab.windows.ctrlBar->Log()}, {"p", &collab.windows.channel->Log()},
        {"busy", &collab.windows.busy->Log()}};
    std::pair<uint64_t, std::string> first{UINT64_MAX, ""};
    for (const auto& [tag, log] : logs) {
      std::vector<PanelCall> calls = log->Calls();
      if (!calls.empty() && calls[0].sequence < first.first) {
        first = {calls[0].sequence, std::string(tag) + "." + calls[0].name};
      }
    }
    return first.second;
  }
  bool HideTimerRuns() {
    for (const auto& timer : collab.clock.Timers()) {
      if (timer.owner == Controller().m_nThreadID) return true;
    }
    return false;
  }

  // A thread message, handled before it returns.
  std::function<int()> Message(UINT message, WPARAM wParam, LPARAM lParam) {
    return [message, wParam, lParam] {
      Post(message, wParam, lParam);
      return -1;
    };
  }
  std::function<int()> Facade(std::function<BOOL(CTlxPcPanelIf&)> call) {
    return [call] { return call(*CTlxPcPanelIf::pGetInstance()); };
  }

  // The events of every column, with what each token expects of them.
  std::map<int, std::vector<Event>> Events();

  // The notify from the stream's thread while the controller thread waits
  // in a call of its own (a remote button's flash): the state must not move
  // and no fake is called; then what the notify posted is handled.
  void CheckNotify(const Row& row, const std::string& token, int index, int event, int ok);

  // The main frame's placement the quit handlers store.
  WINDOWPLACEMENT placement_{};
};

Outcome Same(const std::string&, int state, int) { return {"", state}; }

std::map<int, std::vector<Event>> PanelCells::Events() {
  std::map<int, std::vector<Event>> events;
  WINDOWPLACEMENT* placement = &placement_;
  // The facade's columns.
  events[0] = {{"bInit", Facade([placement](CTlxPcPanelIf& p) { return p.bInit(placement); }),
                [](const std::string&, int state, int) { return Outcome{"busy.nRun", state}; }}};
  events[1] = {{"bQuit", Facade([placement](CTlxPcPanelIf& p) { return p.bQuit(placement); }),
                [](const std::string& token, int state, int) {
                  return Outcome{token == "qp" || token == "qf" ? "c.bGetRcnDispPos" : "s.bSetLastMainWindowPosInfo",
                                 state};
                }}};
  events[2] = {{"bConnect", Facade([](CTlxPcPanelIf& p) { return p.bConnect(); }),
                [](const std::string&, int state, int) { return Outcome{"z.bIsShowConnectDialog", state}; }}};
  events[3] = {{"bDisconnect", Facade([](CTlxPcPanelIf& p) { return p.bDisconnect(); }),
                [](const std::string& token, int state, int) {
                  return token == "dq" ? Outcome{"z.bIsShowWizard", state} : Outcome{"c.bGetRcnDispPos", 0x010};
                }}};
  events[4] = {{"bSetStandby", Facade([](CTlxPcPanelIf& p) { return p.bSetStandby(); }),
                [](const std::string&, int state, int) { return Outcome{"c.bGetRcnDispPos", state}; }}};
  events[23] = {{"bPlayFileSrc", Facade([](CTlxPcPanelIf& p) { return p.bPlayFileSrc(0); }),
                 [](const std::string&, int, int) { return Outcome{"z.bIsShowConnectDialog", 0x300}; }}};
  // The busy dialog's and the connection's messages.
  events[5] = {{"0x501", Message(WM_TLXPANEL_INITIALIZE, 0, 0),
                [](const std::string&, int, int) { return Outcome{"s.bLoad", 0x010}; }}};
  events[6] = {{"0x502", Message(WM_TLXPANEL_CLEANUP, 0, 0),
                [](const std::string&, int, int) { return Outcome{"r.bCleanup", 0x210}; }}};
  events[7] = {{"0x503", Message(WM_TLXPANEL_CONNECT, 0, 0),
                [](const std::string&, int, int) { return Outcome{"s.bGetRavixBaseInfo", 0x011}; }}};
  events[8] = {{"0x504 playing", Message(WM_TLXPANEL_CONNECTRESULT, 1, 0),
                [](const std::string&, int, int index) {
                  return Outcome{"b.vSetConnected", Input(index) ? 0x110 : 0x100};
                }},
               {"0x504 failed", Message(WM_TLXPANEL_CONNECTRESULT, 0, 4),
                [](const std::string&, int, int) { return Outcome{"b.vSetConnected", 0x010}; }}};
  events[9] = {{"0x505", Message(WM_TLXPANEL_DISCONNECT, 0, 0),
                [](const std::string& token, int, int) { return Outcome{"d.vShow", token == "ca" ? 0x012 : 0x200}; }}};
  events[10] = {{"0x506 stopped", Message(WM_TLXPANEL_DISCONNECTRESULT, 1, 0),
                 [](const std::string&, int, int) { return Outcome{"b.vSetConnected", 0x010}; }},
                {"0x506 failed", Message(WM_TLXPANEL_DISCONNECTRESULT, 0, 5),
                 [](const std::string&, int, int) { return Outcome{"b.vSetConnected", 0x010}; }}};
  // The channel commands: a TV entry, an input, next and previous.
  auto index = [](int type, int value) -> Expect {
    return [type, value](const std::string& token, int state, int from) {
      const bool videoFamily = token[0] == 'v';
      if (videoFamily && type != 0) return Outcome{"", state};
      const int to = NextIndex(from, type, value);
      // The hidden states show two first; the others start with the list.
      const std::string call = token[1] == '2' ? "d.vShow" : "s.nGetChannelCount";
      if (token == "t1") return Outcome{call, Input(to) ? 0x110 : state};
      if (token == "t3") return Outcome{call, Input(to) ? 0x112 : state};
      if (token == "v3") return Outcome{call, Input(to) ? 0x112 : 0x102};
      return Outcome{call, Input(to) ? 0x110 : 0x100};
    };
  };
  events[11] = {{"(0, 3)", Message(WM_TLXPANEL_SETCHINDEX, 0, 3), index(0, 3)},
                {"(0, 12)", Message(WM_TLXPANEL_SETCHINDEX, 0, 12), index(0, 12)},
                {"(1, 0)", Message(WM_TLXPANEL_SETCHINDEX, 1, 0), index(1, 0)},
                {"(2, 0)", Message(WM_TLXPANEL_SETCHINDEX, 2, 0), index(2, 0)}};
  // The number records: by the record's index (hiding) or the controller's.
  auto number = [](int recordIndex) -> std::function<int()> {
    return [recordIndex] {
      auto* record = new CTlxPcCmnWmNotifySetChNumber;
      record->m_nIndex = recordIndex;
      record->m_nChNumber = 100 + recordIndex;
      Post(WM_TLXPANEL_SETCHNUMBER, reinterpret_cast<WPARAM>(record), 0);
      return -1;
    };
  };
  auto numbered = [](int recordIndex) -> Expect {
    return [recordIndex](const std::string& token, int, int from) {
      const int decides = token == "n1" ? recordIndex : from;
      return Outcome{token == "n3" ? "r.bSetSelectChannel" : "d.vShow", Input(decides) ? 0x111 : 0x101};
    };
  };
  events[12] = {{"record 5", number(5), numbered(5)},
                {"record 12", number(12), numbered(12)},
                {"no record", Message(WM_TLXPANEL_SETCHNUMBER, 0, 0), Same}};
  events[13] = {{"volume up", Message(WM_TLXPANEL_SETVOLUME, 0, 1), [](const std::string& token, int state, int) {
                   return Outcome{"r.bSetVolume", token == "vs" ? Shown(state) : state};
                 }}};
  events[14] = {{"sound", Message(WM_TLXPANEL_SETMULTISOUND, 0, 0), [](const std::string& token, int state, int) {
                   return Outcome{"r.vSetMultiSound", token == "ss" ? 0x100 : state};
                 }}};
  events[15] = {{"show", Message(WM_TLXPANEL_SHOWPANEL, 0, 0), [](const std::string& token, int state, int) {
                   if (token == "s2") return Outcome{"d.vShow", state};
                   return Outcome{"d.vShow", token == "s3" ? Pinned(state) : Hidden(state)};
                 }}};
  events[16] = {{"maximise", Message(WM_TLXPANEL_SYSCOMMAND, SC_MAXIMIZE, 0),
                 [](const std::string&, int state, int) { return Outcome{"d.vShow", Hidden(state)}; }},
                {"restore", Message(WM_TLXPANEL_SYSCOMMAND, SC_RESTORE, 0),
                 [](const std::string&, int state, int) { return Outcome{"d.vShow", Pinned(state)}; }},
                {"minimise", Message(WM_TLXPANEL_SYSCOMMAND, SC_MINIMIZE, 0), Same}};
  events[17] = {{"extend", Message(WM_TLXPANEL_EXTENDTIMER, 0, 0),
                 [](const std::string&, int state, int) { return Outcome{"timer", state}; }}};
  events[18] = {{"timer", Message(WM_TLXPANEL_HIDETIMER, 0, 0),
                 [](const std::string&, int state, int) { return Outcome{"d.vShow", Hidden(state)}; }}};
  events[20] = {{"tuner", Message(WM_TLXPANEL_TVEVENT, 2, 0),
                 [](const std::string&, int state, int) { return Outcome{"b.vEnableMultiSound", state}; }}};
  for (WPARAM reason : {0, 2}) {
    events[21].push_back({"restart " + std::to_string(reason), Message(WM_TLXPANEL_GRAPHRESTART, reason, 0),
                          [](const std::string&, int, int) { return Outcome{"b.vEnableConnect", 0x201}; }});
  }
  events[22] = {{"picture",
                 [] {
                   Post(WM_TLXPANEL_SETPICTURECTRL, reinterpret_cast<WPARAM>(new STLXPC_SETUP_PICTURE{1, 2, 3, 4, 5}),
                        0);
                   return -1;
                 },
                 [](const std::string&, int state, int) { return Outcome{"r.bSetPictureCtrl", state}; }},
                {"no picture", Message(WM_TLXPANEL_SETPICTURECTRL, 0, 0), Same}};
  return events;
}

void PanelCells::CheckNotify(const Row& row, const std::string& token, int index, int event, int ok) {
  SCOPED_TRACE(testing::Message() << "notify " << event << ", ok " << ok);
  Prepare(row.code, index);
  collab.ravix.Hold("bSendFlashBuffers");
  ASSERT_TRUE(Controller().PostThreadMessage(WM_TLXPANEL_REMOTEBUTTON, 1, 1));
  ASSERT_TRUE(collab.ravix.WaitHeld());
  ClearLogs();
  ASSERT_TRUE(collab.ravix.WaitDelivered(collab.ravix.FireNotify(event, ok, ok ? 0 : 7)));
  EXPECT_EQ(Controller().nGetState(), row.code);
  EXPECT_EQ(FirstCall(), "");
  collab.ravix.Release();
  ASSERT_TRUE(Sync());
  // What the notify posted: the connection's result while connecting, the
  // stop's while stopping (a stop has nothing to post at event 8).
  Outcome outcome{"", row.code};
  if (token == "nc") outcome = {"b.vSetConnected", ok ? (Input(index) ? 0x110 : 0x100) : 0x010};
  if (token == "ns" && !ok) outcome = {"b.vSetConnected", 0x010};
  EXPECT_EQ(Controller().nGetState(), outcome.state);
  EXPECT_EQ(FirstCall(), outcome.call);
}

TEST_F(PanelCells, EveryCellAnswersAsTheTableSays) {
  const std::map<int, std::vector<Event>> events = Events();
  for (int index : {3, 12}) {
    for (const Row& row : kTable) {
      const std::vector<std::string> cells = Cells(row);
      ASSERT_EQ(cells.size(), 24u) << std::hex << row.code;
      for (int column = 0; column < 24; ++column) {
        const std::string& token = cells[column];
        SCOPED_TRACE(testing::Message() << std::hex << "state 0x" << row.code << std::dec << " index " << index
                                        << " column " << column << " cell " << token);
        if (column == 19) {
          for (auto [event, ok] : {std::pair{8, 1}, std::pair{0, 0}}) CheckNotify(row, token, index, event, ok);
          continue;
        }
        for (const Event& event : events.at(column)) {
          SCOPED_TRACE(event.what);
          Prepare(row.code, index);
          // The disconnect question is answered yes.
          if (token == "dq") presenter->Answer(IDOK);
          const int result = event.fire();
          const int state = Controller().nGetState();
          EXPECT_GE(nPanelStateRow(state), 0) << std::hex << state;
          const EmptyAnswer* empty = EmptyAnswerOf(column);
          if (token == "." || token == "i") {
            EXPECT_EQ(state, row.code);
            EXPECT_EQ(FirstCall(), "");
            EXPECT_FALSE(HideTimerRuns());
            if (empty != nullptr) {
              EXPECT_EQ(result, token == "." ? empty->result : TRUE);
              CTlxPcCmnErrInfo error;
              CTlxPcPanelIf::pGetInstance()->vGetLastErrorInfo(error);
              if (token == "." && !empty->result) {
                EXPECT_EQ(error.nGetLine(), empty->line);
              }
            }
            continue;
          }
          if (empty != nullptr) {
            EXPECT_TRUE(result);
          }
          const Outcome outcome = event.expect(token, row.code, index);
          EXPECT_EQ(state, outcome.state) << std::hex << state;
          if (outcome.call == "timer") {
            EXPECT_TRUE(HideTimerRuns());
          } else {
            EXPECT_EQ(FirstCall(), outcome.call);
          }
          if (token == "qs") {
            EXPECT_EQ(collab.setUp.Log().Count("bSave"), 1);
          } else if (token == "qn" || token == "qc") {
            EXPECT_EQ(collab.windows.busy->Log().Count("nRun"), 1);
          }
        }
      }
    }
  }
  EXPECT_EQ(presenter->unexpected(), 0);
}

// The records that travel with 0x508 and 0x511 are freed once in every
// state, handled or not; null records do nothing. 0x513 flashes the sound
// buffers in every state when both its values are set.
TEST_F(PanelCells, RecordsAreFreedOnceAndTheRemoteButtonActsEverywhere) {
  for (const Row& row : kTable) {
    SCOPED_TRACE(testing::Message() << std::hex << "state 0x" << row.code);
    const std::vector<std::string> cells = Cells(row);
    Prepare(row.code, 3);
    auto* number = new CTlxPcCmnWmNotifySetChNumber;
    number->m_nIndex = 5;
    number->m_nChNumber = 105;
    auto* picture = new STLXPC_SETUP_PICTURE{1, 2, 3, 4, 5};
    g_watched[0] = number;
    g_watched[1] = picture;
    g_freed[0] = 0;
    g_freed[1] = 0;
    Post(WM_TLXPANEL_SETCHNUMBER, reinterpret_cast<WPARAM>(number), 0);
    Post(WM_TLXPANEL_SETPICTURECTRL, reinterpret_cast<WPARAM>(picture), 0);
    EXPECT_EQ(g_freed[0].load(), 1);
    EXPECT_EQ(g_freed[1].load(), 1);
    g_watched[0] = nullptr;
    g_watched[1] = nullptr;
    EXPECT_EQ(collab.ravix.Log().Count("bSetSelectChannel"), cells[12] == "." ? 0 : 1);
    EXPECT_EQ(collab.ravix.Log().Count("bSetPictureCtrl"), cells[22] == "." ? 0 : 1);

    Prepare(row.code, 3);
    for (auto [pressed, repeat] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{0, 0}, std::pair{1, 1}}) {
      Post(WM_TLXPANEL_REMOTEBUTTON, pressed, repeat);
    }
    EXPECT_EQ(collab.ravix.Log().Count("bSendFlashBuffers"), 1);
    EXPECT_EQ(Controller().nGetState(), row.code);
  }
}

}  // namespace
}  // namespace panel_test
