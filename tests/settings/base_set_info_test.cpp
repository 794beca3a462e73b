// The base-station record's own rules: defaults, copies, keys and the
// questions the settings ask of it.
#include "settings/tlx_pc_setup_base_set_info.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/tlx_pc_cmn_region.h"
#include "support/fake_tlx_bcf.h"

namespace {

STLXPC_SET_ONE_CH_INFO Slot(int enable, int number, int second, const char16_t* label) {
  return STLXPC_SET_ONE_CH_INFO{enable, number, second, CString(label)};
}

// A new record holds the player's defaults, among them the default channel
// plan: seven stations in slots 0, 2, 3, 5, 7, 9 and 11.
TEST(BaseSetInfo, ANewRecordHoldsTheDefaults) {
  const BASESETINFO record;
  const STLXPC_SET_ONE_CH_INFO empty{};
  const STLXPC_SET_ONE_CH_INFO plan[TLXPC_SETUP_CH_MAX] = {
      Slot(1, 1, 1, u"NHK総合"),     empty, Slot(1, 3, 3, u"NHK教育"),      Slot(1, 4, 4, u"日本テレビ"),
      empty,                         Slot(1, 6, 6, u"TBSテレビ"),          empty, Slot(1, 8, 8, u"フジテレビ"),
      empty,                         Slot(1, 10, 10, u"テレビ朝日"),        empty, Slot(1, 12, 12, u"テレビ東京")};
  for (int i = 0; i < TLXPC_SETUP_CH_MAX; ++i) EXPECT_EQ(plan[i], record.stChannel.stChannel[i]) << i;
  EXPECT_TRUE(record.stChannel.strLocalLabel.IsEmpty());
  EXPECT_EQ(1, record.nRefCount);
  EXPECT_EQ(0, record.nHistoryFlags);
  EXPECT_EQ(-2, record.nNACResult);
  EXPECT_EQ(4, record.nRate);
  EXPECT_EQ(1, record.nReceiveChannel);
  for (int index : record.nRemoconIndex) EXPECT_EQ(-1, index);
  EXPECT_EQ((std::vector<int>{15, 15, 15, 15, 7}), std::vector<int>(record.nPicture, record.nPicture + 5));
  EXPECT_EQ(TlxPcCmnGetDefaultColorSystem(), record.nColorSystemVideo2);
  EXPECT_EQ((BASESETINFO_LINE{0, 128, CString()}), record.stLineInfo[0]);
  EXPECT_EQ((BASESETINFO_LINE{1, 128, CString()}), record.stLineInfo[2]);
  EXPECT_TRUE(record.bAutoBitRate && record.bUseAVC && record.bAutoCheckVersion && !record.bAutoConnect);
  EXPECT_EQ(24000, record.nASampleRate);
  EXPECT_EQ(320, record.nVWidth);
}

// A copy takes every field; an assignment every field but the module
// version (the reference count and history flags too); a connection only
// the identity.
TEST(BaseSetInfo, CopyAssignmentAndConnection) {
  BASESETINFO source;
  source.strBaseId = u"id";
  source.strNickName = u"den";
  source.nRefCount = 3;
  source.nHistoryFlags = 2;
  source.stModuleVersion.nVersion[0] = 99;

  const BASESETINFO copy(source);
  EXPECT_EQ(99, copy.stModuleVersion.nVersion[0]);
  EXPECT_EQ(3, copy.nRefCount);

  BASESETINFO assigned;
  const int ownVersion = assigned.stModuleVersion.nVersion[0];
  assigned = source;
  EXPECT_EQ(ownVersion, assigned.stModuleVersion.nVersion[0]);
  EXPECT_TRUE(assigned.strNickName == CString(u"den"));
  EXPECT_EQ(3, assigned.nRefCount);
  EXPECT_EQ(2, assigned.nHistoryFlags);

  assigned = CONNECTIONINFO{u"10.0.0.9", u"5021", u"other"};
  EXPECT_TRUE(assigned.strIpAddr == CString(u"10.0.0.9"));
  EXPECT_TRUE(assigned.strPortNum == CString(u"5021"));
  EXPECT_TRUE(assigned.strBaseId == CString(u"other"));
  EXPECT_TRUE(assigned.strNickName == CString(u"den"));

  BASESETINFO counted;
  counted.AddRef();
  EXPECT_FALSE(counted.Deref());
  EXPECT_TRUE(counted.Deref());
}

// The history key and sameness: an id decides when both have one, else
// address and port do.
TEST(BaseSetInfo, KeysAndSameness) {
  EXPECT_TRUE(BASESETINFO::CreateKey(u"", u"10.0.0.1", u"55") == CString(u"10.0.0.1:55"));
  EXPECT_TRUE(BASESETINFO::CreateKey(u"ID-1", u"10.0.0.1", u"55") == CString(u"ID-1"));

  struct Row {
    const char16_t *idA, *addressA, *portA, *idB, *addressB, *portB;
    bool same;
  };
  const Row rows[] = {
      {u"", u"10.0.0.1", u"55", u"", u"10.0.0.1", u"55", true},   // nicknames aside, the same place
      {u"", u"10.0.0.1", u"55", u"", u"10.0.0.15", u"5", false},  // joined they would read alike
      {u"A", u"10.0.0.1", u"55", u"B", u"10.0.0.1", u"55", false},
      {u"A", u"10.0.0.1", u"55", u"A", u"10.9.9.9", u"1", true},
      {u"a", u"10.0.0.1", u"55", u"A", u"10.0.0.1", u"55", false},  // ids are compared with case
      {u"A", u"10.0.0.1", u"55", u"", u"10.0.0.1", u"55", true},    // one id only: the place decides
  };
  for (const Row& row : rows) {
    BASESETINFO a, b;
    a.strBaseId = row.idA, a.strIpAddr = row.addressA, a.strPortNum = row.portA, a.strNickName = u"one";
    b.strBaseId = row.idB, b.strIpAddr = row.addressB, b.strPortNum = row.portB, b.strNickName = u"two";
    EXPECT_EQ(row.same, a.IsSameBase(b)) << a.GetKey().ToUtf8() << " / " << b.GetKey().ToUtf8();
  }
}

// The port text is read as _wtoi reads it, never past the int range.
TEST(BaseSetInfo, PortTextAsANumber) {
  const std::pair<const char16_t*, int> rows[] = {
      {u"5021", 5021}, {u"-1", -1},           {u"+7", 7},           {u" 80x", 80},
      {u"", 0},        {u"abc", 0},           {u"99999999999", INT_MAX}, {u"-99999999999", INT_MIN},
  };
  BASESETINFO record;
  for (const auto& [text, number] : rows) {
    record.strPortNum = text;
    EXPECT_EQ(number, record.GetPortNumInteger()) << CString(text).ToUtf8();
  }
  record.SetPortNum(-12);
  EXPECT_TRUE(record.strPortNum == CString(u"-12"));
}

// Lines of types 1, 0, 0: the first tuner line is 1; with BLI 128 there is
// no tuner, and a selected TV slot moves to video input 1.
TEST(BaseSetInfo, TunerLines) {
  BASESETINFO record;
  record.stLineInfo[0] = {1, 0, u"video"};
  record.stLineInfo[1] = {0, 128, u"tuner"};
  record.stLineInfo[2] = {0, 5, u"second tuner"};
  EXPECT_EQ(1, record.GetFirstTV());
  EXPECT_FALSE(record.IsTVAvailable());
  EXPECT_EQ(128, record.GetBLI());
  CString text;
  record.GetTVRawText(text);
  EXPECT_TRUE(text == CString(u"tuner"));
  for (const auto& [selected, after] : {std::pair{5, 12}, std::pair{12, 12}, std::pair{13, 13}}) {
    record.nSelectChannel = selected;
    record.UpdateLineInfo();
    EXPECT_EQ(after, record.nSelectChannel) << selected;
  }

  record.stLineInfo[1].nBLI = 3;
  EXPECT_TRUE(record.IsTVAvailable());
  record.nSelectChannel = 5;
  record.UpdateLineInfo();
  EXPECT_EQ(5, record.nSelectChannel);

  for (BASESETINFO_LINE& line : record.stLineInfo) line.nType = 1;
  EXPECT_EQ(-1, record.GetFirstTV());
  EXPECT_EQ(0, record.GetBLI());
  text = u"kept";
  record.GetTVRawText(text);
  EXPECT_TRUE(text == CString(u"kept"));
}

// The default colour system and the video inputs' colour systems it sets.
TEST(BaseSetInfo, DefaultColorSystem) {
  struct Row {
    int startDefault;
    int code, mask;
    bool result;
    int supported, defaultAfter, videoValue;  // videoValue -1: left as it was
  };
  const Row rows[] = {
      {2, 3, 0x10, true, 0x10, 3, 2},    // the code has a row
      {0, 7, 0x20, true, 0x20, 7, 4},    // no row: the first code in the mask (5)
      {0, 7, 0x02, false, 0x00, 7, -1},  // nothing known
      {3, 3, 0xFF, true, 0x3C, 3, -1},   // the same code: only the mask changes
      {0, 6, 0x28, true, 0x28, 6, 2},    // the first known code in table order (3)
  };
  for (const Row& row : rows) {
    BASESETINFO record;
    record.nColorSystemDefault = row.startDefault;
    record.nColorSystemVideo1 = record.nColorSystemVideo2 = 9;
    EXPECT_EQ(row.result, record.SetDefaultColorSystem(static_cast<eBaseColorSystem>(row.code), row.mask))
        << row.code;
    EXPECT_EQ(row.supported, record.nColorSystemSupported) << row.code;
    EXPECT_EQ(row.defaultAfter, record.nColorSystemDefault) << row.code;
    const int expected = row.videoValue < 0 ? 9 : row.videoValue;
    EXPECT_EQ(expected, record.nColorSystemVideo1) << row.code;
    EXPECT_EQ(expected, record.nColorSystemVideo2) << row.code;
  }
}

TEST(BaseSetInfo, ModelQuestions) {
  for (const auto& [model, old] : {std::pair{u"HX-Z1US", true}, std::pair{u"HX-R10", true},
                                   std::pair{u"", true}, std::pair{u"HX-R20", false}, std::pair{u"hx-z1", false}}) {
    BASESETINFO record;
    record.strBaseModelName = model;
    EXPECT_EQ(old, record.__IsOldBase()) << CString(model).ToUtf8();
  }

  BASESETINFO record;
  record.nPictConfVersion = 1;
  EXPECT_FALSE(record.IsPictureControlAvailable());
  record.nPictConf = 0x04;
  EXPECT_TRUE(record.IsPictureControlAvailable());
  record.nPictConfVersion = 2;
  EXPECT_FALSE(record.IsPictureControlAvailable());
  record.nRcomFunctions = 0x02;
  EXPECT_FALSE(record.IsLearningRemoteAvailable());
  EXPECT_TRUE(record.IsRemoteConfigSharingAvailable());
  record.nRcomFunctions = 0x01;
  EXPECT_TRUE(record.IsLearningRemoteAvailable());
  EXPECT_FALSE(record.IsRemoteConfigSharingAvailable());
}

// An empty model may connect without asking; otherwise the link library's
// answer for the model as UTF-8 decides.
TEST(BaseSetInfo, ConnectableModelAsksTheLinkLibrary) {
  tlx::test::FakeTlxBcf fake;
  BASESETINFO record;
  EXPECT_TRUE(record.IsConnectableModel());
  EXPECT_EQ(0, fake.CountCalls("tlxRegist_IsConnectableModel"));

  record.strBaseModelName = u"HX-R20JP\u00e9";
  EXPECT_TRUE(record.IsConnectableModel());
  fake.SetResult("tlxRegist_IsConnectableModel", -1);
  EXPECT_FALSE(record.IsConnectableModel());
  fake.SetResult("tlxRegist_IsConnectableModel", 1);
  EXPECT_FALSE(record.IsConnectableModel());
  const std::vector<tlx::test::FakeTlxBcfCall> calls = fake.CallsOf("tlxRegist_IsConnectableModel");
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("HX-R20JP\xc3\xa9", calls[0].text);
}

TEST(BaseSetInfo, ReadChannelFlags) {
  bool flags[5] = {false, false, false, true, true};
  EXPECT_TRUE(BASESETINFO::bReadChannel(u"1,0,x,", 5, flags));
  EXPECT_EQ((std::vector<bool>{true, false, true, true, true}), std::vector<bool>(flags, flags + 5));
  EXPECT_TRUE(BASESETINFO::bReadChannel(nullptr, 5, flags));
  EXPECT_TRUE(flags[0]);
}

}  // namespace
