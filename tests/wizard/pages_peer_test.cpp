// Pages 03 and 05 against the real link library, with the test peer as the
// base station on the local network: discovery searches on the injected
// interface 127.0.0.2/8 (the loopback broadcast) with search and reply
// ports of the program's own. Page 03's search gives the base kind of the
// model the peer reports; page 05 finds the peer in registration mode at
// the wait dialog's first tick and asks the main window to connect.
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

constexpr int kSearchPort = 47797;
constexpr char kLinkPorts[] = "search=47797,reply=47798";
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

  // The peer answering the discovery as a base station of `model` in `mode`.
  static std::string Peer(const std::string& model, const std::string& mode) {
    return R"({"services": {"discovery": {"search_port": )" + std::to_string(kSearchPort) +
           R"(, "ravix_port_self": true, "lines": [["Version", "2.1"], ["Ravix_Host", "den.example.net"],
           ["Identifier", "BASE-0042"], ["BaseStation_Mode", ")" + mode + R"("], ["Model", ")" + model +
           R"("], ["Nonce", "0123456789abcdef0123456789ABCDEF"]]}}})";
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

}  // namespace
}  // namespace wizard_test
