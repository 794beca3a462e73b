// The remote lists the remote-commander page shows with the shipped JP
// bundle, which holds no preset remotes, and an empty store of remote-code
// files: "no equipment" first, which has no remote, then the custom
// remotes' maker, and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings_fixture.h"
#include "support/child_process.h"

namespace {

class ShippedRemotes : public settings_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    if (const char* shared = std::getenv("ALLUSERSPROFILE")) previous_ = shared;
    setenv("ALLUSERSPROFILE", store_.path().c_str(), 1);
  }
  void TearDown() override {
    CTlxPcRemoconIf::bDelete();
    if (previous_) {
      setenv("ALLUSERSPROFILE", previous_->c_str(), 1);
    } else {
      unsetenv("ALLUSERSPROFILE");
    }
    SettingsTest::TearDown();
  }

  tlx::test::TempFolder store_;
  std::optional<std::string> previous_;
};

TEST_F(ShippedRemotes, NoEquipmentThenTheCustomMakerAlone) {
  ASSERT_NE(nullptr, CTlxPcRemoconIf::pCreate());
  CTlxPcSetUpDataManager manager;
  for (int input : {1, 2}) {
    for (int kind : {1, 2}) {
      STLXPC_SETUP_RCN_CONFIG config;
      config.nInput = input;
      config.nKind = kind;
      config.nAllIndex = -1;
      manager.vSearchRemoconIndex(&config);
      ASSERT_EQ(2, config.strMakerNames.GetSize()) << input << "/" << kind;
      EXPECT_FALSE(config.strMakerNames.GetAt(0).IsEmpty());
      EXPECT_EQ("User", config.strMakerNames.GetAt(1).ToUtf8());
      EXPECT_FALSE(manager.bIsCustomMaker(0));
      EXPECT_TRUE(manager.bIsCustomMaker(1));
      // "No equipment" holds no remote: choosing it stores none.
      config.nMakerIndex = 0;
      manager.vSearchModelList(&config);
      EXPECT_EQ(-1, manager.nSearchAllIndex(0));
    }
  }
}

}  // namespace
