// The settings interface over the real registry store, the built JP bundle
// or TV tables built here, and the scripted link library: its lifetime, the
// last failure as the model and the TV tables hand it over (kept after they
// are gone), the base station it reports for a connection, what it works out
// from the model, and its dialogs through a recording table of dialogs.
#include "settings/tlx_pc_setup_if.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/setup_windows.h"
#include "setup_if_fixture.h"
#include "tv_tables_fixture.h"

namespace {

std::vector<int> ErrorFields(const CTlxPcCmnErrInfo& info) {
  return {info.nGetProId(), info.nGetClassId(), info.nGetLine(), info.nGetErrId(), info.nGetReserve()};
}

// What the interface reports as its last failure, read into a record that
// starts out as (9, 9, 9, 9, 9).
std::vector<int> LastError(const CTlxPcSetUpIF& setUp) {
  CTlxPcCmnErrInfo info(9, 9, 9, 9, 9);
  setUp.vGetLastErrorInfo(info);
  return ErrorFields(info);
}

using SetUpInterface = settings_test::SetUpInterfaceTest;

TEST_F(SetUpInterface, OneInstanceWithOneModel) {
  CTlxPcSetUpDataManager* model = setUp_->pGetDataMng();
  ASSERT_NE(nullptr, model);
  EXPECT_EQ(setUp_, CTlxPcSetUpIF::pCreate());
  EXPECT_EQ(model, CTlxPcSetUpIF::pCreate()->pGetDataMng());
  EXPECT_EQ(setUp_, CTlxPcSetUpIF::pGetInstance());
  EXPECT_EQ(setUp_, CTlxPcSetUpIF::m_pSelf);
  EXPECT_EQ(0, setUp_->nGetDebugFlags());

  EXPECT_TRUE(CTlxPcSetUpIF::bDelete());
  EXPECT_EQ(nullptr, CTlxPcSetUpIF::pGetInstance());
  EXPECT_TRUE(CTlxPcSetUpIF::bDelete());
  setUp_ = CTlxPcSetUpIF::pCreate();
  ASSERT_NE(nullptr, setUp_);
  EXPECT_NE(nullptr, setUp_->pGetDataMng());
}

// Nothing is reported before a failure; a failure of the model is kept as
// it was handed over, whatever the model's record does afterwards.
TEST_F(SetUpInterface, TheLastFailureIsACopyOfTheRecordHandedOver) {
  EXPECT_EQ((std::vector<int>{9, 9, 9, 9, 9}), LastError(*setUp_));
  STLXPC_SET_ONE_CH_INFO channel;
  EXPECT_FALSE(Model().bGetChannel(7, channel));
  EXPECT_EQ((std::vector<int>{4, 1, 573, 1, 0}), LastError(*setUp_));
  Model().vSetDefaultData();
  EXPECT_EQ((std::vector<int>{4, 1, 0, 0, 0}), ErrorFields(Model()));
  EXPECT_EQ((std::vector<int>{4, 1, 573, 1, 0}), LastError(*setUp_));
  setUp_->pSetLastErrorInfo(nullptr);
  EXPECT_EQ((std::vector<int>{4, 1, 573, 1, 0}), LastError(*setUp_));
}

// Each failure of the TV tables reaches the interface with the tables'
// record, which stays readable once the tables are deleted. Without an
// interface the tables keep their record to themselves.
TEST_F(SetUpInterface, TheTvTablesHandTheirFailuresOver) {
  using namespace settings_test;
  struct Case {
    bool handle;
    std::map<UINT, QByteArray> tables;
    std::vector<int> record;
  };
  const Case cases[] = {
      {false, {}, {4, 2, 372, 5, 0}},
      {true, {{kChannelLists, kMissing}}, {4, 2, 485, 6, 20866}},
      {true, {{kStations, QByteArray("")}}, {4, 2, 505, 6, 20868}},
  };
  const HINSTANCE bundle = AfxGetResourceHandle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record[2]);
    CTlxPcSetUpIF::bDelete();
    setUp_ = CTlxPcSetUpIF::pCreate();
    {
      Tables tables(c.tables);
      if (!c.handle) AfxSetResourceHandle(nullptr);
      EXPECT_FALSE(setUp_->bLoad());
      AfxSetResourceHandle(bundle);
    }
    EXPECT_EQ(c.record, LastError(*setUp_));
    EXPECT_TRUE(Model().bDeleteAllChData());
    EXPECT_EQ(c.record, LastError(*setUp_));
  }

  CTlxPcSetUpIF::bDelete();
  setUp_ = nullptr;
  Tables tables({{kChannelLists, kMissing}});
  CTlxPcSetTVData data;
  EXPECT_FALSE(data.bLoad());
  CTlxPcCmnErrInfo info;
  data.vGetLastErrorInfo(info);
  EXPECT_EQ((std::vector<int>{4, 2, 485, 6, 20866}), ErrorFields(info));
}

