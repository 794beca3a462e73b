// The test's own X display ends with the program that made it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/x_display.h"

namespace {

using tlx::test::ChildProcess;

// Whether an X server answers on `display`.
bool Answers(const std::string& display) {
  ChildProcess probe("/usr/bin/env", {"DISPLAY=" + display, "/usr/bin/xdotool", "getdisplaygeometry"});
  return probe.Wait() == 0;
}

// A program killed outright, as a sanitizer's abort ends a test, leaves no
// server behind: one left would hold the test's output open, and the test
// runner would wait for its time-out instead of seeing the failure.
TEST(XDisplay, ItsServerEndsWithTheProgramThatMadeIt) {
  for (const bool windowManager : {false, true}) {
    SCOPED_TRACE(windowManager ? "with openbox" : "without a window manager");
    if (const std::string missing = tlx::test::XDisplay::MissingTools(windowManager); !missing.empty()) {
      GTEST_SKIP() << "missing: " << missing;
    }
    ChildProcess holder("x_display_holder", windowManager ? std::vector<std::string>{"--window-manager"}
                                                          : std::vector<std::string>{});
    const std::string display = holder.ReadLine(60000);
    ASSERT_EQ(display.rfind(':', 0), 0u) << "the display's name: " << display;
    EXPECT_EQ(holder.Wait(), 128 + SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Answers(display) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(Answers(display)) << display << " still answers";
  }
}

}  // namespace
