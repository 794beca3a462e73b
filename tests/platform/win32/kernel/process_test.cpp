#include "win32/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

UINT g_recorded = 0;
int g_calls = 0;

void Record(UINT code) {
  g_recorded = code;
  ++g_calls;
}

TEST(ProcessDeathTest, ExitProcessEndsAtOnceWithTheCode) {
  // Exit handlers do not run: the one installed here would write.
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("exit handler ran", stderr); });
        ExitProcess(static_cast<UINT>(-1));
      },
      ::testing::ExitedWithCode(255), "^$");
  EXPECT_EXIT(ExitProcess(3), ::testing::ExitedWithCode(3), "");
}

TEST(Process, AnInstalledHandlerStandsInForTheEndUntilTakenOut) {
  EXPECT_EQ(tlx::win32::SetExitProcessHandler(Record), nullptr);
  ExitProcess(static_cast<UINT>(-1));
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_recorded, 0xFFFFFFFFu);
  EXPECT_EQ(tlx::win32::SetExitProcessHandler(nullptr), &Record);
  EXPECT_EXIT(ExitProcess(7), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(g_calls, 1);
}

}  // namespace