TEST_F(SetUpInterface, LoadingTheBundleAndSaving) {
  ASSERT_TRUE(setUp_->bLoad());
  EXPECT_EQ((std::vector<int>{9, 9, 9, 9, 9}), LastError(*setUp_));
  EXPECT_NE(nullptr, Model().pGetChDataInstance());
  EXPECT_NE(nullptr, Model().pGetApiData());
  setUp_->bSetLastVolume(4100);
  ASSERT_TRUE(setUp_->bSave());
  CTlxPcSetUpDataManager fresh;
  ASSERT_TRUE(fresh.bLoadAllDataFromReg());
  int volume = 0;
  fresh.vGetVolumeInfo(volume);
  EXPECT_EQ(4100, volume);
}

// The base station a connection goes to is the monitored one; a base of
// the history reached over the internet (bit 0) and not found on the local
// network (bit 1) is reached by its dynamic-DNS name.
TEST_F(SetUpInterface, TheBaseStationToConnectTo) {
  STLXPC_SETUP_PC_RAVIX_INFO info;
  info.strIpAddr = u"10.0.0.1";
  info.nPort = 5100;
  info.strBaseId = u"BASE-1";
  Model().vSetMonitorRavixPortInfo(info);
  struct Case {
    int flags;
    const char16_t* ddns;
    const char* address;
  };
  const Case cases[] = {
      {0x1, u"den.example.net", "den.example.net"},
      {0x3, u"den.example.net", "10.0.0.1"},
      {0x0, u"den.example.net", "10.0.0.1"},
      {0x1, u"", "10.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    BASESETINFO record;
    record.strBaseId = u"BASE-1";
    record.strIpAddr = u"10.0.0.1";
    record.SetPortNum(5100);
    record.nHistoryFlags = c.flags;
    record.strDDNSDomainName = c.ddns;
    Model().GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{u"10.0.0.1", u"5100", u"BASE-1"}, record);
    CString address;
    int port = 0;
    CString baseId;
    EXPECT_TRUE(setUp_->bGetRavixBaseInfo(address, port, baseId));
    EXPECT_EQ(c.address, address.ToUtf8());
    EXPECT_EQ(5100, port);
    EXPECT_EQ("BASE-1", baseId.ToUtf8());
  }
  CString baseId;
  EXPECT_TRUE(setUp_->bGetRavixBaseId(baseId));
  EXPECT_EQ("BASE-1", baseId.ToUtf8());
}

// What the interface works out from the model: a used slot of the plan in
// its own order of values, the picture, the history's size, the
// registration status and the picture control of the current base.
TEST_F(SetUpInterface, ValuesWorkedOutFromTheModel) {
  BASESETINFO tuner;
  tuner.stLineInfo[0] = BASESETINFO_LINE{0, 2, u"tuner"};
  tuner.nPictConfVersion = 1;
  tuner.nPictConf = 0x1F;
  Model().SetBaseSet(tuner, true);
  int second = 0;
  int number = 0;
  CString label;
  ASSERT_TRUE(setUp_->bGetChInfo(1, second, number, label));
  EXPECT_EQ(3, second);
  EXPECT_EQ(3, number);
  EXPECT_EQ("NHK教育", label.ToUtf8());
  EXPECT_FALSE(setUp_->bGetChInfo(7, second, number, label));
  EXPECT_EQ(7, setUp_->nGetChannelCount());
  EXPECT_TRUE(setUp_->bGetPictureControlAvail());
  Model().SetBaseSet(BASESETINFO(), true);
  EXPECT_FALSE(setUp_->bGetPictureControlAvail());

  int values[5] = {};
  setUp_->vGetPicture(values[0], values[1], values[2], values[3], values[4]);
  EXPECT_EQ((std::vector<int>{15, 15, 15, 15, 7}), std::vector<int>(values, values + 5));

  EXPECT_EQ(0, setUp_->nGetBasHistorySize());
  for (const char16_t* address : {u"10.0.0.1", u"10.0.0.2"}) {
    BASESETINFO record;
    record.strIpAddr = address;
    record.strPortNum = u"5021";
    Model().GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{address, u"5021", u""}, record);
  }
  EXPECT_EQ(2, setUp_->nGetBasHistorySize());

  EXPECT_EQ(0, setUp_->nGetEntryRegistStatus());
  const int registered = 1;
  Model().vSetPcRegistStatus(&registered);
  EXPECT_EQ(1, setUp_->nGetEntryRegistStatus());
}

