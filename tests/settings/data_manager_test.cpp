// The settings model against the real registry store, the built JP bundle
// (value names and tables) or tables built here, and the scripted link
// library: the global values in the application key, the channel plan, the
// per-input values, taking and giving back a base station's settings, the
// current base with the connection history, the history's answers about a
// base, the application values and the searches of the local network.
#include "settings/tlx_pc_setup_data_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/tlx_pc_cmn_system.h"
#include "settings_fixture.h"
#include "support/fake_tlx_bcf.h"
#include "support/no_file_writes.h"
#include "tv_tables_fixture.h"

namespace {

using settings_test::DwordData;
using settings_test::SetRaw;
using settings_test::SettingsTest;
using settings_test::TextData;
using settings_test::Value;

// Name of the link-library item that the fake answers with the machine's current WLAN MAC. The
// registration tests set it with SetLdInfo before the manager loads, because the load compares it
// with the MAC stored next to the registration.
constexpr char kMacItem[] = "SYSID_WLAN_MAC_ADDR_P";

// Flattens an error record into project, class, line, error id and reserve, so that one comparison
// checks all five. For example, the manager's record reads {4, 1, 0, 0, 0} after a channel read
// that succeeds.
std::vector<int> ErrorFields(const CTlxPcCmnErrInfo& info) {
  return {info.nGetProId(), info.nGetClassId(), info.nGetLine(), info.nGetErrId(), info.nGetReserve()};
}

// Lists length, flags and showCmd, then the min and max points and the normal rectangle: eleven
// ints in all. The stored text carries only the last ten of these, so a row's first value checks
// the length on its own.
std::vector<int> PlacementFields(const WINDOWPLACEMENT& p) {
  return {static_cast<int>(p.length), static_cast<int>(p.flags), static_cast<int>(p.showCmd), p.ptMinPosition.x,
          p.ptMinPosition.y,          p.ptMaxPosition.x,         p.ptMaxPosition.y,           p.rcNormalPosition.left,
          p.rcNormalPosition.top,     p.rcNormalPosition.right,  p.rcNormalPosition.bottom};
}

// A base station with a usable tuner line.
BASESETINFO WithTuner() {
  BASESETINFO record;
  record.stLineInfo[0] = BASESETINFO_LINE{0, 2, u"tuner"};
  return record;
}

// Adds the scripted link library to the settings fixture, so every manager built in a test talks
// to fake_ and never to a real library.
class DataManagerTest : public SettingsTest {
 protected:
  // Raw handle of the application key, for checking or presetting values through Value and SetRaw
  // without going through a manager.
  HKEY App() { return ApplicationKey().GetKey(); }

