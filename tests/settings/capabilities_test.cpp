// What the registered base station reports about itself, read by the
// settings interface from the scripted link library into a record or into
// the current base, which is then saved with the connection history.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capability_records.h"
#include "setup_if_fixture.h"

namespace {

using settings_test::Bytes;
using settings_test::DwordData;
using settings_test::LineRecord;
using settings_test::TextData;
using settings_test::Value;

class Capabilities : public settings_test::SetUpInterfaceTest {
 protected:
  // Model name, base id, the second line a tuner with its text, the
  // remote commander's functions, the colour systems and picture control.
  void Report() {
    fake_.SetRegValue(6, "QZA-X9JP");
    fake_.SetRegValue(8, "BASE-9");
    fake_.SetRegValue(2, "line 0 text");
    fake_.SetRegValue(3, "line 1 text");
    fake_.SetBaseCapability(1, 1, LineRecord(0, 3));
    fake_.SetBaseCapability(3, 0, Bytes(int32_t{0x3}));
    // Default colour system 3, priority 2, codes 3 and 5 supported, picture
    // configuration 1 with brightness and hue.
    fake_.SetBaseCapability(2, 0, Bytes(TLX_CAP_VIDEO_SYSTEM{3, 2, 0x28, 1, 0x09}));
  }
};

TEST_F(Capabilities, WhatTheBaseStationReportsIntoARecord) {
  BASESETINFO record;
  record.strBaseModelName = u"QZA-OLD";
  record.strBaseId = u"BASE-0";
  record.stLineInfo[0].nBLI = 2;
  record.nSelectChannel = 3;
  const BASESETINFO untouched = record;
  ASSERT_TRUE(setUp_->bUpdateBaseCapabilities(&record));
  EXPECT_EQ("QZA-OLD", Text(record.strBaseModelName));
  EXPECT_EQ("BASE-0", Text(record.strBaseId));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(untouched.stLineInfo[i] == record.stLineInfo[i]) << i;
  EXPECT_EQ(0, record.nRcomFunctions);
  EXPECT_EQ(3, record.nSelectChannel);

  Report();
  ASSERT_TRUE(setUp_->bUpdateBaseCapabilities(&record));
  EXPECT_EQ("QZA-X9JP", Text(record.strBaseModelName));
  EXPECT_EQ("BASE-9", Text(record.strBaseId));
  // Once one line is reported, the others are not there.
  EXPECT_TRUE((BASESETINFO_LINE{-1, 2, u""}) == record.stLineInfo[0]);
  EXPECT_TRUE((BASESETINFO_LINE{0, 3, u"line 1 text"}) == record.stLineInfo[1]);
  EXPECT_EQ(-1, record.stLineInfo[2].nType);
  EXPECT_EQ(3, record.nSelectChannel);
  EXPECT_EQ(0x3, record.nRcomFunctions);
  EXPECT_EQ(3, record.nColorSystemDefault);
  EXPECT_EQ(2, record.nColorSystemPriority);
  EXPECT_EQ(0x28, record.nColorSystemSupported);
  EXPECT_EQ(2, record.nColorSystemVideo1);
  EXPECT_EQ(2, record.nColorSystemVideo2);
  EXPECT_EQ(1, record.nPictConfVersion);
  EXPECT_EQ(0x09, record.nPictConf);

  // A base station with video lines only: a tuner slot gives way to video
  // input 1.
  fake_.SetBaseCapability(1, 1, LineRecord(1, 0));
  ASSERT_TRUE(setUp_->bUpdateBaseCapabilities(&record));
  EXPECT_EQ(1, record.stLineInfo[1].nType);
  EXPECT_EQ(BASESETINFO_INPUT_VIDEO1, record.nSelectChannel);
}

// Into the current base: what it can do becomes the model's, it takes the
// nickname its history keeps under the reported base id, and it is saved
// without its identity, with the history.
TEST_F(Capabilities, TheCurrentBaseTakesItAndIsSaved) {
  CTlxPcSetUpDataManager& model = Model();
  BASESETINFO named;
  named.strBaseId = u"BASE-9";
  named.strIpAddr = u"10.0.0.1";
  named.strPortNum = u"5021";
  named.strNickName = u"Den";
  model.GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{u"10.0.0.1", u"5021", u"BASE-9"}, named);
  BASESETINFO current;
  current.strIpAddr = u"10.0.0.1";
  current.strPortNum = u"5021";
  model.GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{u"10.0.0.1", u"5021", u""}, current);
  Report();
  EXPECT_FALSE(setUp_->bGetPictureControlAvail());

  ASSERT_TRUE(setUp_->bUpdateBaseCapabilities(nullptr));
  EXPECT_TRUE(setUp_->bGetPictureControlAvail());
  const int* enabled = model.pGetPictureConfig()->nEnable;
  EXPECT_EQ((std::vector<int>{1, 0, 0, 1, 0}), std::vector<int>(enabled, enabled + 5));
  EXPECT_EQ(1, model.pGetRcnConfig(2)->nLearningAvail);
  BASESETINFO saved;
  ASSERT_TRUE(model.bGetCurBaseSet(&saved, nullptr));
  EXPECT_EQ("Den", Text(saved.strNickName));
  EXPECT_EQ("BASE-9", Text(saved.strBaseId));

  const HKEY app = ApplicationKey().GetKey();
  EXPECT_EQ(REG_NONE, Value(app, u"BaseId").type);
  EXPECT_EQ(TextData(u"QZA-X9JP"), Value(app, u"BaseModelName").data);
  EXPECT_EQ(DwordData(0x3), Value(app, u"RcomFunctions").data);
  EXPECT_EQ(DwordData(0x09), Value(app, u"PictConf").data);
  EXPECT_EQ(REG_SZ, Value(app, u"ConnectHistory").type);

  // A model made afresh finds the same base station.
  CTlxPcSetUpDataManager fresh;
  ASSERT_TRUE(fresh.LoadConnectHistory());
  ASSERT_TRUE(fresh.bLoadAllDataFromReg());
  BASESETINFO loaded;
  ASSERT_TRUE(fresh.bGetCurBaseSet(&loaded, nullptr));
  EXPECT_EQ("BASE-9", Text(loaded.strBaseId));
  EXPECT_EQ("QZA-X9JP", Text(loaded.strBaseModelName));
  EXPECT_EQ("Den", Text(loaded.strNickName));
  EXPECT_EQ(0x3, loaded.nRcomFunctions);
  EXPECT_TRUE((BASESETINFO_LINE{0, 3, u"line 1 text"}) == loaded.stLineInfo[1]);
}

}  // namespace
