// The settings model against the real link and authentication libraries,
// with the test peer as the base station: discovery fills a base station's
// record, the monitor configuration goes to the link library and comes
// back, and the remote settings reach the base station's remote commander.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <string>
#include <vector>

#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings_peer_fixture.h"
#include "support/peer_process.h"

namespace {

using settings_test::kSearchPort;
using SettingsPeer = settings_test::SettingsPeerTest;

constexpr char kNonce[] = "0123456789abcdef0123456789ABCDEF";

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

// The remote-commander messages the peer recorded.
std::vector<std::string> RecordedConfigs(const tlx::test::PeerProcess& peer) {
  std::vector<std::string> configs;
  const std::string key = "\"data\": \"";
  for (const std::string& line : peer.RecordLines()) {
    const size_t at = line.find(key);
    if (line.find("\"uircom_config\"") == std::string::npos || at == std::string::npos) continue;
    const size_t start = at + key.size();
    configs.push_back(QByteArray::fromHex(QByteArray::fromStdString(line.substr(start, line.find('"', start) - start)))
                          .toStdString());
  }
  return configs;
}

// The link as the stream engine brings it up, with the peer's internet link,
// then the remote settings of a base that shares its remote configuration:
// the peer's remote commander records input 1's block with the chosen
// preset's ids. A base without that function sends nothing.
TEST_F(SettingsPeer, TheRemoteSettingsReachTheRemoteCommander) {
  tlx::test::PeerProcess peer(R"({"services": {"vexlink": {}, "ravix": {}, "uircom": {}}})");
  ASSERT_TRUE(peer.running()) << peer.error();
  ASSERT_EQ(0, tlxHnetMgr_SetConnType(2));
  {
    // The settings hand the link library the peer as the monitored base.
    CTlxPcSetUpDataManager monitor;
    ASSERT_TRUE(monitor.bCreateMidApi());
    STLXPC_SETUP_PC_RAVIX_INFO info;
    info.strIpAddr = u"127.0.0.1";
    info.nPort = peer.port();
    ASSERT_TRUE(CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(info));
  }
  ASSERT_EQ(0, tlxRavixMgr_ChangeState(1));
  ASSERT_EQ(0, tlxRavixMgr_ChangeState(2));

  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pCreate();
  ASSERT_NE(nullptr, remocon);
  const settings_test::Preset found = settings_test::FirstPreset(*remocon);
  ASSERT_GE(found.index, 0);
  const int preset = found.index;
  for (int functions : {0x1, 0x2}) {
    SCOPED_TRACE(functions);
    CTlxPcSetUpDataManager manager;
    BASESETINFO base;
    base.strIpAddr = u"127.0.0.1";
    base.SetPortNum(peer.port());
    base.nRcomFunctions = functions;
    manager.GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{base.strIpAddr, base.strPortNum, u""}, base);
    const int remotes[4] = {preset, -1, -1, -1};
    manager.vSetRemoconIndex(remotes);
    manager.vNotifyRemoteSettingsToBase();
    if (functions == 0x1) {
      EXPECT_TRUE(RecordedConfigs(peer).empty());
    }
  }
  CTlxPcRemoconIf::bDelete();
  EXPECT_EQ(0, tlxRavixMgr_ChangeState(3));
  EXPECT_EQ(0, tlxRavixMgr_ChangeState(0));

  // The message's kind, then the block as the link packs it: 1, the input,
  // the player's remote-commander model (4 bytes), and each device as kind,
  // maker and model ids (16 bits each) and the two names of 64 bytes.
  const std::vector<std::string> configs = RecordedConfigs(peer);
  ASSERT_EQ(2u, configs.size());
  const auto device = [](uint8_t kind, int maker, int model) {
    std::string bytes(133, '\0');
    bytes[0] = static_cast<char>(kind);
    const uint16_t ids[2] = {static_cast<uint16_t>(maker), static_cast<uint16_t>(model)};
    std::memcpy(bytes.data() + 1, ids, sizeof ids);
    return bytes;
  };
  const std::string none = device(1, 0xFFFF, 0xFFFF);
  ASSERT_EQ(273u, configs[0].size());
  EXPECT_EQ(std::string("\x36\x01\x01", 3), configs[0].substr(0, 3));
  EXPECT_EQ(device(1, found.maker, found.model) + none, configs[0].substr(7));
  EXPECT_EQ(std::string("\x36\x01\x02", 3), configs[1].substr(0, 3));
  EXPECT_EQ(none + none, configs[1].substr(7));
}

}  // namespace
