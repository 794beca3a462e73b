// The settings model with the real remote control over the fixture preset
// database (the JP bundle with made-up makers and codes) and a remote-code
// file of a temporary shared data folder: the remote settings sent to the
// base station byte for byte, when nothing is sent, the remotes stored by
// their model keys and given to the remote control, the remote pages'
// lists, every answer without a remote control, and the remotes the base
// station reports on its video lines taken as the video inputs' remotes.
// The ids a remote is expected with come from the database's own look-ups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capability_records.h"
#include "remote/rcd_access.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings/setup_rcn_mediator.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_if.h"
#include "settings_fixture.h"
#include "support/child_process.h"
#include "support/fake_tlx_bcf.h"

namespace {

using settings_test::DwordData;
using settings_test::SettingsTest;
using settings_test::TextData;
using settings_test::Value;

// The maker of the remote-code file: 70 bytes of UTF-8, whose 63rd byte
// falls inside a character.
const std::u16string kLongMaker = u"A" + std::u16string(23, u'ー');
const std::string kLongMakerCut = "A" + [] {
  std::string cut;
  for (int i = 0; i < 20; ++i) cut += "ー";
  return cut;
}();
constexpr char16_t kFileModel[] = u"Den recorder";
// A second remote of a file, whose names fit the base station's fields.
constexpr char kShortMaker[] = "Den maker";
constexpr char kShortModel[] = "Hall tuner";

// Writes one remote of kind "VCR" into the store's folder.
void WriteFileRemote(const char16_t* file, const char16_t* maker, const char16_t* model) {
  RcdHandle writer = tlxRcdOpenWrite(file);
  ASSERT_NE(nullptr, writer) << tlxRcdGetLastError();
  RcdHeaderInput header = {0, model, "VCR", nullptr, nullptr, maker, nullptr, nullptr};
  ASSERT_TRUE(tlxRcdWriteHeader(writer, &header));
  RcdCodeRecord power{};
  power.size = sizeof power;
  std::strcpy(power.key, "POWER");
  power.code[0] = 0x5A;
  power.length = 1;
  ASSERT_TRUE(tlxRcdWriteCode(writer, &power));
  const int withChecksum = kRcdWriteChecksumLine;
  ASSERT_TRUE(tlxRcdWriteChecksum(writer, &withChecksum));
  tlxRcdClose(writer);
}

// One device of the block as the base station reads it.
std::string Device(uint8_t kind, uint16_t maker, uint16_t model, const std::string& makerName = "",
                   const std::string& modelName = "") {
  std::string device(136, '\0');
  device[0] = static_cast<char>(kind);
  std::memcpy(device.data() + 2, &maker, 2);
  std::memcpy(device.data() + 4, &model, 2);
  device.replace(8, makerName.size(), makerName);
  device.replace(72, modelName.size(), modelName);
  return device;
}

std::string Block(int input, const std::string& first, const std::string& second) {
  std::string block(8, '\0');
  block[1] = static_cast<char>(input);
  return block + first + second;
}

class RemoteSettings : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    static const tlx::test::TempFolder shared;
    setenv("ALLUSERSPROFILE", shared.path().c_str(), 1);
    setenv("TLX_RESOURCE_DIR", TLX_REGION_FIXTURE_DIR, 1);
    SettingsTest::SetUpTestSuite();
    WriteFileRemote(u"settings_fixture.rcd", kLongMaker.c_str(), kFileModel);
    WriteFileRemote(u"settings_short.rcd", u"Den maker", u"Hall tuner");
  }
  void SetUp() override {
    SettingsTest::SetUp();
    remocon_ = CTlxPcRemoconIf::pCreate();
    ASSERT_NE(nullptr, remocon_);
    // The database's first preset of an equipment maker (not the custom
    // remotes') and its remote of the file.
    for (int index = 0; preset_ < 0 || file_ < 0; ++index) {
      int maker = 0;
      int model = 0;
      ASSERT_TRUE(remocon_->bGetMakeModelIdFromAllIndex(index, &maker, &model)) << "no preset or file remote";
      const int type = remocon_->nGetRemoteDataTypeFromId(maker, model);
      CString name;
      remocon_->bGetModelNameFromId(maker, model, name, nullptr);
      if (type == 1 && preset_ < 0 && maker > 0 && !remocon_->bCheckCustomRemoconMaker(maker)) {
        preset_ = index;
        presetMaker_ = maker;
        presetModel_ = model;
      } else if (type == 2 && name == CString(kFileModel)) {
        file_ = index;
      }
    }
  }
  void TearDown() override {
    CTlxPcRemoconIf::bDelete();
    SettingsTest::TearDown();
  }

  HKEY App() { return ApplicationKey().GetKey(); }

  // The current base of the manager: history entry 0 with the remote
  // commander's functions and a usable tuner or not.
  static void UseBase(CTlxPcSetUpDataManager& manager, int rcomFunctions, bool tuner = true) {
    BASESETINFO record;
    record.strIpAddr = u"10.0.0.1";
    record.strPortNum = u"5021";
    record.nRcomFunctions = rcomFunctions;
    if (tuner) record.stLineInfo[0].nBLI = 2;
    manager.GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{u"10.0.0.1", u"5021", u""}, record);
  }
  static void SetRemotes(CTlxPcSetUpDataManager& manager, std::vector<int> remotes) {
    manager.vSetRemoconIndex(remotes.data());
  }
  std::vector<std::string> SentBlocks() const {
    std::vector<std::string> blocks;
    for (const auto& call : fake_.CallsOf("tlxUiRcomMgr_SetConfig")) blocks.push_back(call.bytes);
    return blocks;
  }

  tlx::test::FakeTlxBcf fake_;
  CTlxPcRemoconIf* remocon_ = nullptr;
  int preset_ = -1;
  int presetMaker_ = 0;
  int presetModel_ = 0;
  int file_ = -1;
};

