// Power-on: the power codes of a remote sent one after the other, each as a
// press and a release with the two notices, over the interface's region.
#include <gtest/gtest.h>

#include "remocon_if_fixture.h"
#include "remote/rcn_power_on.h"

namespace rcn_test {
namespace {

class PowerOn : public RemoconIfTest {
 protected:
  void SetUp() override {
    RemoconIfTest::SetUp();
    ASSERT_TRUE(load(kInterfaceRegion));
  }
  // What went out since the last call: "press <code>", "release" and the
  // notices, in order.
  std::vector<std::string> sent() {
    std::vector<std::string> lines;
    const auto calls = link_.CallsOf("tlxUiRcomMgr_SendCommand");
    size_t notice = 0;
    for (size_t i = sentBefore_; i < calls.size(); ++i) {
      lines.push_back(calls[i].ints[0] == 1 ? "press " + toHex(calls[i].bytes.data(), calls[i].bytes.size())
                                            : "release " + std::to_string(calls[i].ints[1]));
      // Each notice came after the send it follows.
      while (notice < notices_.size() && noticeAfter_[notice] == i + 1) lines.push_back(notices_[notice++]);
    }
    sentBefore_ = calls.size();
    notices_.clear();
    noticeAfter_.clear();
    return lines;
  }

  std::vector<std::string> notices_;
  std::vector<size_t> noticeAfter_;  // the number of sends made before each notice
  size_t sentBefore_ = 0;
  RcnPowerOn power_{db_, [this](int wParam, int lParam) {
                      notices_.push_back("notice " + std::to_string(wParam) + " " + std::to_string(lParam));
                      noticeAfter_.push_back(static_cast<size_t>(link_.CountCalls("tlxUiRcomMgr_SendCommand")));
                    }};
};

TEST_F(PowerOn, TheCodesOfARemoteInTurn) {
  const std::vector<std::string> first = {"press 0a0b", "notice 1 0", "release 0", "notice 0 0"};
  const std::vector<std::string> second = {"press 0c0d", "notice 1 0", "release 0", "notice 0 0"};
  for (const auto& expected : {first, second, first}) {
    EXPECT_TRUE(power_.bSendPowerON(kDeck));
    EXPECT_EQ(expected, sent());
  }
  power_.vResetPowerCmd();
  EXPECT_TRUE(power_.bSendPowerON(kDeck));
  EXPECT_EQ(first, sent()) << "the cycle starts over";
  EXPECT_TRUE(power_.bSendPowerON(kDeck));
  EXPECT_EQ(second, sent());
  EXPECT_TRUE(power_.bSendPowerON(1, 1, kSlotA));
  EXPECT_EQ((std::vector<std::string>{"press 11", "notice 1 0", "release 0", "notice 0 0"}), sent())
      << "another remote (Slot A's learned file) starts at its first code";
  EXPECT_TRUE(power_.bSendPowerON(kDeck));
  EXPECT_EQ(first, sent());
}

TEST_F(PowerOn, NothingToSend) {
  // Slot A itself has no codes: only its learned file has, for an input and kind.
  EXPECT_FALSE(power_.bSendPowerON(kSlotA));
  EXPECT_FALSE(power_.bSendPowerON(-1, 1, kSlotA));
  EXPECT_FALSE(power_.bSendPowerON(kPlayer)) << "no power code";
  EXPECT_FALSE(power_.bSendPowerON(kRemoteCount));
  EXPECT_FALSE(power_.bSendPowerON(-1));
  EXPECT_EQ(std::vector<std::string>{}, sent());
}

}  // namespace
}  // namespace rcn_test
