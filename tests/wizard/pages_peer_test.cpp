// Pages 03 and 05 against the real link library, with the test peer as the
// base station on the local network: discovery searches on the injected
// interface 127.0.0.2/8 (the loopback broadcast) with search and reply
// ports of the program's own. Page 03's search gives the base kind of the
// model the peer reports; page 05 finds the peer in registration mode at
// the wait dialog's first tick and asks the main window to connect. Page 61
// becomes ready once the peer reports the set-up done, and page 15 goes on
// by the peer's network test result.
#include <cstdlib>
#include <string>

#include "common/tlx_pc_cmn_app_messages.h"
#include "link/tlx_bcf.h"
#include "link/tlx_bcf_api.h"
#include "remote/scoped_env.h"
#include "support/peer_process.h"
#include "support/player_identity.h"
#include "wizard/check_page.h"
#include "wizard/page_ids.h"
#include "wizard_dialogs.h"
#include "wizard_pages.h"

namespace wizard_test {
namespace {

constexpr int kSearchPort = 17797;
constexpr char kLinkPorts[] = "search=17797,reply=17798";
// The JP edition's model, as the region gives it to the link library.
constexpr int kJapaneseModelId = 0x301;

class PagesPeer : public PagesTest {
 protected:
  static void SetUpTestSuite() {
    setenv("TLX_LINK_PORTS", kLinkPorts, 1);
    setenv("TLX_DISCOVERY_IFACES", "127.0.0.2/8", 1);
    setenv("TLX_DISCOVERY_RANGES", "127.0.0.0/8", 1);
    PagesTest::SetUpTestSuite();
    tlx::test::WritePlayerIdentity();
  }
  void SetUp() override {
    PagesTest::SetUp();
    // The link library itself in place of the fixture's stand-in.
    TlxBcfInstallApi(nullptr);
    int options[6] = {kJapaneseModelId, 0, 0, 0, 0, 0};
    ASSERT_EQ(0, tlxInit(options));
  }
  void TearDown() override {
    tlxCleanup();
    PagesTest::TearDown();
  }

  // The discovery lines of a base station of `model` in `mode`, and any
  // `more`.
  static std::string Lines(const std::string& model, const std::string& mode, const std::string& more = "") {
    return R"([["Version", "2.1"], ["Ravix_Host", "den.example.net"], ["Identifier", "BASE-0042"], )"
           R"(["BaseStation_Mode", ")" + mode + R"("], ["Model", ")" + model +
           R"("], ["Nonce", "0123456789abcdef0123456789ABCDEF"])" + more + "]";
  }
  // The peer answering the discovery as a base station of `model` in `mode`.
  static std::string Peer(const std::string& model, const std::string& mode, const std::string& more = "") {
    return R"({"services": {"discovery": {"search_port": )" + std::to_string(kSearchPort) +
           R"(, "ravix_port_self": true, "lines": )" + Lines(model, mode, more) + "}}}";
  }
};

TEST_F(PagesPeer, Page03sSearchGivesTheBaseKindOfTheModelFound) {
  const ScopedEnv checkHost("TLX_REACHABILITY_HOST", "127.0.0.1:1");
  const struct {
    const char* model;
    int kind;
  } cases[] = {{"HX-R10", WZD_BASE_KIND_OTHER}, {"HX-R1", WZD_BASE_KIND_FIRST}};
  for (const auto& c : cases) {
    tlx::test::PeerProcess peer(Peer(c.model, "NORMAL"));
    ASSERT_TRUE(peer.running()) << peer.error();
    RunPages({WZD_PAGE_03, WZD_PAGE_04}, [&](CTlxPcWzdFrameDlg& f) {
      CWnd& page = *f.pGetPage(WZD_PAGE_03);
      ClickControl(page, IDC_WZD_CHECK);
      EXPECT_TRUE(mfc_test::PumpUntil([&] { return Rows(page) == 1; }, 10000)) << c.model;
      CheckTicks(page, WZD_CHECK_STEPS);
      Click(f, IDC_WZD_NEXT);
      EXPECT_EQ(Current(f), WZD_PAGE_04);
      EXPECT_EQ(f.pGetWizardInfo()->nBaseKind, c.kind) << c.model;
      f.bFinishWizard();
    });
  }
}

