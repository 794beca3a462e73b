// The settings model when the registry store cannot be opened (its folder
// lies below a regular file): every operation that needs the application
// key fails, and the writes name their failure sites, which the settings
// interface reports when loading fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "resources/tlx_pc_resource.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_if.h"
#include "support/child_process.h"
#include "support/fake_tlx_bcf.h"

namespace {

std::vector<int> ErrorFields(const CTlxPcCmnErrInfo& info) {
  return {info.nGetProId(), info.nGetClassId(), info.nGetLine(), info.nGetErrId(), info.nGetReserve()};
}

class UnusableRegistry : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const tlx::test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "not-a-folder";
    std::ofstream(file) << "x";
    setenv("TLX_REGISTRY_DIR", (file / "registry").c_str(), 1);
    static const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    ASSERT_NE(nullptr, region);
    AfxSetResourceHandle(region);
  }

  tlx::test::FakeTlxBcf fake_;
};

TEST_F(UnusableRegistry, WritesAndReadsFailWithTheirSites) {
  CTlxPcSetUpDataManager manager;
  EXPECT_FALSE(manager.bWriteAllDataInReg());
  EXPECT_EQ((std::vector<int>{4, 1, 1610, 12, 0}), ErrorFields(manager));
  EXPECT_FALSE(manager.bLoadAllDataFromReg());
  EXPECT_EQ((std::vector<int>{4, 1, 1806, 11, 0}), ErrorFields(manager));
}

TEST_F(UnusableRegistry, ApplicationValuesAndTheCurrentBaseFail) {
  CTlxPcSetUpDataManager manager;
  DWORD time = 7;
  CString text = u"kept";
  UINT count = 7;
  EXPECT_FALSE(manager.bGetNextCheckTimeFromReg(time));
  EXPECT_FALSE(manager.bSetNextCheckTimeToReg(1));
  EXPECT_FALSE(manager.bGetVerLatestFromReg(text));
  EXPECT_FALSE(manager.bGetVerCurrentFromReg(text));
  EXPECT_FALSE(manager.bSetVerCurrentToReg(u"1"));
  EXPECT_FALSE(manager.bGetBaseCountFromReg(count));
  EXPECT_FALSE(manager.bGetMediaFileName(text));
  EXPECT_FALSE(manager.bSetMediaFileName(u"a"));
  EXPECT_FALSE(manager.bSaveLastExecTime());
  EXPECT_EQ(7u, time);
  EXPECT_EQ("kept", text.ToUtf8());
  EXPECT_EQ(7u, count);

  BASESETINFO record;
  EXPECT_FALSE(manager.bGetCurBaseSet(&record, nullptr));
  EXPECT_FALSE(manager.bSaveCurBaseSet(&record, nullptr, false));
  EXPECT_FALSE(manager.SaveCurBaseSet());
  EXPECT_FALSE(manager.SaveBaseSetInfo(0));
  EXPECT_FALSE(manager.LoadConnectHistory());
  // The status is set in memory even though it cannot be written.
  const int registered = 1;
  manager.vSetPcRegistStatus(&registered);
  EXPECT_EQ(1, manager.bGetPcRegistStatus());
}

// The interface's load reads the TV tables of the bundle, then fails at
// writing the defaults into a key that cannot be made.
TEST_F(UnusableRegistry, LoadingFailsWithTheModelsRecord) {
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pCreate();
  ASSERT_NE(nullptr, setUp);
  EXPECT_FALSE(setUp->bLoad());
  CTlxPcCmnErrInfo info;
  setUp->vGetLastErrorInfo(info);
  EXPECT_EQ((std::vector<int>{4, 1, 1806, 11, 0}), ErrorFields(info));
  EXPECT_NE(nullptr, setUp->pGetDataMng()->pGetChDataInstance());
  EXPECT_EQ(nullptr, setUp->pGetDataMng()->pGetApiData());
  EXPECT_FALSE(setUp->bSave());
  setUp->vGetLastErrorInfo(info);
  EXPECT_EQ((std::vector<int>{4, 1, 1610, 12, 0}), ErrorFields(info));
  CTlxPcSetUpIF::bDelete();
}

}  // namespace
