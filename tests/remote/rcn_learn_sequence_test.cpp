// How the custom remote window teaches a key, apart from the window: the
// learning with scripted dialogs and a scripted capture, the statuses and
// failures of the capture error table, the name key, and the close with its
// save question and retries. Also the error table itself.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "mfc/message_ids.h"
#include "rcd_test_support.h"
#include "rcn_region_bundle.h"
#include "remote/data/rcn_code_modes.h"
#include "remote/rcn_capture_errors.h"
#include "remote/rcn_learn_sequence.h"

namespace {

// The dialogs and the capture, scripted: each call is written to `calls`;
// while the learn prompt is up, `duringPrompt` runs (the capture's messages
// arrive then), and the prompt ends as the window's would.
class ScriptedWindow : public RcnLearnDialogs, public RcnLearnCapture {
 public:
  std::vector<std::string> calls;
  // The name dialog's answers in turn: the button and the text typed.
  std::deque<std::pair<int, std::u16string>> names;
  // What runs while the prompt is up, one function a prompt; without one the
  // user cancels it.
  std::deque<std::function<void()>> duringPrompt;
  // The results of the capture's starts and cancels in turn (true when
  // none is left), with the failure code.
  std::deque<std::pair<bool, int>> starts;
  std::deque<std::pair<bool, int>> cancels;
  std::deque<int> saveAnswers;
  std::deque<int> retryAnswers;
  std::function<void()> beforeRetry;

  int nRunNameDialog(std::u16string& text, int mode) override {
    calls.push_back("name '" + tlxUtf8Of(text) + "' " + std::to_string(mode));
    if (names.empty()) return IDCANCEL;
    auto [answer, typed] = names.front();
    names.pop_front();
    if (answer == IDOK) text = typed;
    return answer;
  }
  int nRunLearnPrompt() override {
    calls.push_back("prompt");
    promptUp_ = true;
    ended_ = IDCANCEL;
    if (!duringPrompt.empty()) {
      auto during = duringPrompt.front();
      duringPrompt.pop_front();
      during();
    }
    promptUp_ = false;
    return ended_;
  }
  void vEndLearnPrompt() override {
    calls.push_back("end prompt");
    if (promptUp_) ended_ = IDOK;
  }
  int nRunSaveQuestion() override {
    calls.push_back("save?");
    return Take(saveAnswers, IDCANCEL);
  }
  int nAskRetrySave() override {
    calls.push_back("retry?");
    if (beforeRetry) beforeRetry();
    return Take(retryAnswers, IDCANCEL);
  }
  void vShowMessage(UINT id) override { calls.push_back("message " + std::to_string(id)); }
  void vCancelWindow() override {
    calls.push_back("cancel window");
    // The window's cancelling ends the prompt with Cancel.
    ended_ = IDCANCEL;
  }
  bool bStart(int* error) override { return Result("start", starts, error); }
  bool bCancel(int* error) override { return Result("cancel", cancels, error); }

  std::vector<std::string> take() { return std::exchange(calls, {}); }

 private:
  static int Take(std::deque<int>& answers, int otherwise) {
    if (answers.empty()) return otherwise;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool Result(const char* what, std::deque<std::pair<bool, int>>& results, int* error) {
    calls.push_back(what);
    if (results.empty()) return true;
    auto [ok, code] = results.front();
    results.pop_front();
    if (!ok) *error = code;
    return ok;
  }

  bool promptUp_ = false;
  int ended_ = IDCANCEL;
};

class LearnSequence : public RcdStoreTest {
 protected:
  void SetUp() override {
    RcdStoreTest::SetUp();
    rcdStore().folder = tlxUtf16Of(store_.path().string() + "/");
    ASSERT_NE(region_.module(), nullptr);
    RcnButtonRow rows[kRcnButtonBufferRows];
    RcnLabelRow labels[kRcnLabelBufferRows];
    tlxRcnLayoutLookup(kVcr, rows, labels);
    list_.vBuild(kVcr, rows, u"Video", u"custom0001.rcd");
  }

  // A code from the capture, as the window's capture message gives it.
  std::function<void()> code(std::vector<uint8_t> bytes) {
    return [this, bytes] { sequence_.vCode(bytes.data(), bytes.size()); };
  }
  std::function<void()> status(int value) {
    return [this, value] { sequence_.vStatus(value); };
  }

  const RcnLearnEntry& entry(const std::u16string& command) { return *list_.pFind(command); }

