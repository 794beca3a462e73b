// The base-station call wrapper against the scripted link library: the
// monitor record byte for byte, the limits of its fields, the registrations'
// texts and the answers without an instance.
#include "settings/tlx_pc_setup_mid_api_if.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fake_tlx_bcf.h"

namespace {

using tlx::test::FakeTlxBcf;

constexpr size_t kRecordBytes = 68;

// A monitor record: the kind word, the port text at 4, the address at 16.
std::string Record(const std::string& port, const std::string& address, char fill = '\0') {
  std::string record(kRecordBytes, fill);
  const int32_t kind = 49;
  std::memcpy(record.data(), &kind, sizeof kind);
  record.replace(4, port.size(), port);
  record.replace(16, address.size(), address);
  return record;
}

class MidApiTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, CTlxPcSetUpMidApiIF::pCreateMidApi()); }
  void TearDown() override { CTlxPcSetUpMidApiIF::vDeleteMidApi(); }

  FakeTlxBcf fake_;
};

TEST_F(MidApiTest, OneInstanceUntilDeleted) {
  CTlxPcSetUpMidApiIF* first = CTlxPcSetUpMidApiIF::pGetMidApi();
  EXPECT_EQ(first, CTlxPcSetUpMidApiIF::pCreateMidApi());
  CTlxPcSetUpMidApiIF::vDeleteMidApi();
  EXPECT_EQ(nullptr, CTlxPcSetUpMidApiIF::pGetMidApi());
  CTlxPcSetUpMidApiIF::vDeleteMidApi();
}

TEST_F(MidApiTest, TheMonitorRecordGoesOutByteForByte) {
  fake_.SetResult("tlxAnetMgrAPI_SetConfig", 1);
  STLXPC_SETUP_PC_RAVIX_INFO info;
  info.strIpAddr = u"127.0.0.1";
  info.nPort = 5021;
  EXPECT_TRUE(CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(info));
  const tlx::test::FakeTlxBcfCall call = fake_.CallsOf("tlxAnetMgrAPI_SetConfig").at(0);
  EXPECT_EQ(call.ints, (std::vector<int>{2, 6, 1}));
  EXPECT_EQ(call.bytes, Record("5021", "127.0.0.1"));

  fake_.SetResult("tlxAnetMgrAPI_SetConfig", 6);
  EXPECT_FALSE(CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(info));
}

// The address field holds 51 characters with its zero: one more is refused
// before anything is sent.
TEST_F(MidApiTest, AnAddressLongerThanItsFieldIsRefused) {
  fake_.SetResult("tlxAnetMgrAPI_SetConfig", 1);
  STLXPC_SETUP_PC_RAVIX_INFO info;
  info.nPort = -2147483647 - 1;
  info.strIpAddr = CString(u'a', 51);
  EXPECT_TRUE(CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(info));
  EXPECT_EQ(fake_.CallsOf("tlxAnetMgrAPI_SetConfig").at(0).bytes, Record("-2147483648", std::string(51, 'a')));
  info.strIpAddr = CString(u'a', 52);
  EXPECT_FALSE(CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(info));
  EXPECT_EQ(1, fake_.CountCalls("tlxAnetMgrAPI_SetConfig"));
}

// A record read back gives its port and address; fields without a zero end
// at their field, and an answer other than 1 leaves the info as it was.
TEST_F(MidApiTest, TheMonitorRecordIsReadWithinItsFields) {
  STLXPC_SETUP_PC_RAVIX_INFO info;
  info.strIpAddr = u"10.0.0.9";
  info.nPort = 5100;
  fake_.SetConfigRecord(2, 6, Record("5021", "127.0.0.1"));
  fake_.SetResult("tlxAnetMgrAPI_GetConfig", 6);
  EXPECT_FALSE(CTlxPcSetUpMidApiIF::bGetMonitorRavixConfig(info));
  EXPECT_EQ(5100, info.nPort);
  EXPECT_EQ("10.0.0.9", info.strIpAddr.ToUtf8());

  fake_.SetResult("tlxAnetMgrAPI_GetConfig", 1);
  EXPECT_TRUE(CTlxPcSetUpMidApiIF::bGetMonitorRavixConfig(info));
  EXPECT_EQ(5021, info.nPort);
  EXPECT_EQ("127.0.0.1", info.strIpAddr.ToUtf8());

  fake_.SetConfigRecord(2, 6, Record(std::string(12, '7'), std::string(52, 'h'), 'z'));
  EXPECT_TRUE(CTlxPcSetUpMidApiIF::bGetMonitorRavixConfig(info));
  EXPECT_EQ(2147483647, info.nPort);  // twelve digits, clamped
  EXPECT_EQ(std::string(52, 'h'), info.strIpAddr.ToUtf8());
  EXPECT_EQ((std::vector<int>{2, 6}), fake_.CallsOf("tlxAnetMgrAPI_GetConfig").at(0).ints);
}

