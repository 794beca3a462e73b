// The settings model against the real link and authentication libraries,
// with the test peer as the base station: discovery on the injected
// interface 127.0.0.2/8 (the loopback broadcast) fills a base station's
// record, and the monitor configuration goes to the link library and comes
// back. The program moves the discovery ports to its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "link/tlx_bcf.h"
#include "resources/tlx_pc_resource.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "support/child_process.h"
#include "support/peer_process.h"

namespace {

constexpr char kNonce[] = "0123456789abcdef0123456789ABCDEF";
constexpr int kSearchPort = 47787;
constexpr char kPorts[] = "search=47787,reply=47788";

std::string Text(const CString& text) { return text.ToUtf8(); }

class SettingsPeer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TLX_LINK_PORTS", kPorts, 1);
    setenv("TLX_DISCOVERY_IFACES", "127.0.0.2/8", 1);
    setenv("TLX_DISCOVERY_RANGES", "127.0.0.0/8", 1);
    tlx::test::ProcessRegistryFolder();
    static const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    ASSERT_NE(nullptr, region);
    AfxSetResourceHandle(region);
  }
  void SetUp() override { ASSERT_EQ(0, tlxInit(nullptr)); }
  void TearDown() override { tlxCleanup(); }
};

// A NOTIFY with every line fills the record the three searches find, the
// nonce of 32 characters whole.
TEST_F(SettingsPeer, ANotifyFillsTheRecordOfEachSearch) {
  tlx::test::PeerProcess peer(R"({"services": {"discovery": {"search_port": )" + std::to_string(kSearchPort) +
                              R"(, "ravix_port_self": true, "lines": [
      ["Version", "2.1"], ["SoftVersion", "1.07"], ["Ravix_Host", "den.example.net"],
      ["Identifier", "BASE-0042"], ["BaseStation_Mode", "REGISTRATION"], ["Model", "QZA-K20JP"],
      ["Nonce", ")" + std::string(kNonce) +
                              R"("], ["DDNS_Enable", "1"], ["URL", "http://den.example.net/"],
      ["Nickname", "Den"], ["Compatibility", "3"], ["Ravix_Test", "12, -4"], ["NETIF", "2"]]}}})");
  ASSERT_TRUE(peer.running()) << peer.error();
  CTlxPcSetUpDataManager manager;

  BASESETINFO byAddress, byId, byMode;
  ASSERT_TRUE(manager.bFindBaseDiscovery(u"127.0.0.1", &byAddress, 5000));
  ASSERT_TRUE(manager.bFindBaseDiscoveryByBaseId(u"BASE-0042", &byId, 5000));
  ASSERT_TRUE(manager.bFindBaseDiscoveryByBaseMode(1, &byMode, 5000));
  for (const BASESETINFO* record : {&byAddress, &byId, &byMode}) {
    EXPECT_EQ("127.0.0.1", Text(record->strIpAddr));
    EXPECT_EQ(std::to_string(peer.port()), Text(record->strPortNum));
    EXPECT_EQ("BASE-0042", Text(record->strBaseId));
    EXPECT_EQ(1, record->nBaseMode);
    EXPECT_EQ("2.1", Text(record->strVersion));
    EXPECT_EQ("den.example.net", Text(record->strDDNSDomainName));
    EXPECT_EQ("QZA-K20JP", Text(record->strBaseModelName));
    EXPECT_EQ(kNonce, Text(record->strNonce));
    EXPECT_TRUE(record->bDDNSEnable);
    EXPECT_EQ("http://den.example.net/", Text(record->strURL));
    EXPECT_EQ("Den", Text(record->strReportedNickName));
    EXPECT_EQ(-4, record->nNACResult);
    EXPECT_EQ(12, record->nNACValue);
    EXPECT_EQ(2, record->nNetInfo);
    EXPECT_EQ(0, record->nRate);
  }
  BASESETINFO none;
  EXPECT_FALSE(manager.bFindBaseDiscoveryByBaseMode(2, &none, 300));
}

// The monitor configuration set through the call wrapper is what the link
// library then gives back.
TEST_F(SettingsPeer, TheMonitorConfigurationComesBack) {
  CTlxPcSetUpDataManager manager;
  ASSERT_TRUE(manager.bCreateMidApi());
  STLXPC_SETUP_PC_RAVIX_INFO info;
  info.nPort = 5123;
  info.strIpAddr = u"den.example.net";
  ASSERT_TRUE(CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(info));
  STLXPC_SETUP_PC_RAVIX_INFO back;
  back.nPort = 0;
  ASSERT_TRUE(CTlxPcSetUpMidApiIF::bGetMonitorRavixConfig(back));
  EXPECT_EQ(5123, back.nPort);
  EXPECT_EQ("den.example.net", Text(back.strIpAddr));
  EXPECT_EQ(5123, manager.objGetMonitorRavixPortInfo().nPort);
}

}  // namespace