TEST_F(SetUpInterface, NoRemoteIndexWithoutTheRemoteControl) {
  TLX_CAP_EQUIP equip{};
  equip.kind = 1;
  equip.makerId = 1;
  equip.modelId = 1;
  EXPECT_EQ(-1, CTlxPcSetUpIF::CapToRemoteIndex(&equip));
  EXPECT_EQ(-1, CTlxPcSetUpIF::CapToRemoteIndex(nullptr));
}

// The dialogs run through a table that records what the interface did
// around them.
class SetUpDialogs : public SetUpInterface {
 protected:
  void SetUp() override {
    SetUpInterface::SetUp();
    windows_.nRunSetUpMainDlg = [this](CTlxPcSetUpDataManager& model, const std::function<void(CWnd*)>& running) {
      statusAtStart_ = model.nGetRavixStatus();
      openBefore_ = setUp_->bGetSetUpDispFlag() != FALSE || setUp_->pGetSetUpDlgHWnd() != nullptr;
      running(&dialog_);
      openWhileRunning_ = setUp_->bGetSetUpDispFlag() != FALSE && setUp_->pGetSetUpDlgHWnd() == &dialog_;
      return result_;
    };
    windows_.nRunFirstRegistDlg = [this](const CString& address, const CString& port) {
      registrations_.push_back(address.ToUtf8() + ":" + port.ToUtf8());
      return result_;
    };
    previous_ = TlxPcSetUpSetWindows(&windows_);
  }
  void TearDown() override {
    TlxPcSetUpSetWindows(previous_);
    SetUpInterface::TearDown();
  }

  STLXPC_SETUP_WINDOWS windows_;
  const STLXPC_SETUP_WINDOWS* previous_ = nullptr;
  CWnd dialog_;
  INT_PTR result_ = IDOK;
  int statusAtStart_ = -1;
  bool openBefore_ = true;
  bool openWhileRunning_ = false;
  std::vector<std::string> registrations_;
};

// The status word is set before the window runs and stays; the window is
// the open one only while it runs; the result does not matter.
TEST_F(SetUpDialogs, TheSettingsWindow) {
  for (const INT_PTR result : {IDOK, IDCANCEL}) {
    result_ = result;
    const int status = result == IDOK ? 0 : 3;
    EXPECT_TRUE(setUp_->bShowSetWindow(status));
    EXPECT_EQ(status, statusAtStart_);
    EXPECT_FALSE(openBefore_);
    EXPECT_TRUE(openWhileRunning_);
    EXPECT_FALSE(setUp_->bGetSetUpDispFlag());
    EXPECT_EQ(nullptr, setUp_->pGetSetUpDlgHWnd());
    EXPECT_EQ(status, Model().nGetRavixStatus());
  }
  windows_.nRunSetUpMainDlg = nullptr;
  EXPECT_TRUE(setUp_->bShowSetWindow(0));
  EXPECT_EQ(0, Model().nGetRavixStatus());
}

// A registered player runs the first-registration dialog only when forced;
// it is filled with the monitored base station, and OK is what counts.
TEST_F(SetUpDialogs, TheFirstRegistrationDialog) {
  STLXPC_SETUP_PC_RAVIX_INFO info;
  info.strIpAddr = u"10.0.0.7";
  info.nPort = 5123;
  Model().vSetMonitorRavixPortInfo(info);
  EXPECT_TRUE(setUp_->bShowFirstRegistWindow(false));
  const int registered = 1;
  Model().vSetPcRegistStatus(&registered);
  EXPECT_FALSE(setUp_->bShowFirstRegistWindow(false));
  EXPECT_EQ(1u, registrations_.size());
  EXPECT_TRUE(setUp_->bShowFirstRegistWindow(true));
  result_ = IDCANCEL;
  EXPECT_FALSE(setUp_->bShowFirstRegistWindow(true));
  EXPECT_EQ((std::vector<std::string>{"10.0.0.7:5123", "10.0.0.7:5123", "10.0.0.7:5123"}), registrations_);

  windows_.nRunFirstRegistDlg = nullptr;
  EXPECT_FALSE(setUp_->bShowFirstRegistWindow(true));
}

}  // namespace
