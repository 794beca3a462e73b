// The controller's table cell by cell, through the real entry points: the
// facade's calls on this (the user-interface) thread, thread messages with
// a wait until the controller has handled them, and the stream's notify
// from the stream's own thread. Each cell whose handler the panel has gives
// its facade result, its next state and its handler's first characteristic
// call, against a transcription of the table written here; an empty or
// ignored cell changes nothing. The connection handlers' cells are the
// connect sequence's to check.
//
// The heap records of 0x508 and 0x511 are counted as they are freed: this
// program puts its own operator new and delete before those of the process,
// which hand every block on; delete notes when a watched address is freed,
// new stops watching an address that is handed out again.
#include <dlfcn.h>

#include <QCursor>
#include <atomic>
#include <sstream>

#include "panel_fixture.h"

namespace {

std::atomic<const void*> g_watched[2] = {nullptr, nullptr};
std::atomic<int> g_freed[2] = {0, 0};

void Note(void* block) {
  for (int i = 0; i < 2; ++i) {
    if (block != nullptr && g_watched[i].load() == block) ++g_freed[i];
  }
}

// The operator delete this program's stands before (the C++ library's, or
// a sanitizer's).
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The C++ library's sized delete calls the plain one, which is this
// program's again: a block is noted once.
thread_local bool t_inSizedDelete = false;

void* operator new(std::size_t size) {
  static const auto next = Next<void* (*)(std::size_t)>("_Znwm");
  void* block = next(size);
  for (std::atomic<const void*>& watched : g_watched) {
    const void* expected = block;
    watched.compare_exchange_strong(expected, nullptr);
  }
  return block;
}

void operator delete(void* block) noexcept {
  static const auto next = Next<void (*)(void*)>("_ZdlPv");
  if (!t_inSizedDelete) Note(block);
  next(block);
}
void operator delete(void* block, std::size_t size) noexcept {
  static const auto next = Next<void (*)(void*, std::size_t)>("_ZdlPvm");
  Note(block);
  t_inSizedDelete = true;
  next(block, size);
  t_inSizedDelete = false;
}

namespace panel_test {
namespace {

// The table as the panel's description gives it, one line a state, one
// token a column: "." empty, "i" ignore, "x" a connection handler; the
// others are the handlers checked here: qn, qc, qs the quit handlers (not
// connected, connecting, stopping); v, ve, vs volume (alone, with extend,
// with show); se, ss sound (extend, show); s2, s3 show two, three; hp hide
// panels; ex extend; te timer expired; t1 t2 t3 index in the TV states
// (shown, hidden, pinned) and v1 v2 v3 in the video states; n1 n2 n3 number
// (hiding, hiding pinned, hidden); y1 y2 system command (TV, video); ts TV
// status; rs restart; pi picture.
struct Row {
  int code;
  const char* cells;
};
const Row kTable[] = {
    {0x000, ".  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  ."},
    {0x001, "x  qn i  i  .  x  x  i  i  i  i  .  .  .  .  .  .  .  .  .  .  .  .  ."},
    {0x010, ".  qn x  i  .  i  x  x  i  i  i  .  .  v  .  s2 .  .  .  .  .  .  .  x"},
    {0x011, ".  qc i  i  .  i  x  i  x  x  i  .  .  .  .  .  .  .  .  x  .  .  pi ."},
    {0x012, ".  qc i  i  .  i  x  i  i  i  x  .  .  .  .  .  .  .  .  x  .  .  .  ."},
    {0x100, ".  x  i  x  x  i  i  i  i  x  i  t1 n1 ve se s3 y1 ex te .  ts rs pi ."},
    {0x101, ".  x  i  x  x  i  i  i  i  x  i  t2 n3 vs ss s3 y1 .  .  .  ts rs pi ."},
    {0x102, ".  x  i  x  x  i  i  i  i  x  i  t3 n2 ve se hp y1 ex te .  ts rs pi ."},
    {0x110, ".  x  i  x  x  i  i  i  i  x  i  v1 n1 ve .  s3 y2 ex te .  .  rs pi ."},
    {0x111, ".  x  i  x  x  i  i  i  i  x  i  v2 n3 vs .  s3 y2 .  .  .  .  rs pi ."},
    {0x112, ".  x  i  x  x  i  i  i  i  x  i  v3 n2 ve .  hp y2 ex te .  .  rs pi ."},
    {0x200, ".  qs i  i  .  i  i  i  i  .  x  .  .  .  .  .  .  .  .  x  .  .  .  ."},
    {0x201, ".  .  i  .  .  i  i  i  i  x  i  .  .  .  .  .  .  .  .  .  .  .  .  ."},
    {0x210, ".  .  i  i  .  i  i  i  i  .  i  .  .  .  .  .  .  .  .  .  .  .  .  ."},
    {0x300, ".  x  .  x  .  .  .  .  .  .  .  .  .  v  .  .  .  .  .  .  .  .  .  x"},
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

// What one event does: the call that shows its handler ran ("fake.name",
// empty for none) and the state that follows.
struct Outcome {
  std::string call;
  int state;
};

bool Tv(int state) { return state < 0x110; }
int Shown(int state) { return Tv(state) ? 0x100 : 0x110; }
int Hidden(int state) { return Tv(state) ? 0x101 : 0x111; }
int Pinned(int state) { return Tv(state) ? 0x102 : 0x112; }

// One event of a column, the outcome a token expects of it.
struct Event {
  WPARAM wParam;
  LPARAM lParam;
  std::function<Outcome(const std::string& token, int state)> expect;
};

class PanelCells : public PanelFixture {
 protected:
  void SetUp() override {
    Create();
    AttachCallbacks();
    // The cursor away from the movie and the panel windows, and seen by the
    // user-interface thread, so extend finds it outside them all.
    QCursor::setPos(50, 300);
    POINT seen;
    GetCursorPos(&seen);
  }
  // Index 3 (a TV entry), volume 9000 unmuted, the hide timer stopped, the
  // state forced and the records cleared.
  void Prepare(int state) {
    if (Controller().nGetChIndex() != 3) SetIndex(3);
    if (Controller().nGetVolume() != 9000 || Controller().bIsMuting()) {
      Controller().vChangeState(PANEL_STATE_TV_SHOWN);
      Post(WM_TLXPANEL_SETVOLUME, 0, 24 * 65536 + 3);
    }
    Controller().vAskHideTimer(FALSE, 0, 0);
    ASSERT_TRUE(Sync());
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
};

// The events of each message column, with what each token expects.
std::map<int, std::vector<Event>> MessageEvents() {
  auto none = [](const std::string&, int state) { return Outcome{"", state}; };
  std::map<int, std::vector<Event>> events;
  auto volume = [](const std::string& token, int state) {
    return Outcome{"r.bSetVolume", token == "vs" ? Shown(state) : state};
  };
  events[13] = {{0, 1, volume}};
  events[14] = {{0, 0, [](const std::string& token, int state) {
                   return Outcome{"r.vSetMultiSound", token == "ss" ? 0x100 : state};
                 }}};
  events[15] = {{0, 0, [](const std::string& token, int state) {
                   if (token == "s2") return Outcome{"d.vShow", state};
                   if (token == "s3") return Outcome{"d.vShow", Pinned(state)};
                   return Outcome{"d.vShow", Hidden(state)};  // hp
                 }}};
  events[17] = {{0, 0, [](const std::string&, int state) { return Outcome{"timer", state}; }}};
  events[18] = {{0, 0, [](const std::string&, int state) { return Outcome{"d.vShow", Hidden(state)}; }}};
  // Channel commands: a TV entry, an input, next.
  auto index = [](int target) {
    return [target](const std::string& token, int state) {
      const bool video = token[0] == 'v';
      const bool toInput = target == 12;
      if (target < 0 && video) return Outcome{"", state};  // next on an input
      // The hidden states show two first; the others start with the list.
      const std::string call = token[1] == '2' ? "d.vShow" : "s.nGetChannelCount";
      if (token == "t1") return Outcome{call, toInput ? 0x110 : state};
      if (token == "t3") return Outcome{call, toInput ? 0x112 : state};
      if (token == "v3") return Outcome{call, toInput ? 0x112 : 0x102};
      return Outcome{call, toInput ? 0x110 : 0x100};
    };
  };
  events[11] = {{0, 3, index(3)}, {0, 12, index(12)}, {1, 0, index(-1)}};
  events[16] = {{SC_MAXIMIZE, 0, [](const std::string&, int state) { return Outcome{"d.vShow", Hidden(state)}; }},
                {SC_RESTORE, 0, [](const std::string&, int state) { return Outcome{"d.vShow", Pinned(state)}; }},
                {SC_MINIMIZE, 0, none}};
  events[20] = {{2, 0, [](const std::string&, int state) { return Outcome{"b.vEnableMultiSound", state}; }}};
  events[21] = {{0, 0, [](const std::string&, int) { return Outcome{"b.vEnableConnect", 0x201}; }}};
  return events;
}

TEST_F(PanelCells, EveryCellAnswersAsTheTableSays) {
  const std::map<int, std::vector<Event>> events = MessageEvents();
  for (const Row& row : kTable) {
    const std::vector<std::string> cells = Cells(row);
    ASSERT_EQ(cells.size(), 24u) << std::hex << row.code;
    for (int column = 0; column < 24; ++column) {
      const std::string& token = cells[column];
      if (token == "x") continue;
      SCOPED_TRACE(testing::Message() << std::hex << "state 0x" << row.code << std::dec << " column " << column
                                      << " cell " << token);
      // The facade's columns.
      if (const auto* empty = std::find_if(std::begin(kEmptyAnswers), std::end(kEmptyAnswers),
                                           [column](const EmptyAnswer& a) { return a.column == column; });
          empty != std::end(kEmptyAnswers)) {
        Prepare(row.code);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        CTlxPcPanelIf& panel = *CTlxPcPanelIf::pGetInstance();
        const BOOL result = column == 0   ? panel.bInit(&placement)
                            : column == 1 ? panel.bQuit(&placement)
                            : column == 2 ? panel.bConnect()
                            : column == 3 ? panel.bDisconnect()
                            : column == 4 ? panel.bSetStandby()
                                          : panel.bPlayFileSrc(0);
        EXPECT_EQ(Controller().nGetState(), row.code);
        if (token == ".") {
          EXPECT_EQ(result, empty->result);
          CTlxPcCmnErrInfo error;
          panel.vGetLastErrorInfo(error);
          if (!empty->result) {
            EXPECT_EQ(error.nGetLine(), empty->line);
          }
          EXPECT_EQ(FirstCall(), "");
        } else if (token == "i") {
          EXPECT_TRUE(result);
          EXPECT_EQ(FirstCall(), "");
        } else {  // the quit handlers
          EXPECT_TRUE(result);
          EXPECT_EQ(FirstCall(), "s.bSetLastMainWindowPosInfo");
          EXPECT_EQ(collab.windows.busy->Log().Count("nRun"), token == "qs" ? 0 : 1);
          EXPECT_EQ(collab.setUp.Log().Count("bSave"), token == "qs" ? 1 : 0);
        }
        continue;
      }
      // The notify from the stream's thread.
      if (column == 19) {
        Prepare(row.code);
        for (auto [event, ok] : {std::pair{8, 1}, std::pair{0, 0}}) {
          ASSERT_TRUE(collab.ravix.WaitDelivered(collab.ravix.FireNotify(event, ok, 0)));
        }
        ASSERT_TRUE(Sync());
        EXPECT_EQ(Controller().nGetState(), row.code);
        EXPECT_EQ(FirstCall(), "");
        continue;
      }
      const UINT message = column < 19 ? WM_TLXPANEL_INITIALIZE + static_cast<UINT>(column - 5)
                                       : WM_TLXPANEL_TVEVENT + static_cast<UINT>(column - 20);
      // The records' columns are checked with their freeing below.
      if (column == 12 || column == 22) continue;
      auto found = events.find(column);
      const std::vector<Event> plain = {{0, 0, nullptr}};
      for (const Event& event : found != events.end() ? found->second : plain) {
        Prepare(row.code);
        Post(message, event.wParam, event.lParam);
        const int state = Controller().nGetState();
        if (token == "." || token == "i") {
          EXPECT_EQ(state, row.code);
          EXPECT_EQ(FirstCall(), "");
          EXPECT_FALSE(HideTimerRuns());
          continue;
        }
        ASSERT_TRUE(event.expect) << "no event for a filled cell";
        const Outcome outcome = event.expect(token, row.code);
        EXPECT_EQ(state, outcome.state) << std::hex << state << " after " << event.wParam << "," << event.lParam;
        if (outcome.call == "timer") {
          EXPECT_TRUE(HideTimerRuns());
        } else if (outcome.call.empty()) {
          EXPECT_EQ(FirstCall(), "");
        } else {
          EXPECT_EQ(FirstCall(), outcome.call) << event.wParam << "," << event.lParam;
        }
      }
    }
  }
}

// The records that travel with 0x508 and 0x511 are freed once in every
// state, handled or not; null records do nothing. 0x513 flashes the sound
// buffers in every state when both its values are set.
TEST_F(PanelCells, RecordsAreFreedOnceAndTheRemoteButtonActsEverywhere) {
  for (const Row& row : kTable) {
    SCOPED_TRACE(testing::Message() << std::hex << "state 0x" << row.code);
    const std::vector<std::string> cells = Cells(row);
    Prepare(row.code);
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
    const int numbered = Controller().nGetState();
    EXPECT_EQ(numbered, cells[12] == "." ? row.code : 0x101);

    Prepare(row.code);
    Post(WM_TLXPANEL_SETCHNUMBER, 0, 0);
    Post(WM_TLXPANEL_SETPICTURECTRL, 0, 0);
    EXPECT_EQ(Controller().nGetState(), row.code);
    EXPECT_EQ(FirstCall(), "");

    for (auto [pressed, repeat] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{0, 0}, std::pair{1, 1}}) {
      Post(WM_TLXPANEL_REMOTEBUTTON, pressed, repeat);
    }
    EXPECT_EQ(collab.ravix.Log().Count("bSendFlashBuffers"), 1);
    EXPECT_EQ(Controller().nGetState(), row.code);
  }
}

}  // namespace
}  // namespace panel_test
