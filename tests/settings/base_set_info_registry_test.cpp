// The base-station record in the registry: the values a save writes, a
// round trip, the identity rules, malformed values and the settings version.
// Value names come from the built JP bundle.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "settings/tlx_pc_setup_base_set_info.h"
#include "settings/tlx_pc_setup_reg_key.h"
#include "settings_fixture.h"

namespace {

using settings_test::DwordData;
using settings_test::RawValue;
using settings_test::SetRaw;
using settings_test::SettingsTest;
using settings_test::TextData;
using settings_test::Value;
using settings_test::Values;

using BaseSetInfoRegistry = SettingsTest;

std::u16string VersionText(const BASESETINFO& record) {
  const int* v = record.stModuleVersion.nVersion;
  CString text;
  text.Format(u"%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
  return static_cast<const WCHAR*>(text);
}

// A record whose every stored field differs from its default.
BASESETINFO Distinct() {
  BASESETINFO record;
  record.strBaseId = u"BASE-0001";
  record.strIpAddr = u"10.0.0.7";
  record.strPortNum = u"5021";
  record.strBaseModelName = u"HX-R20JP";
  record.strDDNSDomainName = u"den.example.net";
  record.nNACResult = -1;
  record.nNetInfo = 2;
  record.strNickName = u"居間";
  record.nRate = 6;
  record.nSelectChannel = 13;
  record.stChannel.strLocalLabel = u"area:1";
  // Each slot gets its own values, so a slot written under the wrong name shows up: slot i is
  // enabled when i is odd and holds 20+i and 40+i with label "chi", so slot 5 is stored as
  // "1:25:45:ch5".
  for (int i = 0; i < TLXPC_SETUP_CH_MAX; ++i) {
    CString label;
    label.Format(u"ch%d", i);
    record.stChannel.stChannel[i] = {i % 2, 20 + i, 40 + i, label};
  }
  // Slot 1 is overwritten with a non-ASCII label so the save and load must keep wide text intact;
  // expected[10] is patched to match.
  record.stChannel.stChannel[1] = {1, 3, 3, u"NHK教育"};
  record.bAutoBitRate = false;
  record.bAutoBitRateAvail = false;
  record.nASampleRate = 48000;
  record.nABitRate = 96000;
  record.nVWidth = 640;
  record.nVHeight = 480;
  record.nVFrate = 15;
  record.bUseAVC = false;
  record.bAVCAvail = false;
  record.nAspect1 = 1;
  record.nAspect2 = -2;
  record.stLineInfo[0] = {1, 7, u"L0"};
  record.stLineInfo[1] = {0, 9, u"L1"};
  record.stLineInfo[2] = {-1, 11, u"L2"};
  record.nColorSystemDefault = 3;
  record.nColorSystemPriority = 1;
  record.nColorSystemSupported = 0x0C;
  record.nPictConfVersion = 1;
  record.nPictConf = 31;
  record.nRcomFunctions = 3;
  // Distinct picture values let the saved list confirm which value lands under which name:
  // Brightness takes 0, Contrast 1, and so on up to Sharpness 4.
  for (int i = 0; i < BASESETINFO_PICTURE_MAX; ++i) record.nPicture[i] = i;
  record.bAutoConnect = true;
  record.bAutoCheckVersion = false;
  // Without a remote control these are stored as no device.
  record.nRemoconIndex[0] = 2;
  record.nRemoconIndex[1] = 0;
  record.nRemoconIndex[3] = 5;
  return record;
}

// The stored fields of two records are equal (the remote devices aside).
void ExpectStoredFieldsEqual(const BASESETINFO& want, const BASESETINFO& got) {
  // Module version, nReceiveChannel and the remote indices are left out because a load does not
  // take them from the key; the tests check those separately.
  EXPECT_TRUE(want.strBaseId == got.strBaseId);
  EXPECT_TRUE(want.strIpAddr == got.strIpAddr);
  EXPECT_TRUE(want.strPortNum == got.strPortNum);
  EXPECT_TRUE(want.strBaseModelName == got.strBaseModelName);
  EXPECT_TRUE(want.strDDNSDomainName == got.strDDNSDomainName);
  EXPECT_EQ(want.nNACResult, got.nNACResult);
  EXPECT_EQ(want.nNetInfo, got.nNetInfo);
  EXPECT_TRUE(want.strNickName == got.strNickName);
  EXPECT_EQ(want.nRate, got.nRate);
  EXPECT_EQ(want.nSelectChannel, got.nSelectChannel);
  // Compares the whole channel plan through its operator==, the local label included.
  EXPECT_EQ(want.stChannel, got.stChannel);
  EXPECT_EQ(want.bAutoBitRate, got.bAutoBitRate);
  EXPECT_EQ(want.bAutoBitRateAvail, got.bAutoBitRateAvail);
  EXPECT_EQ(want.nASampleRate, got.nASampleRate);
  EXPECT_EQ(want.nABitRate, got.nABitRate);
  EXPECT_EQ(want.nVWidth, got.nVWidth);
  EXPECT_EQ(want.nVHeight, got.nVHeight);
  EXPECT_EQ(want.nVFrate, got.nVFrate);
  EXPECT_EQ(want.bUseAVC, got.bUseAVC);
  EXPECT_EQ(want.bAVCAvail, got.bAVCAvail);
  EXPECT_EQ(want.nAspect1, got.nAspect1);
  EXPECT_EQ(want.nAspect2, got.nAspect2);
  // Streaming the index names the failing line or picture entry in the failure message.
  for (int i = 0; i < BASESETINFO_LINE_MAX; ++i) EXPECT_EQ(want.stLineInfo[i], got.stLineInfo[i]) << i;
  EXPECT_EQ(want.nColorSystemDefault, got.nColorSystemDefault);
  EXPECT_EQ(want.nColorSystemPriority, got.nColorSystemPriority);
  EXPECT_EQ(want.nColorSystemSupported, got.nColorSystemSupported);
  EXPECT_EQ(want.nPictConfVersion, got.nPictConfVersion);
  EXPECT_EQ(want.nPictConf, got.nPictConf);
  EXPECT_EQ(want.nRcomFunctions, got.nRcomFunctions);
  for (int i = 0; i < BASESETINFO_PICTURE_MAX; ++i) EXPECT_EQ(want.nPicture[i], got.nPicture[i]) << i;
  EXPECT_EQ(want.bAutoConnect, got.bAutoConnect);
  EXPECT_EQ(want.bAutoCheckVersion, got.bAutoCheckVersion);
}

// A save writes exactly these values, in this order and with these types;
// the settings version lands in the application key, here the same key. There
// is no remote-control instance: the remote devices are stored empty and
// load as none.
TEST_F(BaseSetInfoRegistry, SaveWritesTheValuesInOrder) {
  BASESETINFO record = Distinct();
  // The identity flag is true, so BaseId, IpAddr and PortNum are written too; a false flag leaves
  // them as they were, as the next test shows.
  ASSERT_TRUE(record.Save(&ApplicationKey(), true));

  std::vector<RawValue> expected = {
      {u"BaseId", REG_SZ, TextData(u"BASE-0001")},
      {u"IpAddr", REG_SZ, TextData(u"10.0.0.7")},
      {u"PortNum", REG_SZ, TextData(u"5021")},
      {u"DDNSDomainName", REG_SZ, TextData(u"den.example.net")},
      {u"NickName", REG_SZ, TextData(u"居間")},
      {u"BaseModelName", REG_SZ, TextData(u"HX-R20JP")},
      {u"NACResult", REG_DWORD, DwordData(0xFFFFFFFF)},
      {u"NetInfo", REG_DWORD, DwordData(2)},
      {u"ChannelLocalLabel", REG_SZ, TextData(u"area:1")},
  };
  // Channel values follow the nine fixed values above, so Channel i sits at expected[9 + i]; that
  // is why Channel1 is expected[10].
  for (int i = 0; i < TLXPC_SETUP_CH_MAX; ++i) {
    CString name, value;
    name.Format(u"Channel%d", i);
    value.Format(u"%d:%d:%d:ch%d", i % 2, 20 + i, 40 + i, i);
    expected.push_back({static_cast<const WCHAR*>(name), REG_SZ, TextData(static_cast<const WCHAR*>(value))});
  }
  expected[10].data = TextData(u"1:3:3:NHK教育");  // Channel1, byte for byte
  // RemoconIndex is written as four -1s even though Distinct set 2, 0 and 5, because without a
  // remote-control instance every device is stored as none.
  const std::vector<RawValue> rest = {
      {u"SelectChannel", REG_DWORD, DwordData(13)},
      {u"RemoconIndex", REG_SZ, TextData(u"-1:-1:-1:-1")},
      {u"RemoconModelKey11", REG_SZ, TextData(u"")},
      {u"RemoconModelKey12", REG_SZ, TextData(u"")},
      {u"RemoconModelKey21", REG_SZ, TextData(u"")},
      {u"RemoconModelKey22", REG_SZ, TextData(u"")},
      {u"SettingsVersion", REG_SZ, TextData(VersionText(record))},
      {u"Rate", REG_DWORD, DwordData(6)},
      {u"AutoBitRate", REG_DWORD, DwordData(0)},
      {u"AutoBitRateAvail", REG_DWORD, DwordData(0)},
      {u"AudioSampleRate", REG_DWORD, DwordData(48000)},
      {u"AudioBitRate", REG_DWORD, DwordData(96000)},
      {u"VideoWidth", REG_DWORD, DwordData(640)},
      {u"VideoHeight", REG_DWORD, DwordData(480)},
      {u"VideoFrameRate", REG_DWORD, DwordData(15)},
      {u"UseAVC", REG_DWORD, DwordData(0)},
      {u"AVCAvail", REG_DWORD, DwordData(0)},
      {u"Aspect1", REG_DWORD, DwordData(1)},
      {u"Aspect2", REG_DWORD, DwordData(0xFFFFFFFE)},
      {u"LineInfoType0", REG_DWORD, DwordData(1)},
      {u"LineInfoBLI0", REG_DWORD, DwordData(7)},
      {u"LineInfoText0", REG_SZ, TextData(u"L0")},
      {u"LineInfoType1", REG_DWORD, DwordData(0)},
      {u"LineInfoBLI1", REG_DWORD, DwordData(9)},
      {u"LineInfoText1", REG_SZ, TextData(u"L1")},
      {u"LineInfoType2", REG_DWORD, DwordData(0xFFFFFFFF)},
      {u"LineInfoBLI2", REG_DWORD, DwordData(11)},
      {u"LineInfoText2", REG_SZ, TextData(u"L2")},
      {u"ColorSystemDefault", REG_DWORD, DwordData(3)},
      {u"ColorSystemPriority", REG_DWORD, DwordData(1)},
      {u"ColorSystemSupported", REG_DWORD, DwordData(0x0C)},
      {u"PictConfVersion", REG_DWORD, DwordData(1)},
      {u"PictConf", REG_DWORD, DwordData(31)},
      {u"RcomFunctions", REG_DWORD, DwordData(3)},
      {u"Brightness", REG_DWORD, DwordData(0)},
      {u"Contrast", REG_DWORD, DwordData(1)},
      {u"Saturation", REG_DWORD, DwordData(2)},
      {u"Hue", REG_DWORD, DwordData(3)},
      {u"Sharpness", REG_DWORD, DwordData(4)},
      {u"AutomaticConnection", REG_DWORD, DwordData(1)},
      {u"AutoCheckVersion", REG_DWORD, DwordData(0)},
  };
  expected.insert(expected.end(), rest.begin(), rest.end());

  const std::vector<RawValue> stored = Values(ApplicationKey().GetKey());
  // Sizes are asserted first so the index loop below never reads past either vector; names, types
  // and data are then compared position by position, which is what makes the order part of the
  // check.
  ASSERT_EQ(expected.size(), stored.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // Converted to UTF-8 only to label failure messages.
    const std::string name = CString(expected[i].name.c_str()).ToUtf8();
    EXPECT_TRUE(expected[i].name == stored[i].name) << i << ": " << name;
    EXPECT_EQ(expected[i].type, stored[i].type) << name;
    EXPECT_EQ(expected[i].data, stored[i].data) << name;
  }

  // A fresh record takes every stored field back, the negative ones too.
  BASESETINFO loaded;
  ASSERT_TRUE(loaded.Load(&ApplicationKey()));
  ExpectStoredFieldsEqual(record, loaded);
  // Negative values come back as ints, not as their unsigned DWORD form.
  EXPECT_EQ(-1, loaded.nNACResult);
  EXPECT_EQ(-2, loaded.nAspect2);
  // What is not stored keeps the fresh record's value.
  EXPECT_EQ(1, loaded.nReceiveChannel);
  for (int index : loaded.nRemoconIndex) EXPECT_EQ(-1, index);
}

// Identity and slot rules, each on a key of its own.
TEST_F(BaseSetInfoRegistry, IdentityAndChannelRules) {
  // Values written straight into the key before a save, standing for an identity left there by an
  // earlier save.
  struct PreWritten {
    const char16_t* name;
    const char16_t* text;
  };
  const std::vector<PreWritten> oldIdentity = {{u"BaseId", u"OLD"}, {u"IpAddr", u"10.9.9.9"}, {u"PortNum", u"1"}};

  // Without the identity flag the stored identity stays as it was.
  {
    // Each case works on a subkey of its own so the cases cannot see each other's values; the
    // unique_ptr owns the key that CreateKey returns.
    std::unique_ptr<CTlxPcCmnRegKey> key(ApplicationKey().CreateKey(u"NoIdentity"));
    for (const PreWritten& value : oldIdentity) SetRaw(key->GetKey(), value.name, REG_SZ, TextData(value.text));
    BASESETINFO record = Distinct();
    record.Save(key.get(), false);
    for (const PreWritten& value : oldIdentity) {
      EXPECT_EQ(TextData(value.text), Value(key->GetKey(), value.name).data);
    }
  }
  // With it, an empty base id removes the stored one: the next load does not
  // pair another base's identity with this one's address.
  {
    std::unique_ptr<CTlxPcCmnRegKey> key(ApplicationKey().CreateKey(u"EmptyId"));
    for (const PreWritten& value : oldIdentity) SetRaw(key->GetKey(), value.name, REG_SZ, TextData(value.text));
    BASESETINFO record = Distinct();
    record.strBaseId = u"";
    record.Save(key.get(), true);
    // The fixture reports a missing value with type REG_NONE, so this checks that BaseId was
    // deleted, not written empty.
    EXPECT_EQ(static_cast<DWORD>(REG_NONE), Value(key->GetKey(), u"BaseId").type);
    // The address is still replaced by the record's, so only the base id is dropped.
    EXPECT_EQ(TextData(u"10.0.0.7"), Value(key->GetKey(), u"IpAddr").data);
    BASESETINFO loaded;
    loaded.Load(key.get());
    EXPECT_TRUE(loaded.strBaseId.IsEmpty());
  }
  // A label holding ':' comes back whole; a slot whose value is missing
  // stays as it was instead of taking the slot before it.
  {
    std::unique_ptr<CTlxPcCmnRegKey> key(ApplicationKey().CreateKey(u"Slots"));
    BASESETINFO record;
    // The stored form separates fields with ':', so the loader must take everything after the
    // third separator as the label.
    record.stChannel.stChannel[4] = {1, 5, 6, u"a:b:c"};
    record.Save(key.get(), false);
    // Deleting Channel3 by hand simulates a key saved before that slot existed.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(key->GetKey(), u"Channel3"));
    BASESETINFO loaded;
    // A marker value in slot 3 shows whether the load left the slot alone or copied a neighbour
    // into it.
    loaded.stChannel.stChannel[3] = {1, 77, 78, u"mine"};
    loaded.Load(key.get());
    EXPECT_EQ((STLXPC_SET_ONE_CH_INFO{1, 5, 6, u"a:b:c"}), loaded.stChannel.stChannel[4]);
    EXPECT_EQ((STLXPC_SET_ONE_CH_INFO{1, 77, 78, u"mine"}), loaded.stChannel.stChannel[3]);
    EXPECT_EQ(record.stChannel.stChannel[2], loaded.stChannel.stChannel[2]);
  }
}

// Malformed values keep or default their field and touch nothing else.
TEST_F(BaseSetInfoRegistry, MalformedValuesKeepTheirFields) {
  const BASESETINFO reference = Distinct();
  BASESETINFO saved = reference;
  saved.Save(&ApplicationKey(), true);
  const std::u16string longLabel(10000, u'長');
  struct Row {
    const char16_t* text;
    STLXPC_SET_ONE_CH_INFO slot;
  };
  // Each row pairs a raw Channel3 text with the slot it loads as: an empty text keeps the old
  // slot; ":" gives zeros and no label; in ":::::" the first three separators split the fields and
  // "::" is the label; non-numbers read as 0; a non-zero enable, even one past the int range,
  // reads as 1; a missing label is empty.
  const std::vector<Row> rows = {
      {u"", reference.stChannel.stChannel[3]},
      {u":", {0, 0, 0, u""}},
      {u":::::", {0, 0, 0, u"::"}},
      {u"x:y", {0, 0, 0, u""}},
      {u"99999999999:1:1:a", {1, 1, 1, u"a"}},
      {u"-5:-6:7", {1, -6, 7, u""}},
  };
  for (const Row& row : rows) {
    SetRaw(ApplicationKey().GetKey(), u"Channel3", REG_SZ, TextData(row.text));
    // Rate is rewritten as text and AutoBitRate as two raw bytes, values of the wrong type, so the
    // comparison below also proves that such values keep the reference's fields.
    SetRaw(ApplicationKey().GetKey(), u"Rate", REG_SZ, TextData(u"7"));
    SetRaw(ApplicationKey().GetKey(), u"AutoBitRate", REG_BINARY, {1, 0});
    // Loading into a copy of the reference means any field the load skips keeps the reference
    // value, so ExpectStoredFieldsEqual sees only what the load changed.
    BASESETINFO loaded = reference;
    loaded.Load(&ApplicationKey());
    EXPECT_EQ(row.slot, loaded.stChannel.stChannel[3]) << CString(row.text).ToUtf8();
    BASESETINFO expected = reference;
    expected.stChannel.stChannel[3] = row.slot;
    ExpectStoredFieldsEqual(expected, loaded);
  }
  // A 10000-character label must load whole, so the label is read without a fixed-size buffer cut.
  SetRaw(ApplicationKey().GetKey(), u"Channel3", REG_SZ, TextData(u"1:2:3:" + longLabel));
  BASESETINFO loaded;
  loaded.Load(&ApplicationKey());
  EXPECT_EQ((STLXPC_SET_ONE_CH_INFO{1, 2, 3, CString(longLabel.c_str())}), loaded.stChannel.stChannel[3]);
  EXPECT_EQ(4, loaded.nRate);  // a text where a number belongs leaves the default
}

// The settings version is raised to this player's, never lowered, and
// replaces a text that is not a version.
TEST_F(BaseSetInfoRegistry, SettingsVersionStep) {
  BASESETINFO record;
  // A fresh record carries the player's own version, the one the project was built with.
  EXPECT_EQ(TLX_PROJECT_VERSION, CString(VersionText(record).c_str()).ToUtf8());
  std::unique_ptr<CTlxPcCmnRegKey> base(ApplicationKey().CreateKey(u"set0"));
  const std::u16string current = VersionText(record);
  const std::pair<const char16_t*, std::u16string> rows[] = {
      {u"1.0.0.0", current}, {u"2.0.21.62", current}, {u"99.0.0.0", u"99.0.0.0"},
      {u"abc", current},     {u"1.2.3", current},     {u"", current},
  };
  for (const auto& [stored, after] : rows) {
    SetRaw(ApplicationKey().GetKey(), u"SettingsVersion", REG_SZ, TextData(stored));
    // The save goes to the subkey, yet the version is read back from the application key; the next
    // check confirms the subkey gets no SettingsVersion of its own.
    record.Save(base.get(), false);
    EXPECT_EQ(TextData(after), Value(ApplicationKey().GetKey(), u"SettingsVersion").data)
        << CString(stored).ToUtf8();
    EXPECT_EQ(static_cast<DWORD>(REG_NONE), Value(base->GetKey(), u"SettingsVersion").type);
  }
}

TEST_F(BaseSetInfoRegistry, ChannelValueNamesComeFromTheBundle) {
  // Valid indices map to names taken from the bundle; an index outside the channel range, 12 or -1
  // here, gives an empty name rather than a made-up one.
  EXPECT_TRUE(BASESETINFO::strGetRegChIndex(0) == CString(u"Channel0"));
  EXPECT_TRUE(BASESETINFO::strGetRegChIndex(11) == CString(u"Channel11"));
  EXPECT_TRUE(BASESETINFO::strGetRegChIndex(12).IsEmpty());
  EXPECT_TRUE(BASESETINFO::strGetRegChIndex(-1).IsEmpty());
}

TEST_F(BaseSetInfoRegistry, NullKeysReadAndWriteNothing) {
  BASESETINFO record;
  EXPECT_FALSE(record.Load(nullptr));
  EXPECT_FALSE(record.Save(nullptr, true));
  // An empty application key shows that a null key is not replaced by a default one, and that not
  // even the settings version is written.
  EXPECT_TRUE(Values(ApplicationKey().GetKey()).empty());
}

}  // namespace