TEST_F(MidApiTest, RegistrationsPassTheirTextsNarrow) {
  fake_.SetResult("tlxAuth_RequestRegistration", -9);
  EXPECT_EQ(-9, CTlxPcSetUpMidApiIF::nRequestRegistration(u"12345678", u"user@テレビ"));
  const tlx::test::FakeTlxBcfCall manual = fake_.CallsOf("tlxAuth_RequestRegistration").at(0);
  EXPECT_EQ("12345678", manual.text);
  EXPECT_EQ("user@テレビ", manual.text2);

  fake_.SetPassword("abcdefghijklmnopqrstuvwxyz012345");
  EXPECT_EQ(0, CTlxPcSetUpMidApiIF::nRequestEasyRegistration(u"pc", u"0123456789ABCDEF0123456789abcdef"));
  const tlx::test::FakeTlxBcfCall made = fake_.CallsOf("tlxRegist_MakePassword").at(0);
  EXPECT_EQ((std::vector<int>{33}), made.ints);
  EXPECT_EQ("0123456789ABCDEF0123456789abcdef", made.text);
  const tlx::test::FakeTlxBcfCall easy = fake_.CallsOf("tlxAuth_RequestEasyRegistration").at(0);
  EXPECT_EQ("abcdefghijklmnopqrstuvwxyz012345", easy.text);
  EXPECT_EQ("pc", easy.text2);
}

TEST_F(MidApiTest, APasswordThatCannotBeMadeSendsNothing) {
  fake_.SetResult("tlxRegist_MakePassword", -1);
  EXPECT_EQ(1, CTlxPcSetUpMidApiIF::nRequestEasyRegistration(u"pc", u""));
  EXPECT_EQ(0, fake_.CountCalls("tlxAuth_RequestEasyRegistration"));
}

// The MAC field has room for 19 characters and the zero: a field of 20
// bytes without a zero gives 19.
TEST_F(MidApiTest, TheWlanMacIsReadWithinItsField) {
  fake_.SetLdInfo("SYSID_WLAN_MAC_ADDR_P", "00:11:22:33:44:55:667");
  EXPECT_EQ(u"00:11:22:33:44:55:6", std::u16string(CTlxPcSetUpMidApiIF::szGetWlanMacAddr()));
  EXPECT_EQ((std::vector<int>{20}), fake_.CallsOf("tlxSystem_GetLdInfo").at(0).ints);
  fake_.SetLdInfo("SYSID_WLAN_MAC_ADDR_P", "00112233AABB");
  EXPECT_EQ(u"00112233AABB", std::u16string(CTlxPcSetUpMidApiIF::szGetWlanMacAddr()));
  fake_.SetLdInfo("SYSID_WLAN_MAC_ADDR_P", "\xff\xfe");
  EXPECT_EQ(u"\xfffd\xfffd", std::u16string(CTlxPcSetUpMidApiIF::szGetWlanMacAddr()));
}

// Without an instance nothing reaches the link library: the registrations
// answer -1 and the monitor calls FALSE; the MAC needs none.
TEST(MidApiWithoutInstance, CallsAnswerAsFailures) {
  FakeTlxBcf fake;
  fake.SetResult("tlxAnetMgrAPI_GetConfig", 1);
  fake.SetResult("tlxAnetMgrAPI_SetConfig", 1);
  fake.SetLdInfo("SYSID_WLAN_MAC_ADDR_P", "00112233AABB");
  STLXPC_SETUP_PC_RAVIX_INFO info;
  EXPECT_EQ(-1, CTlxPcSetUpMidApiIF::nRequestRegistration(u"1", u"pc"));
  EXPECT_EQ(-1, CTlxPcSetUpMidApiIF::nRequestEasyRegistration(u"pc", u"nonce"));
  EXPECT_FALSE(CTlxPcSetUpMidApiIF::bGetMonitorRavixConfig(info));
  EXPECT_FALSE(CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(info));
  EXPECT_EQ(u"00112233AABB", std::u16string(CTlxPcSetUpMidApiIF::szGetWlanMacAddr()));
  EXPECT_EQ(1u, fake.Calls().size());
}

}  // namespace