  tlx::test::FakeTlxBcf fake_;
};

// What one manager writes a fresh one reads back; numbers are DWORDs, texts
// strings, the placement ten numbers.
// A registration is kept when the player stops before its settings are
// saved: the status is stored with the machine it belongs to.
TEST_F(DataManagerTest, ARegistrationOutlivesAStopBeforeTheSave) {
  fake_.SetLdInfo(kMacItem, "00112233AABB");
  {
    CTlxPcSetUpDataManager manager;
    ASSERT_TRUE(manager.bLoadAllDataFromReg());
    const int registered = 1;
    // No bWriteAllDataInReg follows before the scope ends. A status of 1 in the fresh manager,
    // together with the MAC in the key, shows that the setter itself writes the status and the MAC
    // it belongs to.
    manager.vSetPcRegistStatus(&registered);
  }
  CTlxPcSetUpDataManager fresh;
  ASSERT_TRUE(fresh.bLoadAllDataFromReg());
  // The stored MAC matches the one the fake still reports, so the load keeps the status instead of
  // resetting it.
  EXPECT_EQ(1, fresh.bGetPcRegistStatus());
  EXPECT_EQ(TextData(u"00112233AABB"), Value(App(), u"PcRegistWlanMac").data);
}

TEST_F(DataManagerTest, GlobalValuesComeBackInAFreshManager) {
  fake_.SetLdInfo(kMacItem, "00112233AABB");
  {
    CTlxPcSetUpDataManager manager;
    ASSERT_TRUE(manager.bLoadAllDataFromReg());
    const int registered = 1;
    manager.vSetPcRegistStatus(&registered);
    manager.bSetVolume(5400);
    // The length 44 is given here, but the stored text below leaves it out. It comes back as 44
    // only because a load sets the length once it has read a text.
    const WINDOWPLACEMENT placement{44, 2, 3, {-1, -2}, {4, 5}, {10, 20, 650, 500}};
    manager.bSetMainWindowPosInfo(&placement);
    // A negative coordinate is stored with its sign, giving "-30:700".
    const POINT point{-30, 700};
    manager.bSetRemoconWindowPoint(&point);
    manager.vSetIsTopWindow(TRUE);
    // This one call writes the globals and also the current base's settings; the Rate value
    // checked below shows the second part.
    ASSERT_TRUE(manager.bWriteAllDataInReg());
  }
  EXPECT_EQ(REG_DWORD, Value(App(), u"PcRegistStatus").type);
  EXPECT_EQ(DwordData(1), Value(App(), u"PcRegistStatus").data);
  EXPECT_EQ(TextData(u"00112233AABB"), Value(App(), u"PcRegistWlanMac").data);
  EXPECT_EQ(REG_SZ, Value(App(), u"PcRegistWlanMac").type);
  EXPECT_EQ(DwordData(5400), Value(App(), u"Volume").data);
  // Flags, showCmd, the two points and the rectangle are joined with colons, giving ten numbers,
  // and the length is not among them.
  EXPECT_EQ(TextData(u"2:3:-1:-2:4:5:10:20:650:500"), Value(App(), u"MainWindowPlacement").data);
  EXPECT_EQ(REG_SZ, Value(App(), u"MainWindowPlacement").type);
  EXPECT_EQ(TextData(u"-30:700"), Value(App(), u"RemoconWindowPoint").data);
  EXPECT_EQ(DwordData(1), Value(App(), u"TopMostWindow").data);
  EXPECT_EQ(REG_DWORD, Value(App(), u"TopMostWindow").type);
  // Only global values were set, yet Rate appears in the application key, so the write also stored
  // the current base's settings there.
  EXPECT_EQ(REG_DWORD, Value(App(), u"Rate").type);  // the current base went along

  // Written straight into the key before the fresh load. No earlier step set this value, so
  // bIsAlterChChangeKey can only have read it from the store.
  SetRaw(App(), u"AlterChChangeKey", REG_DWORD, DwordData(1));
  CTlxPcSetUpDataManager fresh;
  ASSERT_TRUE(fresh.bLoadAllDataFromReg());
  EXPECT_EQ(1, fresh.bGetPcRegistStatus());
  int volume = 0;
  fresh.vGetVolumeInfo(volume);
  EXPECT_EQ(5400, volume);
  WINDOWPLACEMENT placement{};
  fresh.bGetMainWindowPosInfo(&placement);
  // The leading 44 is the length restored by the load, and the other ten numbers come from the
  // text written above.
  EXPECT_EQ((std::vector<int>{44, 2, 3, -1, -2, 4, 5, 10, 20, 650, 500}), PlacementFields(placement));
  POINT point{};
  fresh.bGetRemoconWindowPoint(&point);
  EXPECT_EQ(-30, point.x);
  EXPECT_EQ(700, point.y);
  EXPECT_TRUE(fresh.bGetIsTopWindow());
  EXPECT_TRUE(fresh.bIsAlterChChangeKey());
}

// The registration belongs to the WLAN MAC it was stored under: another MAC,
// also a MAC where none was stored, resets it in memory and in the key.
TEST_F(DataManagerTest, AnotherWlanMacResetsTheRegistration) {
  struct Row {
    const char16_t* stored;
    // Null stands for a link library that reports no MAC. The fake is given an empty value for it.
    const char* current;  // null: the link library has none
    // The status expected after the load, both in memory and in the key.
    int status;
  };
  // A matching MAC keeps the status at 1, and a different MAC resets it to 0. A stored MAC with
  // none current, or a current MAC with none stored, also resets it. Only when both are empty does
  // it stay at 1.
  for (const Row& row : {Row{u"00112233AABB", "00112233AABB", 1}, Row{u"00112233AABB", "FFEEDDCCBBAA", 0},
                         Row{u"", "00112233AABB", 0}, Row{u"00112233AABB", nullptr, 0}, Row{u"", nullptr, 1}}) {
    SCOPED_TRACE(Text(row.stored) + " / " + (row.current != nullptr ? row.current : "none"));
    fake_.SetLdInfo(kMacItem, row.current != nullptr ? row.current : "");
    // Both values are rewritten in every row, so each load starts from a registered state and a
    // reset from an earlier row does not carry over.
    SetRaw(App(), u"PcRegistStatus", REG_DWORD, DwordData(1));
    SetRaw(App(), u"PcRegistWlanMac", REG_SZ, TextData(row.stored));
    CTlxPcSetUpDataManager manager;
    ASSERT_TRUE(manager.bLoadAllDataFromReg());
    EXPECT_EQ(row.status, manager.bGetPcRegistStatus());
    // The reset is written back to the key at load time, not only kept in memory.
    EXPECT_EQ(DwordData(static_cast<DWORD>(row.status)), Value(App(), u"PcRegistStatus").data);
    // The check against the current MAC succeeds in every row, including those that reset. After
    // the load, the current MAC is the one the registration is tied to.
    EXPECT_EQ(manager.bCheckWlanMac(row.current != nullptr ? CString(row.current) : CString()), TRUE);
  }
}

// The placement text fills the placement's leading members; the length is
// set once a text was read. The remote window's point likewise.
TEST_F(DataManagerTest, PlacementAndPointTexts) {
  struct Row {
    const char16_t* placement;
    std::vector<int> fields;  // length, then the ten numbers
  };
  // Reading stops at the first field that is not a plain number. "x:1" fills nothing, and "1 :2"
  // fills only flags. Each number saturates at the int range, so 99999999999 becomes 2147483647.
  // An empty text leaves even the length at 0, while any other text sets it to 44.
  const Row rows[] = {
      {u"1:2:3:4:5:6:7:8:9:10", {44, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {u"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {u"1:2:3", {44, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
      {u"x:1", {44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {u"1:99999999999:-99999999999:4", {44, 1, 2147483647, -2147483647 - 1, 4, 0, 0, 0, 0, 0, 0}},
      {u"1 :2", {44, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Every row needs a new manager because the text is parsed only during the load.
  for (const Row& row : rows) {
    SCOPED_TRACE(Text(row.placement));
    SetRaw(App(), u"MainWindowPlacement", REG_SZ, TextData(row.placement));
    CTlxPcSetUpDataManager manager;
    ASSERT_TRUE(manager.bLoadAllDataFromReg());
    // Starts at zero, so the expected zeros show which members the text did not reach.
    WINDOWPLACEMENT placement{};
    manager.bGetMainWindowPosInfo(&placement);
    EXPECT_EQ(row.fields, PlacementFields(placement));
  }

  struct PointRow {
    const char16_t* text;
    int x, y;
  };
  // The point's members default to -1 and are filled from the left. "7" sets only x, and "a:b"
  // sets neither.
  for (const PointRow& row :
       {PointRow{u"12:-34", 12, -34}, PointRow{u"", -1, -1}, PointRow{u"7", 7, -1}, PointRow{u"a:b", -1, -1}}) {
    SCOPED_TRACE(Text(row.text));
    SetRaw(App(), u"RemoconWindowPoint", REG_SZ, TextData(row.text));
    CTlxPcSetUpDataManager manager;
    ASSERT_TRUE(manager.bLoadAllDataFromReg());
    POINT point{};
    manager.bGetRemoconWindowPoint(&point);
    EXPECT_EQ(row.x, point.x);
    EXPECT_EQ(row.y, point.y);
  }
}

// The default plan counts seven channels on a base with a tuner and none
// without; entries are counted over the used slots.
TEST_F(DataManagerTest, ChannelsOfTheCurrentPlan) {
  CTlxPcSetUpDataManager manager;
  // A manager with no base station has no tuner, so its plan counts no channels.
  EXPECT_EQ(0, manager.nGetChannelCount());
  manager.SetBaseSet(WithTuner(), true);
  EXPECT_EQ(7, manager.nGetChannelCount());

  STLXPC_SET_ONE_CH_INFO info;
  ASSERT_TRUE(manager.bGetChannel(1, info));
  // Entry 1 of the default plan in the JP bundle, read from the current settings (set 1).
  EXPECT_EQ((STLXPC_SET_ONE_CH_INFO{1, 3, 3, u"NHK教育"}), info);
  // Entries are counted over used slots only, so entry 1 sits in slot 2: one of slots 0 and 1 is
  // unused.
  EXPECT_EQ(2, CTlxPcSetUpDataManager::nGetChannelSlot(1, manager.pGetSetUpParams(1)->stChannel));
  ASSERT_TRUE(manager.bGetChannel(6, info));
  EXPECT_EQ(12, info.nChNum);
  // The manager is passed as its own error record. A successful read leaves the line and error id
  // at 0.
  EXPECT_EQ((std::vector<int>{4, 1, 0, 0, 0}), ErrorFields(manager));
  EXPECT_FALSE(manager.bGetChannel(7, info));
  // Entry 7 is one past the seventh channel. The failed read fills the line and error id in the
  // manager's own record.
  EXPECT_EQ((std::vector<int>{4, 1, 573, 1, 0}), ErrorFields(manager));
  EXPECT_FALSE(manager.bGetChannel(-1, info));
  // An entry past the last used slot has no slot, and -1 is returned for it.
  EXPECT_EQ(-1, CTlxPcSetUpDataManager::nGetChannelSlot(7, manager.pGetSetUpParams(1)->stChannel));
}

// A label the tables pair with a text is shown as that text; the JP
// bundle's tables pair none, so every label stays.
TEST_F(DataManagerTest, ChannelLabelsTakeTheirPairedTexts) {
  CTlxPcSetUpDataManager manager;
  manager.SetBaseSet(WithTuner(), true);
  ASSERT_TRUE(manager.bReadAllChData());
  // With the bundle's tables, every shown label equals the label stored in the plan slot that the
  // entry maps to.
  for (int n = 0; n < 7; ++n) {
    STLXPC_SET_ONE_CH_INFO info;
    ASSERT_TRUE(manager.bGetChannel(n, info));
    EXPECT_EQ(
        manager.pGetSetUpParams(1)
            ->stChannel.stChannel[CTlxPcSetUpDataManager::nGetChannelSlot(n, manager.pGetSetUpParams(1)->stChannel)]
            .strLabel,
        info.strLabel)
        << n;
  }

  // Replaces the default list. "NHK教育" is paired with everything after its first TAB, and "NHK総合"
  // is paired with an empty text.
  settings_test::Tables tables(
      {{settings_test::kDefaultList, settings_test::Packed(u"NHK教育\tＥテレ\tチャンネル\r\nNHK総合\t\r\n")}});
  // Read again so that the manager picks up the replaced table.
  ASSERT_TRUE(manager.bReadAllChData());
  STLXPC_SET_ONE_CH_INFO info;
  ASSERT_TRUE(manager.bGetChannel(1, info));
  // The paired text is kept whole, TAB included, and shown in place of the label.
  EXPECT_EQ("Ｅテレ\tチャンネル", Text(info.strLabel));
  ASSERT_TRUE(manager.bGetChannel(0, info));
  // An empty pair leaves the label as it is.
  EXPECT_EQ("NHK総合", Text(info.strLabel));
  // Only the shown label changes; the plan's stored label in slot 2 stays as it was.
  EXPECT_EQ("NHK教育", Text(manager.pGetSetUpParams(1)->stChannel.stChannel[2].strLabel));
}

TEST_F(DataManagerTest, TablesThatDoNotLoadKeepTheirOwnRecord) {
  CTlxPcSetUpDataManager manager;
  settings_test::Tables tables({{settings_test::kStations, settings_test::kMissing}});
  // The station table is made missing, so reading all tables fails.
  EXPECT_FALSE(manager.bReadAllChData());
  // The manager's own error line stays 0, because the failure is recorded in the table object
  // instead.
  EXPECT_EQ(0, manager.nGetLine());
  CTlxPcCmnErrInfo tableError;
  ASSERT_NE(nullptr, manager.pGetChDataInstance());
  manager.pGetChDataInstance()->vGetLastErrorInfo(tableError);
  // The table object's record carries the reserve value for this failure.
  EXPECT_EQ(20868, tableError.nGetReserve());
  // Deleting the tables releases the table object, and afterwards the manager hands out null for
  // it.
  EXPECT_TRUE(manager.bDeleteAllChData());
  EXPECT_EQ(nullptr, manager.pGetChDataInstance());
}

// Aspect, colour system and its changed flag by the selected input.
TEST_F(DataManagerTest, PerInputValues) {
  CTlxPcSetUpDataManager manager;
  BASESETINFO record;
  record.nAspect1 = 2;
  record.nAspect2 = 3;
  record.nColorSystemTV = 1;
  record.nColorSystemVideo1 = 2;
  record.nColorSystemVideo2 = 4;
  manager.SetBaseSet(record, true);
  // Only config 3 is marked as changed. The rows show that input 12 reads it, so only that row
  // reports a change.
  manager.pGetColorSystemConfig(3)->nChanged = 1;
  struct Row {
    int input, aspect, colorSystem;
    BOOL changed;
    int source;
  };
  // For example, input 12 takes nAspect1 (2) and nColorSystemVideo1 (2) and has source type 2.
  // Input 13 takes nAspect2 and nColorSystemVideo2. Input 5 takes aspect 0 and the TV colour
  // system. Inputs 14 and -1 get -1 for both and source 0.
  for (const Row& row : {Row{12, 2, 2, TRUE, 2}, Row{13, 3, 4, FALSE, 3}, Row{5, 0, 1, FALSE, 1},
                         Row{14, -1, -1, FALSE, 0}, Row{-1, -1, -1, FALSE, 0}}) {
    SCOPED_TRACE(row.input);
    manager.vSetSelectChannel(row.input);
    EXPECT_EQ(row.aspect, manager.nGetAspect());
    EXPECT_EQ(row.colorSystem, manager.nGetColorSystem());
    EXPECT_EQ(row.changed, manager.bIsColorSystemChanged());
    EXPECT_EQ(row.source, CTlxPcSetUpDataManager::GetSourceType(row.input));
  }
  // Input 0 reads config 1, so marking that config makes input 0 report a change.
  manager.pGetColorSystemConfig(1)->nChanged = 1;
  manager.vSetSelectChannel(0);
  EXPECT_TRUE(manager.bIsColorSystemChanged());
}

// Choosing a plan slot copies it into the configuration; with no slot chosen
// and none asked for, or a slot the plan does not have, nothing changes.
TEST_F(DataManagerTest, ChoosingAPlanSlot) {
  CTlxPcSetUpDataManager manager;
  STLXPC_SETUP_AUTO_CHANNEL plan;
  plan.stChannel[4] = STLXPC_SET_ONE_CH_INFO{1, 25, 5, u"local"};
  STLXPC_SETUP_JP_CHANNEL_CONFIG config;
  config.nChIndex = -1;
  config.nSelectChannel = 12;
  config.nChNumber = 9;
  config.strChLabel = u"kept";
  // With no slot chosen (nChIndex -1), neither -1 nor the slots 12 and -5, which the plan does not
  // have, change anything in the configuration.
  for (int index : {-1, 12, -5}) {
    manager.vSetTVChannelConfig(&config, &plan, index);
    EXPECT_EQ(-1, config.nChIndex);
    EXPECT_EQ(12, config.nSelectChannel);
    EXPECT_EQ(9, config.nChNumber);
    EXPECT_EQ("kept", Text(config.strChLabel));
  }
  // Slot 4 is copied in full: its index becomes both nChIndex and nSelectChannel, along with
  // enable, both numbers and the label.
  manager.vSetTVChannelConfig(&config, &plan, 4);
  EXPECT_EQ(4, config.nChIndex);
  EXPECT_EQ(1, config.nChEnable);
  EXPECT_EQ(4, config.nSelectChannel);
  EXPECT_EQ(25, config.nChNumber);
  EXPECT_EQ(5, config.nChNumber2);
  EXPECT_EQ("local", Text(config.strChLabel));
  plan.stChannel[4].nChNum = 26;
  // Now that slot 4 is chosen, -1 copies that slot again, so the plan's new number 26 reaches the
  // configuration.
  manager.vSetTVChannelConfig(&config, &plan, -1);
  EXPECT_EQ(26, config.nChNumber);
}

// Opening the settings window: the edited copy starts as the current
// settings, and its configuration chooses the selected input's slot.
TEST_F(DataManagerTest, TheEditedCopyStartsFromTheCurrentSettings) {
  CTlxPcSetUpDataManager manager;
  manager.SetBaseSet(WithTuner(), true);
  manager.bSetRate(7);
  manager.vSetReceiveChannel(8);
  // Marked as changed before the load, so that the load is seen to clear the flag.
  manager.pGetColorSystemConfig(4)->nChanged = 1;
  struct Row {
    int input, slot;
  };
  // The slot each input chooses in the default plan: input 2 chooses slot 3, input 6 slot 11, and
  // inputs 12 and 7 slot 0.
  for (const Row& row : {Row{2, 3}, Row{12, 0}, Row{6, 11}, Row{7, 0}}) {
    manager.vSetSelectChannel(row.input);
    // Copies the current settings (set 1) into the edited copy (set 2) and sets the copy's
    // configuration up for the selected input.
    manager.vLoadSetUpParams();
    const STLXPC_SETUP_JP_CHANNEL_CONFIG* edited = manager.pGetChannelConfig(2);
    EXPECT_EQ(row.input, edited->nSelectChannel);
    EXPECT_EQ(row.slot, edited->nChIndex) << row.input;
  }
  EXPECT_EQ(7, manager.pGetSetUpParams(2)->nRate);
  EXPECT_EQ(8, manager.pGetSetUpParams(2)->nReceiveChannel);
  EXPECT_EQ(0, manager.pGetColorSystemConfig(4)->nChanged);

  // Both plans must be emptied. The load copies set 1 over set 2, so emptying only the copy would
  // not be enough.
  manager.pGetSetUpParams(2)->stChannel = STLXPC_SETUP_AUTO_CHANNEL{};
  manager.pGetSetUpParams(1)->stChannel = STLXPC_SETUP_AUTO_CHANNEL{};
  manager.vLoadSetUpParams();
  // With no used slot in the plan, the selected input chooses none.
  EXPECT_EQ(-1, manager.pGetChannelConfig(2)->nChIndex);
}

// Which of a record's settings SetBaseSet takes with and without its stream
// settings, what GetBaseSet gives back, and what the manager derives from
// the base station's capabilities.
TEST_F(DataManagerTest, TakingAndGivingBackABaseStationsSettings) {
  BASESETINFO record = WithTuner();
  record.nRate = 6;
  record.bAutoBitRate = false;
  record.nASampleRate = 48000;
  record.nABitRate = 96000;
  record.nVWidth = 640;
  record.nVHeight = 480;
  record.nVFrate = 15;
  record.bAutoConnect = true;
  record.bAutoCheckVersion = false;
  record.nSelectChannel = -1;
  record.nReceiveChannel = 40;
  record.bAutoBitRateAvail = false;
  record.bUseAVC = false;
  record.bAVCAvail = false;
  for (int i = 0; i < 4; ++i) record.nRemoconIndex[i] = 10 + i;
  record.nAspect1 = 1;
  record.nAspect2 = 2;
  record.nColorSystemTV = 3;
  record.nColorSystemVideo1 = 4;
  record.nColorSystemVideo2 = 1;
  for (int i = 0; i < 5; ++i) record.nPicture[i] = 20 + i;
  record.stChannel.strLocalLabel = u"area";
  record.nPictConfVersion = 1;
  record.nPictConf = 0x15;
  record.nRcomFunctions = 1;
  // 0x15 is binary 10101, and it enables picture items 0, 2 and 4 below. 0x1FC has seven bits set,
  // and each colour-system kind shows seven supported flags.
  record.nColorSystemSupported = 0x1FC;

  for (bool withStream : {false, true}) {
    SCOPED_TRACE(withStream);
    CTlxPcSetUpDataManager manager;
    const BASESETINFO defaults;
    manager.SetBaseSet(record, withStream);
    // Without its stream settings, the manager keeps the defaults of a fresh BASESETINFO for rate,
    // bit rates, video size, frame rate and the two auto flags. Everything else checked below is
    // taken in both cases.
    const BASESETINFO& stream = withStream ? record : defaults;
    EXPECT_EQ(stream.nRate, manager.nGetRate());
    EXPECT_EQ(stream.bAutoBitRate, manager.bIsAutoBitRate() != FALSE);
    EXPECT_EQ(stream.nASampleRate, manager.nGetASampleRate());
    EXPECT_EQ(stream.nABitRate, manager.nGetABitRate());
    EXPECT_EQ(stream.nVWidth, manager.nGetVWidth());
    EXPECT_EQ(stream.nVHeight, manager.nGetVHeight());
    EXPECT_EQ(stream.nVFrate, manager.nGetVFrate());
    EXPECT_EQ(stream.bAutoConnect, manager.bIsAutoConnect() != FALSE);
    EXPECT_EQ(stream.bAutoCheckVersion, manager.bIsAutoCheckVersion() != FALSE);
    // The record's -1 is not kept: the selected input reads 0.
    EXPECT_EQ(0, manager.nGetSelectChannel());
    EXPECT_EQ(40, manager.nGetReceiveChannel());
    EXPECT_FALSE(manager.bGetAutoBitrateAvail());
    EXPECT_FALSE(manager.bGetUseAVC());
    EXPECT_FALSE(manager.bGetIsAVCAvail());
    int remotes[4];
    manager.vGetRemoconIndex(remotes);
    EXPECT_EQ((std::vector<int>{10, 11, 12, 13}), std::vector<int>(remotes, remotes + 4));
    STLXPC_SETUP_PICTURE picture;
    manager.vGetPicture(picture);
    EXPECT_EQ((std::vector<int>{20, 21, 22, 23, 24}),
              (std::vector<int>{picture.nBrightness, picture.nContrast, picture.nSaturation, picture.nHue,
                                picture.nSharpness}));
    EXPECT_EQ("area", Text(manager.pGetSetUpParams(1)->stChannel.strLocalLabel));

    EXPECT_EQ(1, manager.pGetChannelConfig(1)->nTVAvailable);
    EXPECT_EQ(1, manager.pGetChannelConfig(2)->nTVAvailable);
    EXPECT_EQ(1, manager.pGetPictureConfig()->nAvailable);
    // Bit i of nPictConf enables picture item i, so 0x15 gives {1, 0, 1, 0, 1}.
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1}),
              std::vector<int>(manager.pGetPictureConfig()->nEnable, manager.pGetPictureConfig()->nEnable + 5));
    // With nRcomFunctions 1, kind 1 has no learning, while kinds 2 to 5 have it.
    EXPECT_EQ(0, manager.pGetRcnConfig(1)->nLearningAvail);
    for (int kind = 2; kind <= 5; ++kind) EXPECT_EQ(1, manager.pGetRcnConfig(kind)->nLearningAvail);
    for (int kind = 1; kind <= 4; ++kind) {
      const int* flags = manager.pGetColorSystemConfig(kind)->nSupported;
      EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 1}), std::vector<int>(flags, flags + 7)) << kind;
    }

    BASESETINFO back;
    back.nSelectChannel = 5;
    back.strBaseModelName = u"kept";
    back.nPictConf = 2;
    // GetBaseSet overwrites the manager's settings (nSelectChannel 5 becomes 0), but it leaves the
    // model name and nPictConf of the target untouched.
    manager.GetBaseSet(back);
    EXPECT_EQ(stream.nRate, back.nRate);
    EXPECT_EQ(stream.nVWidth, back.nVWidth);
    EXPECT_EQ(stream.bAutoConnect, back.bAutoConnect);
    EXPECT_EQ(0, back.nSelectChannel);
    EXPECT_EQ(40, back.nReceiveChannel);
    EXPECT_EQ(record.nRemoconIndex[3], back.nRemoconIndex[3]);
    EXPECT_EQ(record.nColorSystemVideo1, back.nColorSystemVideo1);
    EXPECT_EQ(record.nPicture[4], back.nPicture[4]);
    EXPECT_TRUE(record.stChannel == back.stChannel);
    EXPECT_EQ("kept", Text(back.strBaseModelName));
    EXPECT_EQ(2, back.nPictConf);
  }
}

// The common library's tuner flag follows the current base station.
TEST_F(DataManagerTest, TheTunerFlagFollowsTheCurrentBase) {
  CTlxPcSetUpDataManager manager;
  manager.SetBaseSet(WithTuner(), false);
  // The flag is global and follows SetBaseSet even without stream settings: a record with a tuner
  // turns it on, and a default record turns it off.
  EXPECT_TRUE(GetTVTunerEnabled());
  manager.SetBaseSet(BASESETINFO(), false);
  EXPECT_FALSE(GetTVTunerEnabled());
  EXPECT_EQ(0, manager.pGetChannelConfig(1)->nTVAvailable);
}

// The current base with and without a connection history: history entry 0's
// record with the current settings, saved back into the entry (its subkey
// with the identity) and into the application key (without it).
TEST_F(DataManagerTest, TheCurrentBaseWithTheConnectionHistory) {
  CTlxPcSetUpDataManager manager;
  manager.bSetRate(6);
  BASESETINFO current;
  // Without any history, the current base is just the manager's settings, with no address.
  ASSERT_TRUE(manager.bGetCurBaseSet(&current, nullptr));
  EXPECT_TRUE(current.strIpAddr.IsEmpty());
  EXPECT_EQ(6, current.nRate);
  current.strBaseId = u"ignored";
  // The id is not written without a history: REG_NONE means BaseId is absent, and no set0 subkey
  // is made.
  ASSERT_TRUE(manager.bSaveCurBaseSet(&current, nullptr, true));
  EXPECT_EQ(REG_NONE, Value(App(), u"BaseId").type);
  EXPECT_EQ(DwordData(6), Value(App(), u"Rate").data);
  EXPECT_EQ(nullptr, std::unique_ptr<CTlxPcCmnRegKey>(ApplicationKey().OpenKey(u"set0", KEY_READ)));

  CONNECTHISTORY_ENTRY entry{u"10.0.0.1", u"5021", u"", 0, false};
  BASESETINFO stored;
  stored.strIpAddr = u"10.0.0.1";
  stored.strPortNum = u"5021";
  stored.strNickName = u"den";
  // Entry 0's record now becomes the current base. Its nickname comes from the record, and its
  // rate from the manager.
  manager.GetConnInfo()->bAddHistory(entry, stored);
  ASSERT_TRUE(manager.bGetCurBaseSet(&current, nullptr));
  EXPECT_EQ("den", Text(current.strNickName));
  EXPECT_EQ(6, current.nRate);

  current.strBaseId = u"BASE-7";
  // Saving with a new id re-keys entry 0 instead of adding an entry. The record goes to set0 with
  // its identity, and to the application key without BaseId and IpAddr but with the nickname.
  ASSERT_TRUE(manager.bSaveCurBaseSet(&current, nullptr, false));
  CONNECTHISTORY_ENTRY first;
  ASSERT_TRUE(manager.GetConnInfo()->bGetHistory(0, first, nullptr));
  EXPECT_EQ("BASE-7", Text(first.strBaseId));
  EXPECT_FALSE(manager.GetConnInfo()->bGetHistory(1, first, nullptr));
  std::unique_ptr<CTlxPcCmnRegKey> set0(ApplicationKey().OpenKey(u"set0", KEY_READ));
  ASSERT_NE(nullptr, set0);
  EXPECT_EQ(TextData(u"BASE-7"), Value(set0->GetKey(), u"BaseId").data);
  EXPECT_EQ(TextData(u"10.0.0.1"), Value(set0->GetKey(), u"IpAddr").data);
  EXPECT_EQ(REG_NONE, Value(App(), u"BaseId").type);
  EXPECT_EQ(REG_NONE, Value(App(), u"IpAddr").type);
  EXPECT_EQ(TextData(u"den"), Value(App(), u"NickName").data);

  manager.bSetRate(3);
  // The save without arguments writes the manager's current rate into both the subkey and the
  // application key. The set0 handle opened earlier reads the new value.
  ASSERT_TRUE(manager.SaveCurBaseSet());
  EXPECT_EQ(DwordData(3), Value(set0->GetKey(), u"Rate").data);
  EXPECT_EQ(DwordData(3), Value(App(), u"Rate").data);
  EXPECT_EQ(REG_NONE, Value(App(), u"BaseId").type);
  // Here 1 is returned for an id other than the current base's, and 0 for the same id or an empty
  // one.
  EXPECT_EQ(1, manager.CheckRavixBaseInfo(u"BASE-8"));
  EXPECT_EQ(0, manager.CheckRavixBaseInfo(u"BASE-7"));
  EXPECT_EQ(0, manager.CheckRavixBaseInfo(u""));

  // An entry whose record is gone is no current base.
  manager.GetConnInfo()->bReleaseBaseSetInfo(u"BASE-7");
  // The entry is still listed, but without its record it is no current base, so reading, saving
  // and the id check all fail.
  EXPECT_FALSE(manager.bGetCurBaseSet(&current, nullptr));
  EXPECT_FALSE(manager.SaveCurBaseSet());
  EXPECT_EQ(0, manager.CheckRavixBaseInfo(u"BASE-8"));
}

// The history's answers by a base's flags: its DDNS name for one reached
// only over the internet, its nonce for one found on the local network.
TEST_F(DataManagerTest, AddressAndNonceByTheHistoryFlags) {
  struct Row {
    int flags;
    const char16_t* ddns;
    BOOL translated;
    BOOL nonce;
  };
  for (const Row& row :
       {Row{0x1, u"den.example", TRUE, FALSE}, Row{0x3, u"den.example", FALSE, TRUE}, Row{0x1, u"", FALSE, FALSE},
        Row{0x0, u"den.example", FALSE, FALSE}, Row{0x2, u"", FALSE, TRUE}}) {
    SCOPED_TRACE(row.flags);
    CTlxPcSetUpDataManager manager;
    BASESETINFO stored;
    stored.strBaseId = u"BASE-1";
    stored.strIpAddr = u"10.0.0.1";
    stored.strPortNum = u"5021";
    stored.strDDNSDomainName = row.ddns;
    stored.strNonce = u"0123456789abcdef0123456789abcdef";
    stored.nHistoryFlags = row.flags;
    manager.GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{u"10.0.0.1", u"5021", u"BASE-1"}, stored);
    CString address = u"10.0.0.1";
    EXPECT_EQ(row.translated, manager.bTranslateRavixAddr(address, 5021, u"BASE-1"));
    EXPECT_EQ(row.translated ? "den.example" : "10.0.0.1", Text(address));
    CString nonce = u"before";
    EXPECT_EQ(row.nonce, manager.bGetRegisterNonce(u"10.0.0.1", 5021, u"BASE-1", nonce));
    EXPECT_EQ(row.nonce ? "0123456789abcdef0123456789abcdef" : "before", Text(nonce));
    CString other = u"10.0.0.1";
    // No entry has this id, so nothing is translated.
    EXPECT_FALSE(manager.bTranslateRavixAddr(other, 5021, u"BASE-2"));
  }
}

TEST_F(DataManagerTest, ApplicationValues) {
  CTlxPcSetUpDataManager manager;
  DWORD time = 9;
  CString text = u"before";
  UINT count = 9;
  // On an empty key, each read succeeds with 0 or an empty text and overwrites the 9 and "before"
  // set above.
  EXPECT_TRUE(manager.bGetNextCheckTimeFromReg(time));
  EXPECT_EQ(0u, time);
  EXPECT_TRUE(manager.bGetVerLatestFromReg(text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_TRUE(manager.bGetBaseCountFromReg(count));
  EXPECT_EQ(0u, count);

  // The value is above the int range. It still comes back whole, since it is stored as a DWORD.
  EXPECT_TRUE(manager.bSetNextCheckTimeToReg(4000000000u));
  EXPECT_TRUE(manager.bSetVerLatestToReg(u"2.1.0.9"));
  EXPECT_TRUE(manager.bSetVerCurrentToReg(u"2.1.0.0"));
  EXPECT_TRUE(manager.bSetBaseCountToReg(3));
  EXPECT_TRUE(manager.bSetMediaFileName(u"/home/user/映像.mp4"));
  // Taken before the save, so the stored seconds can only be equal or later.
  const auto before = static_cast<DWORD>(std::time(nullptr));
  EXPECT_TRUE(manager.bSaveLastExecTime());

  CTlxPcSetUpDataManager fresh;
  EXPECT_TRUE(fresh.bGetNextCheckTimeFromReg(time));
  EXPECT_EQ(4000000000u, time);
  EXPECT_TRUE(fresh.bGetVerLatestFromReg(text));
  EXPECT_EQ("2.1.0.9", Text(text));
  EXPECT_TRUE(fresh.bGetVerCurrentFromReg(text));
  EXPECT_EQ("2.1.0.0", Text(text));
  EXPECT_TRUE(fresh.bGetBaseCountFromReg(count));
  EXPECT_EQ(3u, count);
  EXPECT_TRUE(fresh.bGetMediaFileName(text));
  EXPECT_EQ("/home/user/映像.mp4", Text(text));
  EXPECT_EQ(REG_DWORD, Value(App(), u"LastExecTime").type);
  DWORD last = 0;
  // The stored bytes are copied into a DWORD because Value returns raw bytes.
  std::memcpy(&last, Value(App(), u"LastExecTime").data.data(), sizeof last);
  EXPECT_GE(last, before);
}

// A media file name the store cannot write is reported as not stored, and
// the one stored before stays; the store writes again afterwards.
TEST_F(DataManagerTest, AMediaFileNameThatCannotBeWrittenIsReported) {
  CTlxPcSetUpDataManager manager;
  ASSERT_TRUE(manager.bSetMediaFileName(u"/media/before.mp4"));
  {
    // While this guard lives, the store cannot write. Both names, the empty one included, are
    // reported as not stored.
    const tlx::test::NoFileWrites full;
    EXPECT_FALSE(manager.bSetMediaFileName(u"/media/after.mp4"));
    EXPECT_FALSE(manager.bSetMediaFileName(u""));
  }
  CString name;
  ASSERT_TRUE(manager.bGetMediaFileName(name));
  EXPECT_EQ("/media/before.mp4", Text(name));
  // Once the guard is gone, writes work again.
  EXPECT_TRUE(manager.bSetMediaFileName(u"/media/after.mp4"));
  ASSERT_TRUE(manager.bGetMediaFileName(name));
  EXPECT_EQ("/media/after.mp4", Text(name));
}

// The other application values the store cannot write are reported as not
// stored too, and what was stored before stays.
TEST_F(DataManagerTest, ApplicationValuesThatCannotBeWrittenAreReported) {
  CTlxPcSetUpDataManager manager;
  ASSERT_TRUE(manager.bSetNextCheckTimeToReg(11));
  ASSERT_TRUE(manager.bSetVerLatestToReg(u"1.0"));
  ASSERT_TRUE(manager.bSetVerCurrentToReg(u"0.9"));
  ASSERT_TRUE(manager.bSetBaseCountToReg(3));
  {
    // While the guard lives, each setter reports failure. The reads below show that the values
    // stored before are still there.
    const tlx::test::NoFileWrites full;
    EXPECT_FALSE(manager.bSetNextCheckTimeToReg(22));
    EXPECT_FALSE(manager.bSetVerLatestToReg(u"2.0"));
    EXPECT_FALSE(manager.bSetVerCurrentToReg(u"1.9"));
    EXPECT_FALSE(manager.bSetBaseCountToReg(4));
  }
  DWORD time = 0;
  CString latest;
  CString current;
  UINT count = 0;
  ASSERT_TRUE(manager.bGetNextCheckTimeFromReg(time));
  ASSERT_TRUE(manager.bGetVerLatestFromReg(latest));
  ASSERT_TRUE(manager.bGetVerCurrentFromReg(current));
  ASSERT_TRUE(manager.bGetBaseCountFromReg(count));
  EXPECT_EQ(11u, time);
  EXPECT_EQ("1.0", Text(latest));
  EXPECT_EQ("0.9", Text(current));
  EXPECT_EQ(3u, count);
}

// The prefecture and local-area lists of the tables: a plan's local area is
// found under its prefecture, a label the tables do not have is none, and a
// local area's plan comes from its channel list or the default list.
TEST_F(DataManagerTest, PrefecturesLocalAreasAndAreaPlans) {
  settings_test::Tables tables(
      {{settings_test::kPrefectures,
        settings_test::Packed(u"#\t北海道\n札幌\tsapporo\n函館\thakodate\n#\t青森県\n青森\taomori\n")},
       {settings_test::kChannelLists, settings_test::Packed(u"#\thakodate\n1\t1\tHBC\n0\n5\t5\t\n")},
       {settings_test::kDefaultList, settings_test::Packed(u"#\tdefault\n2\t2\tD\n")},
       {settings_test::kStations, settings_test::Packed(u"-----\t-----\t0\nHBC\tHBC\t0\n")}});
  CTlxPcSetUpDataManager manager;
  ASSERT_TRUE(manager.bReadAllChData());
  STLXPC_SETUP_JP_CHANNEL_CONFIG config;
  config.strLocalLabel = u"hakodate";
  manager.vSearchPrefectureAndLocalIndex(&config);
  EXPECT_EQ(0, config.nPrefectureIndex);
  EXPECT_EQ(1, config.nLocalIndex);
  EXPECT_EQ((std::vector<CString>{u"北海道", u"青森県"}), config.strPrefectureNames.items());
  EXPECT_EQ((std::vector<CString>{u"札幌", u"函館"}), config.strLocalNames.items());
  // Labels are looked up by index in the local list built last; index 2 is past that list, so the
  // label is empty.
  EXPECT_EQ("hakodate", Text(manager.strSearchLocalLabel(1)));
  EXPECT_TRUE(manager.strSearchLocalLabel(2).IsEmpty());

  config.strLocalLabel = u"nowhere";
  manager.vSearchPrefectureAndLocalIndex(&config);
  EXPECT_EQ(0, config.nPrefectureIndex);
  // An unknown label finds no local area, and the prefecture index reads 0.
  EXPECT_EQ(-1, config.nLocalIndex);
  config.nPrefectureIndex = 1;
  manager.vSearchLocalList(&config);
  EXPECT_EQ((std::vector<CString>{u"青森"}), config.strLocalNames.items());
  // After the local list is rebuilt for prefecture 1, index 0 names that prefecture's first area.
  EXPECT_EQ("aomori", Text(manager.strSearchLocalLabel(0)));

  STLXPC_SETUP_AUTO_CHANNEL plan;
  plan.strLocalLabel = u"hakodate";
  manager.vSetLocalTVStationList(&plan);
  EXPECT_EQ((STLXPC_SET_ONE_CH_INFO{1, 1, 1, u"HBC"}), plan.stChannel[0]);
  EXPECT_EQ((STLXPC_SET_ONE_CH_INFO{0, 5, 5, u""}), plan.stChannel[2]);
  plan.strLocalLabel = u"aomori";
  // "aomori" has no channel list, so the default list fills the plan. Slot 2 is cleared, and the
  // local label is kept.
  manager.vSetLocalTVStationList(&plan);
  EXPECT_EQ((STLXPC_SET_ONE_CH_INFO{1, 2, 2, u"D"}), plan.stChannel[0]);
  EXPECT_EQ((STLXPC_SET_ONE_CH_INFO{}), plan.stChannel[2]);
  EXPECT_EQ("aomori", Text(plan.strLocalLabel));

  config.strChLabel = u"HBC";
  manager.vGetTVStationList(&config);
  // The station names in table order. The configuration's label is found at index 1, and a label
  // that is not in the table gives -1.
  EXPECT_EQ((std::vector<CString>{u"-----", u"HBC"}), config.strStationNames.items());
  EXPECT_EQ(1, config.nStationIndex);
  config.strChLabel = u"free text";
  manager.vGetTVStationList(&config);
  EXPECT_EQ(-1, config.nStationIndex);
}

// A search of the local network takes the first answer that matches, and a
// discovery that cannot start answers at once.
TEST_F(DataManagerTest, SearchesOfTheLocalNetwork) {
  CTlxPcSetUpDataManager manager;
  const TLX_DISCOVERED_BASE base =
      tlx::test::DiscoveredBase({.address = "127.0.0.3", .port = 5021, .identifier = "BASE-3", .mode = 1});
  std::thread answering([&] {
    // The matching answer is fired only after the fake has seen a second discovery call, so the
    // manager is already waiting when it comes.
    ASSERT_TRUE(fake_.WaitForCalls("tlxRavixMgr_DiscoverBase", 2));
    fake_.FireDiscoveredBase(base);
  });
  BASESETINFO found;
  // 5000 is the wait allowed for the answer, in the unit bFindBaseDiscoveryByBaseId takes.
  const bool answered = manager.bFindBaseDiscoveryByBaseId(u"BASE-3", &found, 5000);
  answering.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ("127.0.0.3", Text(found.strIpAddr));
  EXPECT_EQ(1, found.nBaseMode);
  // No mask is left attached to the fake once the search has returned.
  EXPECT_TRUE(fake_.AttachedMasks().empty());

  // From here on, discovery fails to start, so both searches return at once, well inside the
  // two-second bound, instead of waiting out 5000.
  fake_.SetDiscoverBaseResult(3, -1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(manager.bFindBaseDiscoveryByBaseMode(1, &found, 5000));
  EXPECT_FALSE(manager.bFindBaseDiscovery(u"127.0.0.3", &found, 5000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(DataManagerTest, TheCallWrapperAndTheMonitorPortInfo) {
  {
    CTlxPcSetUpDataManager manager;
    STLXPC_SETUP_PC_RAVIX_INFO info;
    info.strIpAddr = u"127.0.0.1";
    info.nPort = 5100;
    info.strBaseId = u"BASE-1";
    fake_.SetResult("tlxAnetMgrAPI_GetConfig", 1);
    // The scripted configuration record that GetConfig returns. The refreshed port and address
    // below come from it.
    fake_.SetConfigRecord(2, 6, std::string("\0\0\0\0" "5021" "\0\0\0\0\0\0\0\0" "10.0.0.2", 24));
    manager.vSetMonitorRavixPortInfo(info);
    // Before the wrapper exists, the info is stored as given (port 5100) and nothing is sent.
    EXPECT_EQ(0, fake_.CountCalls("tlxAnetMgrAPI_SetConfig"));  // no wrapper yet
    EXPECT_EQ(5100, manager.objGetMonitorRavixPortInfo().nPort);

    ASSERT_TRUE(manager.bCreateMidApi());
    EXPECT_EQ(CTlxPcSetUpMidApiIF::pGetMidApi(), manager.pGetApiData());
    // With the wrapper, the info is sent once and then refreshed from the returned configuration.
    // The port and address are replaced, and the base id passed in is kept.
    manager.vSetMonitorRavixPortInfo(info);
    EXPECT_EQ(1, fake_.CountCalls("tlxAnetMgrAPI_SetConfig"));
    const STLXPC_SETUP_PC_RAVIX_INFO refreshed = manager.objGetMonitorRavixPortInfo();
    EXPECT_EQ(5021, refreshed.nPort);
    EXPECT_EQ("10.0.0.2", Text(refreshed.strIpAddr));
    EXPECT_EQ("BASE-1", Text(refreshed.strBaseId));
  }
  // The wrapper goes with the manager: once the manager is destroyed, the global pointer is null
  // again.
  EXPECT_EQ(nullptr, CTlxPcSetUpMidApiIF::pGetMidApi());
}

}  // namespace
