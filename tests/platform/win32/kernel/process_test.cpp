#include "win32/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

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

#if defined(__SANITIZE_ADDRESS__)
char* volatile g_block = nullptr;

// A block nothing points to any more, made on a thread that has ended, so no
// stale copy of its address is left in a register or stack slot the check
// scans.
void Leak() {
  std::thread([] {
    g_block = new char[64];
    g_block = nullptr;
  }).join();
}

// The sanitizer's own leak check runs at exit, which this end skips: the end
// runs it itself, so a leak of a process that ends this way is still found.
TEST(ProcessDeathTest, TheEndOfABuildWithTheLeakCheckReportsWhatLeaked) {
  EXPECT_EXIT(
      {
        Leak();
        ExitProcess(5);
      },
      ::testing::ExitedWithCode(5), "LeakSanitizer: detected memory leaks");
}
#endif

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