// No device, a preset by its ids, a remote of a file by its names (the
// maker's cut at a character within 63 bytes).
TEST_F(RemoteSettings, TheBlocksTheBaseStationIsSent) {
  CTlxPcSetUpDataManager manager;
  UseBase(manager, 0x2);
  SetRemotes(manager, {-1, preset_, file_, -1});
  EXPECT_TRUE(manager.bNotifyRemoteSettingsToBase(0));
  EXPECT_TRUE(manager.bNotifyRemoteSettingsToBaseEx(2));
  const auto id = [](int value) { return static_cast<uint16_t>(value); };
  EXPECT_EQ(
      (std::vector<std::string>{Block(1, Device(1, 0xFFFF, 0xFFFF), Device(1, id(presetMaker_), id(presetModel_))),
                                Block(2, Device(2, 0, 0, kLongMakerCut, "Den recorder"), Device(1, 0xFFFF, 0xFFFF))}),
      SentBlocks());

  fake_.SetResult("tlxUiRcomMgr_SetConfig", -1);
  EXPECT_FALSE(manager.bNotifyRemoteSettingsToBaseEx(1));
  EXPECT_EQ(3u, SentBlocks().size());
}

// Without the sharing function, or when one device cannot be described,
// nothing is sent; the tuner input sends nothing and answers whether there
// is a tuner.
TEST_F(RemoteSettings, WhenNothingIsSent) {
  CTlxPcSetUpDataManager learning;
  UseBase(learning, 0x1);
  SetRemotes(learning, {-1, -1, -1, -1});
  EXPECT_FALSE(learning.bNotifyRemoteSettingsToBaseEx(1));
  EXPECT_FALSE(learning.bNotifyTVRemoteSettingsToBase());

  CTlxPcSetUpDataManager unknown;
  UseBase(unknown, 0x2);
  SetRemotes(unknown, {preset_, 100000, -1, -1});
  EXPECT_FALSE(unknown.bNotifyRemoteSettingsToBaseEx(1));
  EXPECT_TRUE(unknown.bNotifyTVRemoteSettingsToBase());
  EXPECT_FALSE(unknown.bNotifyRemoteSettingsToBaseEx(3));
  EXPECT_TRUE(SentBlocks().empty());

  CTlxPcSetUpDataManager noTuner;
  UseBase(noTuner, 0x2, false);
  EXPECT_FALSE(noTuner.bNotifyRemoteSettingsToBaseEx(0));
  noTuner.vNotifyRemoteSettingsToBase();
  EXPECT_EQ(2u, SentBlocks().size());  // the video inputs went
}

