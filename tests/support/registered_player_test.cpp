// The registry a test of the whole player starts from, prepared against the
// test peer through the settings library, read back by a settings interface
// made afresh over the same folder.
#include "support/registered_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_if.h"
#include "support/child_process.h"
#include "support/player_identity.h"
#include "support/region_bundle.h"

namespace {

// Used both in the discovery lines and as the registration's easy_nonce, so the peer accepts the
// easy password made from the nonce it announced.
constexpr char kNonce[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
// The JP edition, as the fixture bundle's region row names it.
constexpr int kJapaneseModelId = 0x301;

// CString to UTF-8, so the fields compare with std::string literals.
std::string Text(const CString& text) { return text.ToUtf8(); }

// Builds the peer's scenario JSON. The search port passed in must match the search port in
// TLX_LINK_PORTS (17791), or the player's search never reaches the peer. With ravix_port_self the
// peer's NOTIFY names its own port, which RegisterPlayer also uses for the history entry.
std::string Scenario(int searchPort) {
  return R"({"port_range": [5021, 5999], "services": {
    "discovery": {"search_port": )" +
         std::to_string(searchPort) + R"(, "ravix_port_self": true, "mode_after_registration": "NORMAL",
      "lines": [["Version", "2.1"], ["Ravix_Host", "den.example.net"], ["Identifier", "BASE-0042"], ["BaseStation_Mode", "REGISTRATION"],
                ["Model", "QZA-B1JP"], ["Nonce", ")" +
         kNonce + R"("]]},
    "http": {"identities": [)" +
         tlx::test::PlayerIdentityJson("QZA-K20JP") + R"(], "registration": {"easy_nonce": ")" + kNonce +
         R"(", "base_data": "STATUS: 1\nREGISTRATION_VER: 1.0.1.1\nALIAS: peer\nETHER_MAC_ADDR_B: 0A1B2C3D4E5F\nINFO_SERIAL_B: PEER0001\nINFO_MODEL_B: QZA-B1JP\nID: BASE-0042\n"}}}})";
}

TEST(RegisteredPlayer, RegisteredWithAutomaticConnectionAndOneHistoryEntry) {
  // Static, so the folder and the ALLUSERSPROFILE that names it remain valid until the process
  // ends.
  static const tlx::test::TempFolder shared;
  setenv("ALLUSERSPROFILE", shared.path().c_str(), 1);
  setenv("TLX_RESOURCE_DIR", TLX_REGION_FIXTURE_DIR, 1);
  setenv("TLX_LINK_PORTS", "search=17791,reply=17792", 1);
  setenv("TLX_DISCOVERY_IFACES", "127.0.0.2/8", 1);
  setenv("TLX_DISCOVERY_RANGES", "127.0.0.0/8", 1);
  // The registry folder and the player's identity must exist before any settings interface loads.
  tlx::test::ProcessRegistryFolder();
  tlx::test::WritePlayerIdentity();
  // The region's bundle, as the shell makes it the resource handle.
  const tlx::test::RegionBundle bundle;
  ASSERT_TRUE(bundle.Loaded());
  tlx::test::PeerProcess peer(Scenario(17791));
  ASSERT_TRUE(peer.running()) << peer.error();
  EXPECT_EQ("", tlx::test::RegisterPlayer(peer, u"BASE-0042", kJapaneseModelId));

  // A fresh interface over the same folder, so only what was written to the registry is seen.
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pCreate();
  ASSERT_NE(nullptr, setUp);
  ASSERT_TRUE(setUp->bLoad());
  EXPECT_EQ(1, setUp->nGetEntryRegistStatus());
  EXPECT_TRUE(setUp->bIsAutoConnect());
  CONNECTHISTORY_ENTRY entry;
  BASESETINFO record;
  // The history is loaded explicitly before its entries are read.
  ASSERT_TRUE(setUp->pGetDataMng()->LoadConnectHistory());
  ASSERT_TRUE(setUp->pGetDataMng()->GetConnInfo()->bGetHistory(0, entry, &record));
  EXPECT_EQ("127.0.0.1", Text(entry.strIpAddr));
  EXPECT_EQ(std::to_string(peer.port()), Text(entry.strPortNum));
  EXPECT_EQ("BASE-0042", Text(record.strBaseId));
  // No entry at index 1, so the registration left exactly one history entry.
  EXPECT_FALSE(setUp->pGetDataMng()->GetConnInfo()->bGetHistory(1, entry, nullptr));
  CTlxPcSetUpIF::bDelete();

  int registrations = 0;
  // Every registration event the peer recorded must report no problems, and there must be exactly
  // one.
  for (const std::string& line : peer.RecordLines()) {
    if (line.find("\"event\": \"registration\"") == std::string::npos) continue;
    ++registrations;
    EXPECT_NE(std::string::npos, line.find("\"problems\": []")) << line;
  }
  EXPECT_EQ(1, registrations);
}

}  // namespace
