// The single instance with real player processes (the launcher of the
// build's programs folder): a second start shows the notice, brings the
// running player back and ends; a killed player leaves the name free; players
// with runtime folders of their own run side by side, each reached alone.
//
// A first player runs with its frame, the single instance and its copy-data
// endpoint until it is killed.
#include "app/player_process.h"
#include "app/shell_fixture.h"
#include "win32/copy_data.h"

namespace app_test {
namespace {

using tlx::test::ChildProcess;

bool PlayerServes() {
  return mfc_test::PumpUntil([] { return tlx::win32::FindCopyDataEndpoint(nullptr, "Telvara Player", nullptr); },
                             20000);
}

class SingleInstance : public ShellFixture {};

TEST_F(SingleInstance, ASecondStartShowsTheNoticeAndEndsAndAKilledPlayerLeavesTheNameFree) {
  TempFolder files;
  Player first(files, false);
  ASSERT_TRUE(PlayerServes()) << "the first player runs";

  Player second(files, true);
  EXPECT_EQ(second.process().Wait(20000), 0);
  EXPECT_EQ(second.Boxes().rfind("257\t64\t1\t", 0), 0u) << second.Boxes();
  EXPECT_EQ(second.Boxes().find("20942"), std::string::npos) << "the second made no frame";

  first.process().Kill();
  EXPECT_EQ(first.process().Wait(), 128 + SIGKILL);
  Player third(files, true);
  EXPECT_TRUE(PlayerServes()) << "a first instance again";
  EXPECT_EQ(third.process().Wait(0), -1) << "it runs on: " << third.Boxes();
  EXPECT_EQ(third.Boxes().find("257\t"), std::string::npos) << "no notice of a running player";
}

TEST_F(SingleInstance, ASecondStartRestoresAndActivatesTheMinimisedPlayer) {
  ASSERT_TRUE(Start());
  CMainFrame* frame = Frame();
  frame->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(frame->m_hWnd));
  TempFolder files;
  Player second(files, true);
  int status = -1;
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return (status = second.process().Wait(0)) != -1; }, 20000));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(second.Boxes().rfind("257\t64\t1\t", 0), 0u) << second.Boxes();
  EXPECT_FALSE(IsIconic(frame->m_hWnd)) << "restored by the second start";
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(Frame(), frame) << "and still running";
}

TEST_F(SingleInstance, PlayersWithRuntimeFoldersOfTheirOwnRunSideBySideAndAreReachedAlone) {
  TempFolder files;
  TempFolder firstFolder;
  TempFolder secondFolder;
  TempFolder noFolder;
  setenv("XDG_RUNTIME_DIR", firstFolder.path().c_str(), 1);
  Player first(files, false);
  ASSERT_TRUE(PlayerServes());
  setenv("XDG_RUNTIME_DIR", secondFolder.path().c_str(), 1);
  Player second(files, false);
  ASSERT_TRUE(PlayerServes()) << "the second player runs beside the first";

  // Which player a send reaches, not how soon: a player that a loaded
  // machine keeps busy for longer than the sender's usual wait still counts.
  auto reached = [](const TempFolder& folder) {
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    ChildProcess send("tlx_copydata_send", {"--title", "Telvara Player", "--timeout", "30000", "Ravix:get"});
    return send.Wait(40000);
  };
  EXPECT_EQ(reached(firstFolder), 0);
  EXPECT_EQ(reached(secondFolder), 0);
  EXPECT_EQ(reached(noFolder), 1) << "no player runs with that folder";
  first.process().Kill();
  first.process().Wait();
  EXPECT_EQ(reached(firstFolder), 1) << "the first folder's player is gone";
  EXPECT_EQ(reached(secondFolder), 0) << "the second's still answers";
}

}  // namespace
}  // namespace app_test
