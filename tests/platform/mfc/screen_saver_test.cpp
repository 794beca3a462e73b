// The screen saver's switches as the session's inhibition, and the cursor
// position other threads read.
#include <gtest/gtest.h>

#include <QCursor>
#include <future>

#include "mfc/afxwin.h"
#include "support/gui_app.h"

namespace {

// Passes `on` as the action's flag, with no buffer and no profile update, and returns the call's
// BOOL result.
BOOL Switch(UINT action, UINT on) { return SystemParametersInfoW(action, on, nullptr, 0); }

// Records "Inhibit <cookie>" and "UnInhibit <cookie>", granting 1, 2, ...
class Recording : public tlx::mfc::ScreenSaverInhibitor {
 public:
  std::vector<std::string> calls;
  // Grants count up from 1, so the cookie in each log entry shows which inhibition is being
  // released.
  std::optional<uint32_t> Inhibit() override {
    calls.push_back("Inhibit " + std::to_string(++granted_));
    return granted_;
  }
  void UnInhibit(uint32_t cookie) override { calls.push_back("UnInhibit " + std::to_string(cookie)); }

 private:
  uint32_t granted_ = 0;
};

// Installs an inhibitor while it lives.
template <typename Inhibitor>
struct Installed {
  // Members initialise in declaration order, so the new inhibitor exists before it is installed,
  // and `previous` keeps whatever was installed before it.
  std::shared_ptr<Inhibitor> inhibitor = std::make_shared<Inhibitor>();
  std::shared_ptr<tlx::mfc::ScreenSaverInhibitor> previous = tlx::mfc::SetScreenSaverInhibitor(inhibitor);
  // Puts the previous inhibitor back, so no test leaves its own installed.
  ~Installed() { tlx::mfc::SetScreenSaverInhibitor(previous); }
};

TEST(ScreenSaver, SwitchingOffTakesOneInhibitionAndSwitchingOnReleasesIt) {
  Installed<Recording> recorder;
  // All three switched off share one inhibition: only the first call asks the inhibitor.
  for (UINT action : {SPI_SETSCREENSAVEACTIVE, SPI_SETPOWEROFFACTIVE, SPI_SETLOWPOWERACTIVE}) {
    EXPECT_TRUE(Switch(action, 0));
  }
  EXPECT_TRUE(Switch(SPI_SETSCREENSAVEACTIVE, 0)) << "asked again: still held";
  // Switching any one of them on releases the shared inhibition even though the other two are
  // still off.
  EXPECT_TRUE(Switch(SPI_SETLOWPOWERACTIVE, 1));
  EXPECT_TRUE(Switch(SPI_SETPOWEROFFACTIVE, 1)) << "nothing held: nothing to release";
  EXPECT_TRUE(Switch(SPI_SETSCREENSAVEACTIVE, 0));
  EXPECT_EQ(recorder.inhibitor->calls, (std::vector<std::string>{"Inhibit 1", "UnInhibit 1", "Inhibit 2"}));
  EXPECT_FALSE(Switch(0x0010, 0)) << "another action";
  // The unmatched action leaves the log at three calls.
  EXPECT_EQ(recorder.inhibitor->calls.size(), 3u);
}

// A session that grants nothing (no session bus): the switch reports it and
// holds nothing.
class Refusing : public tlx::mfc::ScreenSaverInhibitor {
 public:
  int released = 0;
  // Never grants, so switching off returns FALSE and there is nothing to release later.
  std::optional<uint32_t> Inhibit() override { return std::nullopt; }
  void UnInhibit(uint32_t) override { ++released; }
};

TEST(ScreenSaver, ASessionThatGrantsNothingHoldsNothing) {
  Installed<Refusing> refusing;
  EXPECT_FALSE(Switch(SPI_SETSCREENSAVEACTIVE, 0));
  // Switching on with nothing held returns TRUE without calling UnInhibit.
  EXPECT_TRUE(Switch(SPI_SETSCREENSAVEACTIVE, 1));
  EXPECT_EQ(refusing.inhibitor->released, 0);
}

TEST(ScreenSaver, ReplacingTheInhibitorReleasesWhatTheOldOneHolds) {
  Installed<Recording> first;
  EXPECT_TRUE(Switch(SPI_SETSCREENSAVEACTIVE, 0));
  std::shared_ptr<Recording> second;
  {
    // Installing a second inhibitor while the first holds grant 1 makes the first release it.
    Installed<Recording> replacing;
    second = replacing.inhibitor;
    EXPECT_EQ(first.inhibitor->calls, (std::vector<std::string>{"Inhibit 1", "UnInhibit 1"}));
    EXPECT_TRUE(Switch(SPI_SETPOWEROFFACTIVE, 0));
  }
  // By the end the second inhibitor recorded one grant and its release when the first was put
  // back.
  EXPECT_EQ(second->calls, (std::vector<std::string>{"Inhibit 1", "UnInhibit 1"}));
  // Putting the first back does not make it inhibit again: its log stays at two calls.
  EXPECT_EQ(first.inhibitor->calls.size(), 2u);
}

// Off the user-interface thread the cursor is where that thread last saw
// it: reading it there refreshes what the others get.
TEST(CursorPosition, OtherThreadsGetWhatTheUserInterfaceThreadLastSaw) {
  mfc_test::EnsureApp();
  // Calls GetCursorPos on a fresh thread and waits for it; the point starts at -7, -7 so an
  // untouched value would show.
  auto readElsewhere = [] {
    return std::async(std::launch::async, [] {
             POINT point{-7, -7};
             const BOOL read = GetCursorPos(&point);
             return std::make_pair(read, point);
           })
        .get();
  };
  QCursor::setPos(31, 41);
  POINT here;
  ASSERT_TRUE(GetCursorPos(&here));
  EXPECT_EQ(std::make_pair(here.x, here.y), std::make_pair(31, 41));
  QCursor::setPos(59, 26);
  auto [read, seen] = readElsewhere();
  EXPECT_TRUE(read);
  EXPECT_EQ(std::make_pair(seen.x, seen.y), std::make_pair(31, 41)) << "not seen on the user-interface thread yet";
  // Reading on the user-interface thread refreshes the position the other threads get, so the next
  // read elsewhere sees 59, 26.
  ASSERT_TRUE(GetCursorPos(&here));
  std::tie(read, seen) = readElsewhere();
  EXPECT_EQ(std::make_pair(seen.x, seen.y), std::make_pair(59, 26));
}

}  // namespace