  ScratchFolder store_;
  RegionBundle region_{TLX_REGION_FIXTURE_DIR};
  RcnLearnList list_;
  ScriptedWindow window_;
  RcnLearnSequence sequence_{list_, window_, window_};
  // Kind 1's TV/VCR key, captioned 21143, and its power key.
  const std::u16string captioned_ = tlxRcnLoadString(20969);
  const std::u16string power_ = tlxRcnLoadString(kRcnPowerCommandId);
};

TEST_F(LearnSequence, ThePowerKeyLearnsWithoutACaptionQuestion) {
  window_.duringPrompt.push_back(code({0x4E, 0x01, 0x02}));
  EXPECT_TRUE(sequence_.bLearn(power_, -1));
  // The capture ended with its code: nothing is left to cancel.
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"start", "prompt", "end prompt"}));
  EXPECT_EQ(entry(power_).code.bytes(), (std::vector<uint8_t>{0x4E, 0x01, 0x02}));
  EXPECT_EQ(entry(power_).learned, 1);
  EXPECT_TRUE(sequence_.bChanged());
  EXPECT_FALSE(sequence_.bCapturing());
}

TEST_F(LearnSequence, ACaptionedKeyAsksForItsCaptionFirst) {
  ASSERT_EQ(entry(captioned_).caption, tlxRcnLoadString(21143));
  window_.names.push_back({IDOK, u"TV"});
  window_.duringPrompt.push_back(code({0x11}));
  EXPECT_TRUE(sequence_.bLearn(captioned_, RcnLearnSequence::kPageKeyMode));
  EXPECT_EQ(window_.take(),
            (std::vector<std::string>{"name '" + regionText(21143) + "' 1", "start", "prompt", "end prompt"}));
  EXPECT_EQ(entry(captioned_).caption, u"TV");
  EXPECT_EQ(entry(captioned_).learned, 1);

  // Emptied, the caption is kept as a blank, which the dialog shows empty
  // the next time; the prompt cancelled learns nothing new but the caption.
  window_.names.push_back({IDOK, u""});
  EXPECT_TRUE(sequence_.bLearn(captioned_, RcnLearnSequence::kPageKeyMode));
  EXPECT_EQ(entry(captioned_).caption, u" ");
  EXPECT_EQ(entry(captioned_).code.bytes(), std::vector<uint8_t>{0x11}) << "the earlier code stays";
  window_.take();
  window_.names.push_back({IDCANCEL, u""});
  EXPECT_FALSE(sequence_.bLearn(captioned_, RcnLearnSequence::kFunctionKeyMode));
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"name '' 2"}));
}

TEST_F(LearnSequence, ACancelledCaptionLearnsNothing) {
  window_.names.push_back({IDCANCEL, u"ignored"});
  EXPECT_FALSE(sequence_.bLearn(captioned_, RcnLearnSequence::kPageKeyMode));
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"name '" + regionText(21143) + "' 1"}));
  EXPECT_EQ(entry(captioned_).caption, tlxRcnLoadString(21143));
  EXPECT_EQ(entry(captioned_).learned, 0);
  EXPECT_FALSE(sequence_.bChanged());
  // A command the list lacks learns nothing either.
  EXPECT_FALSE(sequence_.bLearn(u"NOT_A_KEY", 1));
  EXPECT_TRUE(window_.take().empty());
}

TEST_F(LearnSequence, ADamagedCodeAsksForTheNextWhileThePromptStays) {
  window_.duringPrompt.push_back([&] {
    status(4)();
    status(5)();
    code({0x22, 0x33})();
  });
  EXPECT_TRUE(sequence_.bLearn(power_, -1));
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"start", "prompt", "message 22168", "start", "start",
                                                      "end prompt"}));
  EXPECT_EQ(entry(power_).code.bytes(), (std::vector<uint8_t>{0x22, 0x33}));
}

TEST_F(LearnSequence, TheUsersCancelGivesUpTheCapture) {
  EXPECT_TRUE(sequence_.bLearn(power_, -1));
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"start", "prompt", "cancel"}));
  EXPECT_EQ(entry(power_).learned, 0);
  EXPECT_FALSE(sequence_.bChanged());
  // A code that comes after the prompt ended is not taken.
  sequence_.vCode(std::vector<uint8_t>{0x01}.data(), 1);
  EXPECT_TRUE(window_.take().empty());
  EXPECT_EQ(entry(power_).learned, 0);
}

