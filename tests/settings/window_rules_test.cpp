// What the settings window decides apart from its windows, as tables: the
// tree's topics for what the base station can do, the focus order's search
// and the keys, the colour-system check, where the custom-remote window
// opens, the channel numbers and list rows, and the edit dialog's station
// state and OK.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mfc/controls.h"
#include "mfc/keys.h"
#include "mfc/message_ids.h"
#include "settings/channel_number.h"
#include "settings/channel_rows.h"
#include "settings/color_system_check.h"
#include "settings/edit_channel_rules.h"
#include "settings/learn_point.h"
#include "settings/setup_focus_rules.h"
#include "settings/setup_topics.h"

namespace {

using namespace tlx::settings;

// Keeps only the topic numbers of the rows, in tree order.
std::vector<int> Topics(const SetUpCapabilities& can) {
  std::vector<int> topics;
  for (const SetUpTopicRow& row : SetUpTopicRows(can)) topics.push_back(row.topic);
  return topics;
}

// Read off the table: a false first field drops topics 2, 3 and 18. A second field of 1 drops 17
// to 20, while 2 and 3 keep them. A false third field or a fourth field of 0 drops only 16.
TEST(SetUpTopics, TheTreeShowsWhatTheBaseStationCanDo) {
  const SetUpCapabilities everything{true, 3, true, 5};
  struct Case {
    const char* name;
    SetUpCapabilities can;
    std::vector<int> topics;
  } cases[] = {
      {"everything", everything, {1, 2, 3, 5, 6, 8, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
      {"no TV line", {false, 3, true, 5}, {1, 5, 6, 8, 14, 15, 16, 17, 19, 20, 21, 22}},
      {"one colour system", {true, 1, true, 5}, {1, 2, 3, 5, 6, 8, 14, 15, 16, 21, 22}},
      {"two colour systems", {true, 2, true, 1}, {1, 2, 3, 5, 6, 8, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
      {"picture unsupported", {true, 3, false, 5}, {1, 2, 3, 5, 6, 8, 14, 15, 17, 18, 19, 20, 21, 22}},
      {"picture values all fixed", {true, 3, true, 0}, {1, 2, 3, 5, 6, 8, 14, 15, 17, 18, 19, 20, 21, 22}},
  };
  for (const Case& c : cases) EXPECT_EQ(Topics(c.can), c.topics) << c.name;

  // Texts and parents, in the tree's order.
  const std::vector<SetUpTopicRow> expected = {
      {1, 22114, 0},   {2, 22115, 1},   {3, 22116, 1},   {5, 22117, 1},   {6, 22119, 5},
      {8, 22120, 5},   {14, 22317, 5},  {15, 22121, 1},  {16, 22122, 1},  {17, 22123, 1},
      {18, 22135, 17}, {19, 22124, 17}, {20, 22125, 17}, {21, 22126, 0},  {22, 22466, 0}};
  // Each row reads as topic, text id and parent topic, with parent 0 at the top level. For
  // example, 18 sits under 17, and 6, 8 and 14 sit under 5.
  EXPECT_EQ(SetUpTopicRows(everything), expected);
}

TEST(SetUpTopics, EachTopicHasItsPage) {
  // Indexed by topic from 0 to 23. Topics 0, 10, 11, 13 and 23 have page 0. Topics 1, 5 and 17
  // share page 1, and topics 6 to 9 share page 5.
  const std::vector<int> pages = {0, 1, 2, 3, 4, 1, 5, 5, 5, 5, 0, 0, 6, 0, 12, 7, 8, 1, 9, 9, 9, 10, 13, 0};
  for (int topic = 0; topic <= 23; ++topic) EXPECT_EQ(SetUpPageOfTopic(topic), pages[topic]) << topic;
  // Topics on other pages have no remote link, even though 5 shares its parent row with 6 to 9.
  for (int topic : {5, 10, 13, 23}) EXPECT_EQ(SetUpRemoteLinkOfTopic(topic), nullptr) << topic;
  for (int topic = 6; topic <= 9; ++topic) {
    const SetUpRemoteLink* link = SetUpRemoteLinkOfTopic(topic);
    ASSERT_NE(link, nullptr);
    // The link's kind is the topic minus 4: topic 6 gives kind 2 and topic 9 gives kind 5.
    EXPECT_EQ(link->kind, topic - 4);
    // The other device's button leads back here.
    EXPECT_EQ(SetUpRemoteLinkOfTopic(link->partnerTopic)->partnerTopic, topic);
  }
}

// A focus order as a table of controls.
struct Control {
  // With the defaults, a control needs only a class and a style to be visible, enabled and
  // unchecked.
  const char16_t* className;
  DWORD style;
  bool visible = true;
  bool enabled = true;
  bool checked = false;
};

// Answers the focus rules from a vector. Positions index it unchecked, so callers must keep p
// between 0 and the count minus 1.
class TableView : public SetUpFocusView {
 public:
  explicit TableView(std::vector<Control> controls) : controls_(std::move(controls)) {}
  int nGetCount() const override { return static_cast<int>(controls_.size()); }
  BOOL bIsVisible(int p) const override { return controls_[p].visible; }
  BOOL bIsEnabled(int p) const override { return controls_[p].enabled; }
  CString strGetClassName(int p) const override { return CString(controls_[p].className); }
  DWORD dwGetStyle(int p) const override { return controls_[p].style; }
  BOOL bIsChecked(int p) const override { return controls_[p].checked; }

 private:
  std::vector<Control> controls_;
};

TEST(SetUpFocus, WhichControlsTakeTheFocus) {
  const TableView view({
      {u"Button", BS_AUTORADIOBUTTON},                          // 0 an unchecked automatic radio
      {u"Button", BS_AUTORADIOBUTTON, true, true, true},        // 1 a checked one
      {u"Button", BS_RADIOBUTTON},                              // 2 a plain radio
      {u"Edit", BS_AUTORADIOBUTTON},                            // 3 not a button, whatever its style
      {u"ListBox", 0, false},                                   // 4 hidden
      {u"Button", BS_PUSHBUTTON, true, false},                  // 5 disabled
      {u"Button", WS_TABSTOP | BS_AUTORADIOBUTTON, true, true, true},  // 6 checked, with more style bits
  });
  // An unchecked automatic radio is passed over, while a checked one is kept even with extra style
  // bits. A plain radio is kept, and so is a non-Button control whatever its style bits. Hidden or
  // disabled controls are skipped.
  const bool focusable[] = {false, true, true, true, false, false, true};
  for (int p = 0; p < view.nGetCount(); ++p) EXPECT_EQ(bIsSetUpFocusable(view, p) != FALSE, focusable[p]) << p;

  // Forward and backward from every position, and from outside the order.
  const int forward[] = {1, 1, 2, 3, 6, 6, 6};
  const int backward[] = {-1, 1, 2, 3, 3, 3, 6};
  // The search counts the start position itself and returns -1 when none is found. Forward from 4,
  // positions 4 and 5 are skipped and 6 is found. Backward from 0, nothing is focusable, so the
  // result is -1.
  for (int p = 0; p < view.nGetCount(); ++p) {
    EXPECT_EQ(nSearchSetUpFocus(view, p, true), forward[p]) << p;
    EXPECT_EQ(nSearchSetUpFocus(view, p, false), backward[p]) << p;
  }
  // A control not in the order is at -1: Tab starts at 0, Shift+Tab at -2.
  EXPECT_EQ(nSearchSetUpFocus(view, -1 + 1, true), 1);
  EXPECT_EQ(nSearchSetUpFocus(view, -1 - 1, false), -1);
  // From beyond the end, forward finds nothing, while backward from 9 walks down to 6.
  EXPECT_EQ(nSearchSetUpFocus(view, 7, true), -1);
  EXPECT_EQ(nSearchSetUpFocus(view, 9, false), 6);
  // With no controls at all, the result is -1.
  EXPECT_EQ(nSearchSetUpFocus(TableView({}), 0, true), -1);
}

// Tab follows Shift even inside an edit. Return passes inside an edit and otherwise posts OK
// whatever Shift is. Escape always posts escape. Key-up messages and a system-key Return pass.
TEST(SetUpFocus, WhatEachKeyAsks) {
  using A = SetUpKeyAction;
  struct Case {
    UINT message;
    UINT key;
    bool shift;
    bool inEdit;
    A action;
  } cases[] = {
      {WM_KEYDOWN, VK_TAB, false, false, A::kTabForward},   {WM_KEYDOWN, VK_TAB, true, false, A::kTabBackward},
      {WM_KEYDOWN, VK_TAB, false, true, A::kTabForward},    {WM_KEYDOWN, VK_RETURN, false, true, A::kPass},
      {WM_KEYDOWN, VK_RETURN, false, false, A::kPostOk},    {WM_KEYDOWN, VK_RETURN, true, false, A::kPostOk},
      {WM_KEYDOWN, VK_ESCAPE, false, false, A::kPostEscape}, {WM_KEYDOWN, VK_ESCAPE, false, true, A::kPostEscape},
      {WM_SYSKEYDOWN, 115, false, false, A::kPostClose},    {WM_KEYDOWN, 115, false, false, A::kPass},
      {WM_KEYDOWN, 3, false, false, A::kConsume},           {WM_KEYDOWN, 43, false, false, A::kConsume},
      {WM_KEYDOWN, 'A', false, false, A::kPass},            {WM_KEYDOWN, VK_DOWN, false, false, A::kPass},
      {WM_KEYDOWN, VK_SPACE, false, false, A::kPass},       {WM_SYSKEYDOWN, VK_RETURN, false, false, A::kPass},
      {WM_KEYUP, VK_TAB, false, false, A::kPass},           {WM_KEYUP, VK_RETURN, false, false, A::kPass},
  };
  for (const Case& c : cases) {
    // The message is zeroed apart from its type and key. Shift and the edit state come in as
    // arguments and are not read from the message.
    MSG msg{};
    msg.message = c.message;
    msg.wParam = c.key;
    EXPECT_EQ(SetUpKeyActionOf(msg, c.shift, c.inEdit), c.action)
        << c.message << " " << c.key << " shift " << c.shift << " edit " << c.inEdit;
  }
}

// Every input type, with the input's flag, a changed value or not, connected
// or not and either answer: whether OK goes on, whether the box was asked,
// and the flags afterwards. The other inputs' colour systems changed too,
// so their flags show what the check sets.
TEST(SetUpColorSystems, TheCheckMatrix) {
  int asked = 0;
  // Types 0 and 4 lie outside 1 to 3, so they set no input of their own and never ask.
  for (int type : {1, 2, 3, 0, 4}) {
    for (int flag : {0, 1}) {
      for (bool changed : {false, true}) {
        for (bool connected : {false, true}) {
          for (int answer : {IDOK, IDCANCEL}) {
            // Inputs 0 and 1 start unflagged with differing values, so they count as changed.
            // Input 2 already has flag 1.
            ColorSystemState inputs[3] = {{0, 1, 2}, {0, 1, 2}, {1, 1, 2}};
            const bool known = type >= 1 && type <= 3;
            if (known) inputs[type - 1] = {flag, 3, changed ? 4 : 3};
            asked = 0;
            const bool proceed = CheckColorSystems(type, connected, inputs, [&] {
              ++asked;
              return answer;
            });
            // Example: type 2, flag 0, changed, connected and IDCANCEL asks once and stops, so the
            // flags stay {0, 0, 1}. Not connected, it goes on without asking and every flag
            // becomes 1.
            const bool counts = known && flag == 0 && changed;
            const bool asks = counts && connected;
            const bool expectProceed = !asks || answer == IDOK;
            SCOPED_TRACE(::testing::Message() << "type " << type << " flag " << flag << " changed " << changed
                                              << " connected " << connected << " answer " << answer);
            EXPECT_EQ(proceed, expectProceed);
            EXPECT_EQ(asked, asks ? 1 : 0);
            // On going on, every input that changed with flag 0 is marked;
            // a stopped or passed check marks nothing.
            int expected[3] = {0, 0, 1};
            if (known) expected[type - 1] = flag;
            if (known && expectProceed) {
              for (int i = 0; i < 3; ++i) {
                // The tested input is marked only if it counts. Each other input still at 0 is
                // marked, because its values differ.
                if (i == type - 1 ? counts : expected[i] == 0) expected[i] = 1;
              }
            }
            for (int i = 0; i < 3; ++i) EXPECT_EQ(inputs[i].changedFlag, expected[i]) << "input " << i;
          }
        }
      }
    }
  }
  // True only with flag 0 and differing second and third values.
  EXPECT_TRUE(CheckChangeState({0, 1, 2}));
  EXPECT_FALSE(CheckChangeState({1, 1, 2}));
  EXPECT_FALSE(CheckChangeState({0, 2, 2}));
}

// The point is the window's right and top, capped at the screen width minus 209 and the screen
// height minus 511. On this screen, right 1072 becomes 1071, and top 724 becomes 513.
TEST(SetUpLearnPoint, BesideTheWindowOrAgainstTheScreensEdges) {
  constexpr int kScreenWidth = 1280;
  constexpr int kScreenHeight = 1024;
  struct Case {
    int right;
    int top;
    POINT point;
  } cases[] = {
      {kScreenWidth - 209, 100, {kScreenWidth - 209, 100}},  // 209 to the right: beside it
      {kScreenWidth - 208, 100, {kScreenWidth - 209, 100}},  // 208: against the screen's edge
      {kScreenWidth - 400, kScreenHeight - 512, {kScreenWidth - 400, kScreenHeight - 512}},
      {kScreenWidth - 400, kScreenHeight - 511, {kScreenWidth - 400, kScreenHeight - 511}},
      {kScreenWidth - 400, kScreenHeight - 300, {kScreenWidth - 400, kScreenHeight - 511}},
      {kScreenWidth, kScreenHeight, {kScreenWidth - 209, kScreenHeight - 511}},
  };
  for (const Case& c : cases) {
    // The window is 600 by 400; its right edge and top come from the case.
    const RECT window{c.right - 600, c.top, c.right, c.top + 400};
    const POINT point = LearnWindowPoint(window, kScreenWidth, kScreenHeight);
    EXPECT_EQ(point.x, c.point.x) << c.right << "," << c.top;
    EXPECT_EQ(point.y, c.point.y) << c.right << "," << c.top;
  }
}

std::string Utf8(const CString& text) { return text.ToUtf8(); }

// Stored 1 to 62 show as themselves. Stored 113 to 163 show as C13 to C63 with display 63 to 113.
// Stored 0 shows the given text. Anything else shows "?" with display 0.
TEST(ChannelNumbers, TextsStoredFormsAndSteps) {
  ChannelNumberFormatter number(CString(u"none"));
  struct Case {
    int stored;
    const char* text;
    int display;
  } cases[] = {{0, "none", 0},  {1, "1", 1},       {62, "62", 62}, {113, "C13", 63}, {163, "C63", 113},
               {63, "?", 0},   {112, "?", 0},     {164, "?", 0},  {-1, "?", 0}};
  for (const Case& c : cases) {
    number.vSetStored(c.stored);
    EXPECT_EQ(Utf8(number.strGetText()), c.text) << c.stored;
    EXPECT_EQ(number.nGetDisplay(), c.display) << c.stored;
    // The stored value stays what it was until a step.
    EXPECT_EQ(number.nGetStored(), c.stored) << c.stored;
  }
  number.vSetStored(0);
  // Display values 0 to 113 wrap around: one step back from 0 reaches 113, which is stored as 163.
  number.vAdd(-1);
  EXPECT_EQ(number.nGetDisplay(), 113);
  EXPECT_EQ(number.nGetStored(), 163);
  number.vAdd(1);
  EXPECT_EQ(number.nGetDisplay(), 0);
  number.vSetStored(62);
  number.vAdd(1);
  // Display 63 is the first cable channel, so 62 plus one is stored as 113.
  EXPECT_EQ(Utf8(number.strGetText()), "C13");
  EXPECT_EQ(number.nGetStored(), 113);
  // An unknown value steps from display 0.
  number.vSetStored(80);
  number.vAdd(1);
  EXPECT_EQ(Utf8(number.strGetText()), "1");
  EXPECT_EQ(number.nGetStored(), 1);
  // Any number of steps stays within the display values.
  number.vSetStored(0);
  // 200 steps from 0 wrap once in 114 values: 200 - 114 = 86.
  number.vAdd(200);
  EXPECT_EQ(number.nGetDisplay(), 200 - 114);
  number.vAdd(-1000);
  // 86 - 1000 = -914, and -914 % 114 is -2 in C++, so adding 114 and taking % 114 gives 112.
  EXPECT_EQ(number.nGetDisplay(), ((86 - 1000) % 114 + 114) % 114);
}

TEST(ChannelRows, TheRowOfAnEntry) {
  // A row shows the first string when the channel is not 0, and the second string for number 0.
  // When the channel is 0, the third string stands in for any label. The check box follows the
  // entry's enable field.
  const ChannelRowStrings strings{CString(u"yes"), CString(u"none"), CString(u"unused")};
  struct Case {
    STLXPC_SET_ONE_CH_INFO entry;
    std::vector<std::string> columns;
    bool checked;
  } cases[] = {
      {{1, 27, 1, CString(u"One")}, {"yes", "27", "1", "One"}, true},
      {{0, 113, 163, CString(u"Cable")}, {"yes", "C13", "C63", "Cable"}, false},
      {{1, 0, 0, CString(u"Left over")}, {"", "none", "none", "unused"}, true},
      {{0, 0, 4, CString()}, {"", "none", "4", "unused"}, false},
      {{1, 70, 200, CString(u"Odd")}, {"yes", "?", "?", "Odd"}, true},
  };
  for (const Case& c : cases) {
    const ChannelRow row = ChannelRowOf(c.entry, strings);
    std::vector<std::string> columns;
    for (const CString& column : row.columns) columns.push_back(Utf8(column));
    EXPECT_EQ(columns, c.columns) << c.entry.nChNum;
    EXPECT_EQ(row.checked, c.checked) << c.entry.nChNum;
  }
}

using Shown = std::vector<std::pair<UINT, UINT>>;

// The boxes a rule showed, answered from a script.
struct Boxes {
  // Each box the rule shows is recorded as its id and style, in order.
  Shown shown;
  int answer = IDOK;
  // The returned function captures this Boxes, so the Boxes must outlive every call to it.
  SetUpMessageBox box() {
    return [this](UINT id, UINT style) {
      shown.emplace_back(id, style);
      return answer;
    };
  }
};

// With a channel, the choice wins over the configured station. A station of 0 gives an empty text,
// -1 gives the entry's label, and a positive station gives its name.
TEST(EditChannel, TheStationState) {
  using T = StationLook::Text;
  struct Case {
    int channel;
    int station;
    std::optional<int> choice;
    StationLook look;
    bool refused;
  } cases[] = {
      // With a channel: the choice (or the configuration's station) is taken.
      {5, 2, std::nullopt, {2, false, T::kStationName}, false},
      {5, 0, std::nullopt, {0, true, T::kEmpty}, false},
      {5, -1, std::nullopt, {-1, true, T::kEntryLabel}, false},
      {5, 2, 0, {0, true, T::kEmpty}, false},
      {5, 0, 3, {3, false, T::kStationName}, false},
      {5, 3, -1, {-1, true, T::kEntryLabel}, false},
      // Without one a choice is refused and the previous station comes back.
      {0, 2, std::nullopt, {2, false, T::kKept}, false},
      {0, 0, std::nullopt, {0, true, T::kEmpty}, false},
      {0, -1, std::nullopt, {-1, false, T::kKept}, false},
      {0, 2, 4, {2, false, T::kKept}, true},
      {0, 0, 4, {0, true, T::kEmpty}, true},
  };
  for (const Case& c : cases) {
    Boxes boxes;
    // Without a channel, any choice is refused with one box and the configured station comes back.
    // The text is kept unless the station is 0.
    const StationLook look = StationStateOf(c.channel, c.station, c.choice, boxes.box());
    SCOPED_TRACE(::testing::Message() << "channel " << c.channel << " station " << c.station << " choice "
                                      << c.choice.value_or(-9));
    EXPECT_EQ(look, c.look);
    // Only refused choices show a box, and each refusal shows exactly one.
    EXPECT_EQ(boxes.shown, (c.refused ? Shown{{20894, 48}} : Shown{}));
  }
}

// The label is written without asking when the entry has a channel or was empty when opened.
// Otherwise the user is asked. OK clears the second number and the label but keeps the enable
// flag. Cancel leaves the entry as it was and the dialog open.
TEST(EditChannel, OkWritesTheLabelOrAsksBeforeClearing) {
  struct Case {
    STLXPC_SET_ONE_CH_INFO entry;
    bool emptyWhenOpened;
    int answer;
    bool ends;
    STLXPC_SET_ONE_CH_INFO after;
    bool asked;
  } cases[] = {
      {{1, 5, 6, CString(u"old")}, false, IDOK, true, {1, 5, 6, CString(u"typed")}, false},
      {{0, 0, 6, CString(u"old")}, true, IDOK, true, {0, 0, 6, CString(u"typed")}, false},
      {{1, 0, 6, CString(u"old")}, false, IDOK, true, {1, 0, 0, CString()}, true},
      {{1, 0, 6, CString(u"old")}, false, IDCANCEL, false, {1, 0, 6, CString(u"old")}, true},
  };
  for (const Case& c : cases) {
    Boxes boxes;
    boxes.answer = c.answer;
    // Each case works on a copy, so the table's own entry stays the reference for the next case.
    STLXPC_SET_ONE_CH_INFO entry = c.entry;
    EXPECT_EQ(EditChannelOk(entry, CString(u"typed"), c.emptyWhenOpened, boxes.box()), c.ends);
    EXPECT_EQ(entry, c.after);
    EXPECT_EQ(boxes.shown, (c.asked ? Shown{{20893, 65}} : Shown{}));
  }
}

}  // namespace
