// The settings interface's tests: the settings fixture (the JP bundle, an
// empty application key) with the scripted link library and an interface
// made for each test.
#pragma once

#include "settings/tlx_pc_setup_if.h"
#include "settings_fixture.h"
#include "support/fake_tlx_bcf.h"

namespace settings_test {

class SetUpInterfaceTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    setUp_ = CTlxPcSetUpIF::pCreate();
    ASSERT_NE(nullptr, setUp_);
  }
  void TearDown() override {
    CTlxPcSetUpIF::bDelete();
    SettingsTest::TearDown();
  }
  CTlxPcSetUpDataManager& Model() { return *CTlxPcSetUpIF::pGetInstance()->pGetDataMng(); }

  tlx::test::FakeTlxBcf fake_;
  CTlxPcSetUpIF* setUp_ = nullptr;
};

}  // namespace settings_test