// The four remotes saved with the settings come back, by their model keys,
// in a fresh manager, which hands them to the remote control.
TEST_F(RemoteSettings, TheRemotesComeBackThroughTheirModelKeys) {
  const std::vector<int> remotes = {preset_, -1, file_, preset_};
  {
    CTlxPcSetUpDataManager manager;
    SetRemotes(manager, remotes);
    ASSERT_TRUE(manager.bWriteAllDataInReg());
  }
  EXPECT_EQ(TextData(static_cast<const WCHAR*>(remocon_->strGetLastModelKey(file_))),
            Value(App(), u"RemoconModelKey21").data);
  remocon_->vSetSelectRcnInfo(-1, -1, -1, -1);
  CTlxPcSetUpDataManager fresh;
  ASSERT_TRUE(fresh.bLoadAllDataFromReg());
  int loaded[4];
  fresh.vGetRemoconIndex(loaded);
  EXPECT_EQ(remotes, std::vector<int>(loaded, loaded + 4));
  EXPECT_EQ(remotes, std::vector<int>(remocon_->vGetRcnSetInfo(), remocon_->vGetRcnSetInfo() + 4));
}

// Accepting the settings window: the edited copy becomes the current
// settings in memory and in the key, the remote control takes its remotes
// and the base station is told them.
TEST_F(RemoteSettings, AcceptingTheEditedSettings) {
  CTlxPcSetUpDataManager manager;
  UseBase(manager, 0x2);
  manager.vLoadSetUpParams();
  STLXPC_SETUP_PARAMETERS* edited = manager.pGetSetUpParams(2);
  edited->nRate = 5;
  edited->nReceiveChannel = 33;
  const int remotes[4] = {file_, -1, -1, preset_};
  std::copy(remotes, remotes + 4, edited->nRemoconIndex);
  ASSERT_TRUE(manager.bSaveSetUpParams());

  EXPECT_EQ(5, manager.nGetRate());
  EXPECT_EQ(33, manager.nGetReceiveChannel());
  EXPECT_EQ(std::vector<int>(remotes, remotes + 4),
            std::vector<int>(remocon_->vGetRcnSetInfo(), remocon_->vGetRcnSetInfo() + 4));
  EXPECT_EQ(DwordData(5), Value(App(), u"Rate").data);
  std::unique_ptr<CTlxPcCmnRegKey> set0(ApplicationKey().OpenKey(u"set0", KEY_READ));
  ASSERT_NE(nullptr, set0);
  EXPECT_EQ(DwordData(5), Value(set0->GetKey(), u"Rate").data);
  const std::vector<std::string> blocks = SentBlocks();
  ASSERT_EQ(2u, blocks.size());
  EXPECT_EQ(1, blocks[0][1]);
  EXPECT_EQ(2, blocks[1][1]);
}

