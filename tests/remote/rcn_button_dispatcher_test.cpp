// The preset remote window's send buttons apart from the window: which
// command a button sends, the sends through the link library's stand-in with
// their notices, the codes of a command in turn, and the record key's
// question, over the fixture preset database.
#include <gtest/gtest.h>

#include <functional>

#include "messages/presenter.h"
#include "messages/tlx_pc_message.h"
#include "rcn_fixture_database.h"
#include "remote/data/rcn_code_modes.h"
#include "remote/rcn_button_dispatcher.h"

namespace {

// Page-5 keys of kind 1 and the commands of its rows.
constexpr int kRewindKey = 21494;  // REW 21038
constexpr int kPlayKey = 21495;    // PLAY 21013
constexpr int kRecordKey = 21497;  // REC 21031
constexpr int kStopKey = 21498;    // STOP 21011

// Boxes answered from a queue; while one is up, `whileUp` runs (the window's
// own messages go on under a real box).
class QuestionPresenter : public tlx::messages::ScriptedPresenter {
 public:
  int Present(const tlx::messages::MessageBoxRequest& request) override {
    if (whileUp) whileUp();
    return ScriptedPresenter::Present(request);
  }
  std::function<void()> whileUp;
};

class ButtonDispatcher : public FixtureDatabaseTest {
 protected:
  void SetUp() override {
    FixtureDatabaseTest::SetUp();
    previous_ = tlx::messages::SetPresenter(presenter_);
    tlxRcnLayoutLookup(kVcr, rows_, labels_);
    dispatcher_.vSetLayout(kVcr, 0, rows_);
    dispatcher_.vSetOwner(kOwner);
  }
  void TearDown() override {
    tlx::messages::SetPresenter(previous_);
    FixtureDatabaseTest::TearDown();
  }

  // The fixture maker's VCR and its codes, as the window copies them.
  std::vector<RcnButtonItem> vcrCodes() {
    for (const auto& model : db_.models()) {
      if (model->makerId == kFixtureMakerA && model->kind == kVcr) {
        int kinds[2];
        return db_.tlxRcnGetButtonTable(model->allIndex, kinds);
      }
    }
    ADD_FAILURE() << "no fixture VCR";
    return {};
  }
  // The bytes of the first code named `command`.
  std::string bytesOf(const std::vector<RcnButtonItem>& codes, int command, int nth = 0) {
    for (const RcnButtonItem& code : codes) {
      if (code.command == tlxRcnLoadString(command) && nth-- == 0) return code.code.hexDump();
    }
    return "none";
  }

  // What went out since the last call, in order: "send 1 <code>", "send 2"
  // and the notices "(1,1)", "(0,0)".
  std::vector<std::string> took() {
    flush();
    return std::exchange(transcript_, {});
  }
  void flush() {
    const std::vector<tlx::test::FakeTlxBcfCall> calls = link_.CallsOf("tlxUiRcomMgr_SendCommand");
    for (size_t n = seen_; n < calls.size(); ++n) {
      const tlx::test::FakeTlxBcfCall& call = calls[n];
      std::string line = "send " + std::to_string(call.ints.at(0));
      if (!call.bytes.empty()) {
        RcnIrCode code;
        code.set(reinterpret_cast<const uint8_t*>(call.bytes.data()), static_cast<int>(call.bytes.size()));
        line += " " + code.hexDump();
      }
      transcript_.push_back(line);
    }
    seen_ = calls.size();
  }

