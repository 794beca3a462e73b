// The playback benchmark's cost figures: the switch counts read from a
// thread's status text, the rates between two samples as threads start and
// end, and a reference program's usage measured beside this process.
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

TEST(ProcessUsage, AReferenceRunGivesItsOwnUsageAndWaitsWithoutWaking) {
  const UsageSample before = SampleUsage();
  ReferenceRun idle("/bin/sleep", {"1"}, std::chrono::seconds(10));
  const std::optional<ChildUsage> slept = idle.Result();
  const UsageSample after = SampleUsage();
  ASSERT_TRUE(slept.has_value());
  EXPECT_LT(slept->cpuPerSecond, 0.5) << "a sleeping child is nearly free";
  // Looking for its end every few milliseconds would cost hundreds of
  // switches in this second.
  EXPECT_LT(UsageBetween(before, after, CurrentThreadId()).wakeupsPerSecond, 50);

  ReferenceRun busy("/bin/sh", {"-c", "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done"}, std::chrono::seconds(60));
  const std::optional<ChildUsage> worked = busy.Result();
  ASSERT_TRUE(worked.has_value());
  // A whole processor where it has one to itself; tests running beside it
  // may share it.
  EXPECT_GT(worked->cpuPerSecond, 0.25) << "a child that only computes is measured, not this waiting process";
  EXPECT_LE(worked->cpuPerSecond, 1.2);
  EXPECT_GE(worked->systemPerSecond, 0);
  EXPECT_LE(worked->systemPerSecond, worked->cpuPerSecond);
}

TEST(ProcessUsage, AReferenceRunThatFailsOrOutlastsItsTimeOutGivesNothing) {
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    int timeoutSeconds;
  } cases[] = {{"/bin/false", {}, 10}, {"/bin/sleep", {"30"}, 1}, {"/no/such/program", {}, 10}};
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    ReferenceRun run(c.program, c.arguments, std::chrono::seconds(c.timeoutSeconds));
    EXPECT_FALSE(run.Result().has_value()) << c.program;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.program << ": killed at its time-out";
  }
}

}  // namespace
}  // namespace tlx::bench::playback