TEST_F(PagesPeer, Page05FindsTheBaseStationInRegistrationModeAtTheFirstTick) {
  tlx::test::PeerProcess peer(Peer("HX-R10", "REGISTRATION"));
  ASSERT_TRUE(peer.running()) << peer.error();
  RunPages({WZD_PAGE_05}, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = *dynamic_cast<CTlxPcWzdPage05Dlg*>(f.pGetPage(WZD_PAGE_05));
    EXPECT_TRUE(Register(page, 1, 1));
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT, 1, 3000));
    EXPECT_TRUE(boxes_->shown().empty());
    EXPECT_EQ(StoredHistory(), std::vector<std::string>{"BASE-0042|127.0.0.1|" + std::to_string(peer.port())});
    f.bFinishWizard();
  });
  EXPECT_TRUE(StoredHistory().empty()) << "left before the connection";
}

TEST_F(PagesPeer, Page61BecomesReadyOnceThePeerReportsTheSetUpDone) {
  // The set-up pattern (bits 2 and 3), then with bit 6.
  tlx::test::PeerProcess peer(Peer("HX-R10", "NORMAL", R"(, ["NETIF", "12"])"));
  ASSERT_TRUE(peer.running()) << peer.error();
  RunPages({WZD_PAGE_63, WZD_PAGE_61}, [&](CTlxPcWzdFrameDlg& f) {
    f.pGetWizardInfo()->stBaseSetInfo.strBaseId = "BASE-0042";
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_61)));
    CWnd& page = *f.pGetPage(WZD_PAGE_61);
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return Rows(page) == 1; }, 10000));
    // A poll of the page (every second) with the pattern alone.
    mfc_test::PumpUntil([] { return false; }, 1100);
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    EXPECT_EQ(peer.Command(R"({"do": "discovery_set", "ravix_port_self": true, "lines": )" +
                           Lines("HX-R10", "NORMAL", R"(, ["NETIF", "76"])") + "}"),
              "done");
    // The list finds the base station again on its next search, and the
    // page's next poll sees it done.
    EXPECT_TRUE(mfc_test::PumpUntil([&] { return f.bIsButtonEnabled(IDC_WZD_NEXT) != FALSE; }, 5000));
    f.bFinishWizard();
  });
}

TEST_F(PagesPeer, Page15GoesOnByThePeersNetworkTestResult) {
  const struct {
    const char* test;
    int next;
  } cases[] = {{"1,0", WZD_PAGE_13}, {"1,1", WZD_PAGE_14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.test);
    tlx::test::PeerProcess peer(Peer("HX-R10", "NORMAL", std::string(R"(, ["Ravix_Test", ")") + c.test + R"("])"));
    ASSERT_TRUE(peer.running()) << peer.error();
    RunPages({WZD_PAGE_15, WZD_PAGE_13, WZD_PAGE_14}, [&](CTlxPcWzdFrameDlg& f) {
      f.pGetWizardInfo()->stBaseSetInfo.strBaseId = "BASE-0042";
      CWnd& page = *f.pGetPage(WZD_PAGE_15);
      ClickControl(page, IDC_WZD_NET_TEST);
      constexpr UINT_PTR kTimer = 9;
      page.KillTimer(kTimer);
      for (int tick = 0; tick < WZD_CHECK_STEPS - 1; ++tick) page.SendMessage(WM_TIMER, kTimer, 0);
      ASSERT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT));
      Click(f, IDC_WZD_NEXT);
      EXPECT_EQ(Current(f), c.next);
      f.bFinishWizard();
    });
  }
}

}  // namespace
}  // namespace wizard_test
