// What the start and registration pages decide without a window: the
// network check's progress, the host it checks, the walk over the search's
// list for the base kind, what the wait for a base station in registration
// mode came to, and when two history entries are one base station.
#include <gtest/gtest.h>

#include <vector>

#include "mfc/afxwin.h"
#include "wizard/check_progress.h"
#include "wizard/page_graph.h"
#include "wizard/registration_rules.h"

namespace {

TEST(WizardCheckProgress, TheButtonStepsOnceAndTheTickThatFillsTheBarEndsTheCheck) {
  CTlxPcWzdCheckProgress progress;
  // Before vStart, a tick neither moves the bar nor ends the check.
  EXPECT_FALSE(progress.bTick()) << "no ticks before the button";
  EXPECT_EQ(progress.nPosition(), 0);
  // The button itself moves the bar one step, before any tick.
  progress.vStart();
  EXPECT_EQ(progress.nPosition(), 1);
  int ticks = 0;
  // Only false ticks are counted; the check must not report done while they run, and the cap stops
  // a bar that never fills.
  while (!progress.bTick()) {
    ASSERT_FALSE(progress.bDone());
    ASSERT_LT(++ticks, WZD_CHECK_STEPS);
  }
  // The start gives position 1 and each tick one more, so WZD_CHECK_STEPS - 1 ticks fill the bar,
  // the last of them returning true.
  EXPECT_EQ(ticks + 1, WZD_CHECK_STEPS - 1) << "the bar fills at its 347th step";
  EXPECT_EQ(progress.nPosition(), WZD_CHECK_STEPS);
  EXPECT_TRUE(progress.bDone());
  EXPECT_FALSE(progress.bRunning());
  EXPECT_FALSE(progress.bTick()) << "a late tick changes nothing";
  EXPECT_EQ(progress.nPosition(), WZD_CHECK_STEPS);

  CTlxPcWzdCheckProgress registered;
  // vMarkDone marks the check done without moving the bar, which stays at 0.
  registered.vMarkDone();
  EXPECT_TRUE(registered.bDone());
  EXPECT_EQ(registered.nPosition(), 0);
}

TEST(WizardCheckProgress, TheCheckHostIsTheSettingsOrLoopback) {
  struct Case {
    const char* setting;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {nullptr, "127.0.0.1", 5021},
      {"check.example.org", "check.example.org", 5021},
      {"127.0.0.5:6021", "127.0.0.5", 6021},
      {"127.0.0.5:1", "127.0.0.5", 1},
      {"127.0.0.5:65535", "127.0.0.5", 65535},
      // Text that does not parse is ignored whole.
      {"", "127.0.0.1", 5021},
      {":6021", "127.0.0.1", 5021},
      {"127.0.0.5:", "127.0.0.1", 5021},
      {"127.0.0.5:0", "127.0.0.1", 5021},
      {"127.0.0.5:65536", "127.0.0.1", 5021},
      {"127.0.0.5:60x", "127.0.0.1", 5021},
      {"127.0.0.5:-1", "127.0.0.1", 5021},
      {"a b:6021", "127.0.0.1", 5021},
      {"::1:6021", "127.0.0.1", 5021},
  };
  for (const Case& c : cases) {
    const SWzdCheckTarget target = TlxPcWzdCheckTarget(c.setting);
    // A null setting is shown as "(none)" because streaming a null char pointer is undefined.
    EXPECT_EQ(target.strHost.ToUtf8(), c.host) << (c.setting ? c.setting : "(none)");
    EXPECT_EQ(target.nPort, c.port) << (c.setting ? c.setting : "(none)");
  }
}

TEST(WizardBaseKindWalk, StopsAtTheFirstOtherModelAndLeavesTheLastExaminedRow) {
  struct Case {
    std::vector<const char*> models;
    int kind;
    int lastRow;
    int examined;
  };
  // Rows are read in order. HX-R10, HX-R20, HX-KT20 or any non-HX model stops the walk at its row
  // with the other kind, while HX-R1 and HX-Z11 let it go on. Seeing HX-R1 with no stop gives the
  // first kind; an empty list gives the other kind and row -1.
  const Case cases[] = {
      {{}, WZD_BASE_KIND_OTHER, -1, 0},
      {{"HX-R10"}, WZD_BASE_KIND_OTHER, 0, 1},
      {{"HX-R1"}, WZD_BASE_KIND_FIRST, 0, 1},
      {{"HX-R1", "HX-Z11"}, WZD_BASE_KIND_FIRST, 1, 2},
      {{"HX-R1", "HX-R20", "HX-Z11"}, WZD_BASE_KIND_OTHER, 1, 2},
      {{"HX-Z11", "HX-KT20", "HX-R1"}, WZD_BASE_KIND_OTHER, 1, 2},
      {{"HX-R1", "XY-9", "HX-R1"}, WZD_BASE_KIND_OTHER, 1, 2},
  };
  for (const Case& c : cases) {
    std::vector<int> read;
    // The reader records each row it is asked for, so the read count shows the walk never reads
    // past the row where it stopped.
    const SWzdBaseKindWalk walk = TlxPcWzdWalkBaseKind(static_cast<int>(c.models.size()), [&](int row) {
      read.push_back(row);
      return CString(c.models[static_cast<size_t>(row)]);
    });
    const std::string name = std::to_string(c.models.size()) + " rows";
    EXPECT_EQ(TlxPcWzdBaseKind(walk.examined), c.kind) << name;
    EXPECT_EQ(walk.nLastRow, c.lastRow) << name;
    EXPECT_EQ(static_cast<int>(read.size()), c.examined) << name;
  }
}

TEST(WizardRegistration, TheWaitsOutcome) {
  struct Case {
    INT_PTR wait;
    int inRegistMode;
    EWzdSearchOutcome outcome;
  };
  // Cancel, or -1, stops whatever the count. With OK, a count of 0 gives kNone, 1 gives kConnect,
  // and 2 or more give kSeveral.
  const Case cases[] = {
      {IDCANCEL, 1, EWzdSearchOutcome::kStop},
      {-1, 1, EWzdSearchOutcome::kStop},  // a wait that could not be shown
      {IDOK, 0, EWzdSearchOutcome::kNone},
      {IDOK, 1, EWzdSearchOutcome::kConnect},
      {IDOK, 2, EWzdSearchOutcome::kSeveral},
      {IDOK, 5, EWzdSearchOutcome::kSeveral},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TlxPcWzdSearchOutcome(c.wait, c.inRegistMode), c.outcome) << c.wait << " " << c.inRegistMode;
  }
}

TEST(WizardRegistration, TwoEntriesAreOneBaseStationBySameAddressAndPortNumber) {
  struct Case {
    const char* address1;
    const char* port1;
    const char* address2;
    const char* port2;
    BOOL same;
  };
  // Addresses must match exactly, case included. Ports compare as numbers, so 05021 equals 5021,
  // but an empty or non-numeric port never matches, even against the same text.
  const Case cases[] = {
      {"base.example.net", "5021", "base.example.net", "5021", TRUE},
      {"base.example.net", "5021", "base.example.net", "05021", TRUE},
      {"base.example.net", "5021", "base.example.net", "5022", FALSE},
      {"base.example.net", "5021", "Base.example.net", "5021", FALSE},
      {"base.example.net", "5021", "other.example.net", "5021", FALSE},
      {"base.example.net", "", "base.example.net", "", FALSE},
      {"base.example.net", "50x1", "base.example.net", "50x1", FALSE},
  };
  for (const Case& c : cases) {
    // The message names the second entry, the one that differs between rows.
    EXPECT_EQ(TlxPcWzdSameBaseStation(c.address1, c.port1, c.address2, c.port2), c.same)
        << c.address2 << ":" << c.port2;
  }
}

}  // namespace