// The remote pages' lists: a remote is found under its maker, the names
// are copied, and the custom remotes' maker is told apart.
TEST_F(RemoteSettings, MakersAndModelsForTheRemotePages) {
  CTlxPcSetUpDataManager manager;
  STLXPC_SETUP_RCN_CONFIG config;
  config.nInput = 1;
  config.nKind = 1;
  config.nAllIndex = preset_;
  manager.vSearchRemoconIndex(&config);
  ASSERT_GE(config.nModelIndex, 0);
  EXPECT_EQ(preset_, manager.nSearchAllIndex(config.nModelIndex));
  CString makerName;
  ASSERT_TRUE(remocon_->bGetMakeNameFromId(presetMaker_, makerName));
  EXPECT_TRUE(config.strMakerNames.GetAt(config.nMakerIndex) == makerName);
  EXPECT_EQ(config.strModelNames.GetCount(), static_cast<INT_PTR>(config.strModelNames.items().size()));
  EXPECT_FALSE(manager.bIsCustomMaker(config.nMakerIndex));
  bool custom = false;
  for (int i = 0; i < config.strMakerNames.GetCount(); ++i) custom = custom || manager.bIsCustomMaker(i);
  EXPECT_TRUE(custom);
  EXPECT_EQ(-1, manager.nSearchAllIndex(static_cast<int>(config.strModelNames.GetCount())));

  config.nAllIndex = 100000;
  manager.vSearchRemoconIndex(&config);
  EXPECT_EQ(0, config.nMakerIndex);
  EXPECT_EQ(-1, config.nModelIndex);
}

// Without a remote control a device other than none cannot be described,
// so nothing is sent; the mediator answers for no remote control.
TEST_F(RemoteSettings, WithoutARemoteControl) {
  CTlxPcRemoconIf::bDelete();
  CTlxPcSetUpDataManager manager;
  UseBase(manager, 0x2);
  SetRemotes(manager, {-1, 3, -1, -1});
  EXPECT_FALSE(manager.bNotifyRemoteSettingsToBaseEx(1));
  EXPECT_TRUE(manager.bNotifyRemoteSettingsToBaseEx(2));
  EXPECT_EQ(1u, SentBlocks().size());

  STLXPC_SETUP_RCN_CONFIG config;
  config.nAllIndex = 3;
  CString name = u"kept";
  STLXPC_SETUP_PARAMETERS params;
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bLoadInterface());
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bResetRcnCmd());
  EXPECT_EQ(nullptr, CTlxPcSetUpRcnMediator::pGetMakerList(TRUE));
  EXPECT_EQ(nullptr, CTlxPcSetUpRcnMediator::pGetModelList(config, 901));
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bIsCustomMaker(121));
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bIsResetOKModel(config));
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bGetModelName(config, name));
  EXPECT_EQ("kept", name.ToUtf8());
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bSetSelectRcnInfo(params));
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bSendPowerOn(config));
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bShowSearchRcnWindow(config));
  EXPECT_EQ(3, config.nAllIndex);
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bShowCustomRcnWindow(config, POINT{0, 0}, {&params}));
  EXPECT_FALSE(CTlxPcSetUpRcnMediator::bSendResetRcn(config));
  EXPECT_TRUE(CTlxPcSetUpRcnMediator::strConvAllIndexToModelKey(0).IsEmpty());
  EXPECT_EQ(-1, CTlxPcSetUpRcnMediator::nConvModelKeyToAllIndex(u"key"));

  manager.vSearchRemoconIndex(&config);
  EXPECT_EQ(0, config.nMakerIndex);
  EXPECT_EQ(-1, config.nModelIndex);
  EXPECT_EQ(0, config.strMakerNames.GetCount());
  EXPECT_TRUE(manager.strGetModelName(&config).IsEmpty());
}

