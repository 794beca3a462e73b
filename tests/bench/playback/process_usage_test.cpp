// The playback benchmark's cost figures: the switch counts read from a
// thread's status text, and the rates between two samples as threads start
// and end.
#include "playback/process_usage.h"

#include <gtest/gtest.h>

namespace tlx::bench::playback {
namespace {

TEST(ProcessUsage, ContextSwitchesAddBothKinds) {
  EXPECT_EQ(ContextSwitchesOf("Name:\tplayer\nState:\tS (sleeping)\nvoluntary_ctxt_switches:\t120\n"
                              "nonvoluntary_ctxt_switches:\t7\n"),
            127u);
  EXPECT_EQ(ContextSwitchesOf("Name:\tplayer\n"), 0u);
}

TEST(ProcessUsage, RatesCountThreadsAliveAtTheEnd) {
  UsageSample first;
  first.cpuSeconds = 1.0;
  first.systemSeconds = 0.25;
  first.switches = {{10, 100}, {11, 50}, {12, 7}};
  UsageSample last = first;
  last.at = first.at + std::chrono::seconds(2);
  last.cpuSeconds = 1.1;
  last.systemSeconds = 0.29;
  // 11 went on, 12 ended, 13 started in between.
  last.switches = {{10, 300}, {11, 70}, {13, 40}};
  const UsageFigures figures = UsageBetween(first, last, 10);
  EXPECT_NEAR(figures.cpuPerSecond, 0.05, 1e-12);
  EXPECT_NEAR(figures.systemPerSecond, 0.02, 1e-12);
  EXPECT_DOUBLE_EQ(figures.wakeupsPerSecond, (200 + 20 + 40) / 2.0);
  EXPECT_DOUBLE_EQ(figures.threadWakeupsPerSecond, 100);
  EXPECT_DOUBLE_EQ(UsageBetween(first, last, 13).threadWakeupsPerSecond, 0) << "not in both samples";
  EXPECT_DOUBLE_EQ(UsageBetween(first, first, 10).wakeupsPerSecond, 0) << "no interval";
}

TEST(ProcessUsage, SamplesThisProcess) {
  const UsageSample sample = SampleUsage();
  EXPECT_GT(sample.cpuSeconds, 0);
  EXPECT_GE(sample.systemSeconds, 0);
  EXPECT_LE(sample.systemSeconds, sample.cpuSeconds);
  EXPECT_EQ(sample.switches.count(CurrentThreadId()), 1u);
}

}  // namespace
}  // namespace tlx::bench::playback
