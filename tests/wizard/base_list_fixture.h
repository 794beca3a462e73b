// What the tests of the base-station list's model share: the JP bundle's
// resources, a registry folder of the test process's own, and for each test
// a data manager over an empty connection history with a model over it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "mfc/resources.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "support/child_process.h"
#include "wizard/base_list_model.h"

class BaseListFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    tlx::test::ProcessRegistryFolder();
    static const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    ASSERT_NE(nullptr, region);
    AfxSetResourceHandle(region);
    tlx::resources::InstallWindowResources();
  }

  void SetUp() override {
    settings_ = std::make_unique<CTlxPcSetUpDataManager>();
    // An empty history in the registry to start from.
    ASSERT_TRUE(settings_->SaveConnectHistory());
    model_ = std::make_unique<BaseListModel>(*settings_);
  }

  std::unique_ptr<CTlxPcSetUpDataManager> settings_;
  std::unique_ptr<BaseListModel> model_;
};