// A device as the base station reports it becomes a remote of the
// database: a preset by its ids, a remote of a file by its names; nothing
// for a missing id or model name, another kind, or names of no file.
TEST_F(RemoteSettings, TheBaseStationsDevicesAsRemoteIndexes) {
  using settings_test::Equip;
  CString presetMakerName;
  CString presetModelName;
  ASSERT_TRUE(remocon_->bGetMakeNameFromId(presetMaker_, presetMakerName));
  ASSERT_TRUE(remocon_->bGetModelNameFromId(presetMaker_, presetModel_, presetModelName, nullptr));
  struct Row {
    TLX_CAP_EQUIP equip;
    bool found;
  };
  const Row rows[] = {
      {Equip(1, presetMaker_, presetModel_), true},
      {Equip(1, -1, presetModel_), false},
      {Equip(1, presetMaker_, -1), false},
      {Equip(2, 0, 0, kShortMaker, kShortModel), true},
      {Equip(2, 0, 0, kShortMaker, ""), false},
      {Equip(2, presetMaker_, presetModel_, presetMakerName.ToUtf8(), presetModelName.ToUtf8()), false},
      {Equip(0, presetMaker_, presetModel_, kShortMaker, kShortModel), false},
      {Equip(3, presetMaker_, presetModel_, kShortMaker, kShortModel), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.equip.kind) + " " + row.equip.modelName);
    const int index = CTlxPcSetUpIF::CapToRemoteIndex(&row.equip);
    if (!row.found) {
      EXPECT_EQ(-1, index);
      continue;
    }
    int maker = 0;
    int model = 0;
    ASSERT_TRUE(remocon_->bGetMakeModelIdFromAllIndex(index, &maker, &model));
    CString name;
    ASSERT_TRUE(remocon_->bGetModelNameFromId(maker, model, name, nullptr));
    EXPECT_EQ(row.equip.kind == 1 ? presetModelName.ToUtf8() : kShortModel, name.ToUtf8());
  }
  EXPECT_EQ(preset_, CTlxPcSetUpIF::CapToRemoteIndex(&rows[0].equip));
}

// The base station's video lines name the video inputs' remotes: the first
// video line video input 1's two, the second video input 2's; a third has
// no place. The model's remotes are the ones reported, and the remote
// control has them.
TEST_F(RemoteSettings, TheVideoLinesSetTheRemotes) {
  using settings_test::Equip;
  using settings_test::LineRecord;
  ASSERT_NE(nullptr, CTlxPcSetUpIF::pCreate());
  CTlxPcSetUpDataManager& model = *CTlxPcSetUpIF::pGetInstance()->pGetDataMng();
  const TLX_CAP_EQUIP preset = Equip(1, presetMaker_, presetModel_);
  const TLX_CAP_EQUIP file = Equip(2, 0, 0, kShortMaker, kShortModel);
  const TLX_CAP_EQUIP none = Equip(1, -1, -1);
  const int fileIndex = CTlxPcSetUpIF::CapToRemoteIndex(&file);
  ASSERT_GE(fileIndex, 0);
  struct Row {
    std::string lines[3];  // empty: not reported
    std::vector<int> remotes;
  };
  // The rows set every line the row before set.
  const Row rows[] = {
      {{"", "", ""}, {7, 7, 7, 7}},
      {{LineRecord(0, 2, preset), LineRecord(1, 0, preset, file), LineRecord(1, 0, file, none)},
       {preset_, fileIndex, fileIndex, -1}},
      {{LineRecord(1, 0, none, preset), LineRecord(0, 2), LineRecord(1, 0, file, preset)},
       {-1, preset_, fileIndex, preset_}},
      {{LineRecord(1, 0, file, file), LineRecord(1, 0, none, none), LineRecord(1, 0, preset, preset)},
       {fileIndex, fileIndex, -1, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.remotes[0]);
    for (int i = 0; i < 3; ++i) {
      if (!row.lines[i].empty()) fake_.SetBaseCapability(1, i, row.lines[i]);
    }
    SetRemotes(model, {7, 7, 7, 7});
    BASESETINFO record;
    ASSERT_TRUE(CTlxPcSetUpIF::pGetInstance()->bUpdateBaseCapabilities(&record));
    int remotes[4];
    model.vGetRemoconIndex(remotes);
    EXPECT_EQ(row.remotes, std::vector<int>(remotes, remotes + 4));
    EXPECT_EQ(row.remotes, std::vector<int>(remocon_->vGetRcnSetInfo(), remocon_->vGetRcnSetInfo() + 4));
    // The tuner line's device is not taken as the TV remote.
    int tv = 0;
    model.vGetTVRemoconIndex(tv);
    EXPECT_EQ(-1, tv);
  }
  CTlxPcSetUpIF::bDelete();
}

}  // namespace