TEST_F(LearnSequence, StatusesAndFailuresFollowTheErrorTable) {
  struct Case {
    int status;
    std::vector<std::string> calls;
  } cases[] = {
      {1, {"start", "prompt", "message 20945", "cancel window"}},
      {2, {"start", "prompt", "message 22264", "cancel window"}},
      {3, {"start", "prompt", "message 22264", "cancel window"}},
      {6, {"start", "prompt", "message 20882", "cancel window"}},
      // A status the table does not know keeps the window: the user cancels
      // the prompt after it.
      {7, {"start", "prompt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    window_.duringPrompt.push_back(status(c.status));
    EXPECT_TRUE(sequence_.bLearn(power_, -1));
    EXPECT_EQ(window_.take(), c.calls);
    EXPECT_EQ(entry(power_).learned, 0);
  }
  // A capture that cannot start shows why and runs no prompt.
  window_.starts.push_back({false, 3});
  EXPECT_TRUE(sequence_.bLearn(power_, -1));
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"start", "message 22264", "cancel window"}));
  // A cancel that fails, too.
  window_.cancels.push_back({false, 6});
  EXPECT_TRUE(sequence_.bLearn(power_, -1));
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"start", "prompt", "cancel", "message 20882", "cancel window"}));
  // Once the window ends, a capture still running is given up and a failure
  // shows without cancelling what is ending.
  window_.duringPrompt.push_back([&] { sequence_.vEnd(); });
  window_.cancels.push_back({false, 2});
  sequence_.bLearn(power_, -1);
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"start", "prompt", "cancel", "message 22264"}));
}

TEST_F(LearnSequence, TheNameKeyRenamesTheRemote) {
  window_.names.push_back({IDOK, u"Video"});
  EXPECT_FALSE(sequence_.bRename()) << "the same name";
  EXPECT_FALSE(sequence_.bChanged());
  window_.names.push_back({IDCANCEL, u"Other"});
  EXPECT_FALSE(sequence_.bRename());
  window_.names.push_back({IDOK, u"Living room"});
  EXPECT_TRUE(sequence_.bRename());
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"name 'Video' 0", "name 'Video' 0", "name 'Video' 0"}));
  EXPECT_EQ(list_.name(), u"Living room");
  EXPECT_TRUE(sequence_.bChanged());
}

TEST_F(LearnSequence, ClosingAsksOnlyAfterAChangeAndRetriesAFailedSave) {
  EXPECT_TRUE(sequence_.bClose());
  EXPECT_TRUE(window_.take().empty()) << "no change, no question";

  window_.names.push_back({IDOK, u"Renamed"});
  sequence_.bRename();
  window_.take();
  EXPECT_TRUE(sequence_.bClose()) << "not saved, as the user chose";
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"save?"}));
  EXPECT_FALSE(std::filesystem::exists(store_.path() / "custom0001.rcd"));

  // The store's folder cannot be made: the save fails until it can.
  writeWhole(store_.path() / "TL", "in the way");
  rcdStore().folder = tlxUtf16Of((store_.path() / "TL" / "RC_DATA").string() + "/");
  window_.saveAnswers = {IDOK, IDOK};
  window_.retryAnswers = {IDCANCEL};
  EXPECT_FALSE(sequence_.bClose()) << "the window stays open";
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"save?", "retry?"}));
  window_.retryAnswers = {IDRETRY, IDRETRY};
  int retries = 0;
  window_.beforeRetry = [&] {
    if (++retries == 2) std::filesystem::remove(store_.path() / "TL");
  };
  EXPECT_TRUE(sequence_.bClose());
  EXPECT_EQ(window_.take(), (std::vector<std::string>{"save?", "retry?", "retry?"}));
  EXPECT_TRUE(std::filesystem::exists(store_.path() / "TL" / "RC_DATA" / "custom0001.rcd"));
}

TEST(CaptureErrorTable, EachCodesMessageAndWhetherTheWindowEnds) {
  struct Case {
    int code;
    UINT message;
    bool cancels;
  } cases[] = {{1, 20945, true}, {2, 22264, true}, {3, 22264, true}, {4, 7, false},
               {5, 0, false},    {6, 20882, true}, {0, 0, false},     {-1, 0, false}};
  for (const Case& c : cases) {
    const RcnCaptureError what = tlxRcnCaptureError(c.code, 7);
    EXPECT_EQ(what.message, c.message) << c.code;
    EXPECT_EQ(what.cancels, c.cancels) << c.code;
  }
  EXPECT_EQ(tlxRcnCaptureError(4, 0).message, 0u);
}

}  // namespace
