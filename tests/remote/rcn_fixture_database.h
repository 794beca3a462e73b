// The tests' fixture preset database (the region bundle built over the
// fixture tables), loaded as the resource handle's database with an empty
// remote-code store in a scratch folder and the link library's stand-in,
// which gives the key of sealed codes as the link library does.
#pragma once

#include <gtest/gtest.h>

#include "rcd_test_support.h"
#include "rcn_region_bundle.h"
#include "remote/data/rcd_codec.h"
#include "remote/data/rcn_read_data.h"
#include "support/fake_tlx_bcf.h"

class FixtureDatabaseTest : public RcdStoreTest {
 protected:
  void SetUp() override {
    // The key of sealed codes, as the link library gives it: the remotes of
    // remote-code files read with their codes open.
    link_.SetParameter(kSealedCodeKeyParameter, kRcdRemoteCodeKey);
    RcdStoreTest::SetUp();
    rcdStore().folder = tlxUtf16Of(store_.path().string() + "/");
    ASSERT_NE(region_.module(), nullptr);
    ASSERT_TRUE(db_.tlxRcnLoad());
  }

  static constexpr int kSealedCodeKeyParameter = 0x1001;

  ScratchFolder store_;
  RegionBundle region_{TLX_REGION_FIXTURE_DIR};
  tlx::test::FakeTlxBcf link_;
  CTlxPcRcnReadData db_;
};