  static inline const HWND kOwner = reinterpret_cast<HWND>(0x4711);
  std::shared_ptr<QuestionPresenter> presenter_ = std::make_shared<QuestionPresenter>();
  std::shared_ptr<tlx::messages::Presenter> previous_;
  RcnButtonRow rows_[kRcnButtonBufferRows];
  RcnLabelRow labels_[kRcnLabelBufferRows];
  std::vector<std::string> transcript_;
  size_t seen_ = 0;
  std::vector<int> ended_;
  RcnButtonDispatcher dispatcher_{RcnButtonDispatcher::Hooks{
      [this](int wParam, int lParam) {
        flush();
        transcript_.push_back("(" + std::to_string(wParam) + "," + std::to_string(lParam) + ")");
      },
      [this](int identifier) { ended_.push_back(identifier); }}};
};

TEST_F(ButtonDispatcher, ButtonsMapToTheirCommands) {
  tlxRcnLayoutLookup(18, rows_, labels_);
  dispatcher_.vSetLayout(18, 2, rows_);
  const std::pair<int, int> cases[] = {
      {21483, 21040},  // the kind key
      {21484, 20990},  // the dub key
      {21489, 21014},  // power
      {21485, 21281},  // kind 18's function row
      {21486, 20985},
      {21487, -1},     // a function-row key kind 18 has no row for
      {21494, tlxRcnPageButtonCommand(rows_, kRcnEveryPage, 21494)},
      {21529, tlxRcnPageButtonCommand(rows_, 2, 21529)},
      {21548, -1},     // no row on page 2 with that control
      {21490, -1},     // a tab sends nothing
      {21481, -1},
  };
  for (const auto& [identifier, command] : cases) {
    EXPECT_EQ(dispatcher_.nCommandOf(identifier), command) << identifier;
  }
  EXPECT_NE(dispatcher_.nCommandOf(21494), -1);
  EXPECT_NE(dispatcher_.nCommandOf(21529), -1);
  // Page 1's key of the same control is another row.
  dispatcher_.vSetLayout(18, 1, rows_);
  EXPECT_EQ(dispatcher_.nCommandOf(21529), tlxRcnPageButtonCommand(rows_, 1, 21529));
}

TEST_F(ButtonDispatcher, PressesSendTheCodeAndReleasesStopItEachFollowedByItsNotice) {
  const std::vector<RcnButtonItem> codes = vcrCodes();
  dispatcher_.vSetCodes(codes);
  dispatcher_.vPress(kRewindKey);
  dispatcher_.vPress(kRewindKey);  // a held key's repeat
  dispatcher_.vRelease();
  const std::string rewind = "send 1 " + bytesOf(codes, 21038);
  EXPECT_EQ(took(), (std::vector<std::string>{rewind, "(1,1)", rewind, "(1,1)", "send 2", "(0,0)"}));
  dispatcher_.vRelease();
  EXPECT_TRUE(took().empty()) << "a second release of one press";
  EXPECT_FALSE(dispatcher_.bPressOutstanding());
}

TEST_F(ButtonDispatcher, TheCodesOfACommandAreSentInTurnUnlessTheyAreFixedCodes) {
  const std::u16string play = tlxRcnLoadString(21013);
  auto code = [&](const char* bytes, int mode) {
    RcnButtonItem item{kVcr, play, mode == -1 ? std::u16string() : tlxRcnLoadString(mode), {}, u"", 0};
    item.code.set(reinterpret_cast<const uint8_t*>(bytes), 1);
    return item;
  };
  struct Case {
    int mode;  // of both codes
    std::vector<std::string> sent;
  } cases[] = {
      {kRcnFormatModeExtraId, {"01 ", "02 ", "01 "}},
      {-1, {"01 ", "02 ", "01 "}},
      {kRcnFormatModeId, {"01 ", "01 ", "01 "}},
      {kRcnPairModeId, {"01 ", "01 ", "01 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    dispatcher_.vSetCodes({code("\x01", c.mode), code("\x02", c.mode)});
    std::vector<std::string> sent;
    for (int press = 0; press < 3; ++press) {
      dispatcher_.vPress(kPlayKey);
      const bool fixed = c.mode == kRcnFormatModeId || c.mode == kRcnPairModeId;
      EXPECT_EQ(dispatcher_.nLastSent(), fixed ? -1 : 0);
      dispatcher_.vRelease();
      EXPECT_EQ(dispatcher_.nLastSent(), -1) << "a release spends the position";
      for (const std::string& line : took()) {
        if (line.rfind("send 1 ", 0) == 0) sent.push_back(line.substr(7));
      }
    }
    EXPECT_EQ(sent, c.sent);
  }
}

TEST_F(ButtonDispatcher, ThePlayKeyOfTheFixtureVcrAlternatesAndTheDatabaseListKeepsItsOrder) {
  const std::vector<RcnButtonItem>& dbList = vcrCodes();
  const std::vector<RcnButtonItem> before = dbList;
  dispatcher_.vSetCodes(dbList);
  for (int press = 0; press < 2; ++press) {
    dispatcher_.vPress(kPlayKey);
    dispatcher_.vRelease();
  }
  const std::vector<std::string> sent = took();
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[0], "send 1 " + bytesOf(before, 21013, 0));
  EXPECT_EQ(sent[4], "send 1 " + bytesOf(before, 21013, 1));
  EXPECT_NE(sent[0], sent[4]);
  ASSERT_EQ(dbList.size(), before.size());
  for (size_t n = 0; n < before.size(); ++n) {
    EXPECT_EQ(dbList[n].command, before[n].command) << n;
    EXPECT_EQ(dbList[n].code.bytes(), before[n].code.bytes()) << n;
  }
}

TEST_F(ButtonDispatcher, APressThatSendsNothingMovesNoCode) {
  const RcnButtonItem play1{kVcr, tlxRcnLoadString(21013), tlxRcnLoadString(kRcnFormatModeExtraId), {}, u"", 0};
  RcnButtonItem play2 = play1;
  RcnButtonItem stop{kVcr, tlxRcnLoadString(21011), tlxRcnLoadString(kRcnFormatModeExtraId), {}, u"", 0};
  play2.code.set(reinterpret_cast<const uint8_t*>("\x02"), 1);
  stop.code.set(reinterpret_cast<const uint8_t*>("\x05"), 1);
  dispatcher_.vSetCodes({play1, play2, stop});
  dispatcher_.vPress(kPlayKey);
  dispatcher_.vRelease();
  const std::vector<RcnButtonItem> rotated = dispatcher_.codes();
  // A key of no row, and a key whose command the remote has no code for.
  for (int identifier : {21548, kRewindKey}) {
    dispatcher_.vPress(identifier);
    dispatcher_.vRelease();
    EXPECT_EQ(took().back(), "(0,0)") << "the release is still sent";
    ASSERT_EQ(dispatcher_.codes().size(), rotated.size());
    for (size_t n = 0; n < rotated.size(); ++n) {
      EXPECT_EQ(dispatcher_.codes()[n].code.bytes(), rotated[n].code.bytes()) << identifier << " " << n;
    }
  }
  // The next PLAY sends the second code.
  dispatcher_.vPress(kPlayKey);
  EXPECT_EQ(took().front(), "send 1 02 ");
}

TEST_F(ButtonDispatcher, TheRecordKeyOfKindOneAsksAndItsReleaseComesWhileTheQuestionIsUp) {
  const std::vector<RcnButtonItem> codes = vcrCodes();
  const std::string record = "send 1 " + bytesOf(codes, 21031);
  for (const int answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    dispatcher_.vSetCodes(codes);
    // The window ends the key's press; its release arrives under the box.
    presenter_->whileUp = [this] {
      flush();
      transcript_.push_back("question");
      dispatcher_.vRelease();
    };
    presenter_->Answer(answer);
    ended_.clear();
    dispatcher_.vPress(kRecordKey);
    EXPECT_EQ(ended_, std::vector<int>{kRecordKey});
    std::vector<std::string> expected = {"question", "send 2", "(0,0)"};
    if (answer == IDOK) expected.insert(expected.end(), {record, "(1,1)", "send 2", "(0,0)"});
    EXPECT_EQ(took(), expected);
    // The key's own button-up afterwards.
    dispatcher_.vRelease();
    EXPECT_TRUE(took().empty());
    EXPECT_EQ(dispatcher_.nLastSent(), -1);
    const tlx::messages::MessageBoxRequest asked = presenter_->shown().back();
    EXPECT_EQ(asked.id, 20937u);
    EXPECT_EQ(asked.style, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(asked.owner, kOwner);
  }
  EXPECT_EQ(presenter_->unexpected(), 0);

  // Answered at once (the release still to come): the code goes out whole,
  // and the release that follows sends nothing more.
  presenter_->whileUp = nullptr;
  presenter_->Answer(IDOK);
  dispatcher_.vPress(kRecordKey);
  dispatcher_.vRelease();
  EXPECT_EQ(took(), (std::vector<std::string>{record, "(1,1)", "send 2", "(0,0)"}));

  // Another kind records without asking.
  tlxRcnLayoutLookup(6, rows_, labels_);
  dispatcher_.vSetLayout(6, 1, rows_);
  const size_t asked = presenter_->shown().size();
  dispatcher_.vPress(kRecordKey);
  dispatcher_.vRelease();
  EXPECT_EQ(presenter_->shown().size(), asked);
}

}  // namespace
