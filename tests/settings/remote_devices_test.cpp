// A base station's four remote devices stored by the model keys of the
// remote control: a round trip with a remote-control instance whose
// database comes from a small region built in memory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "remote/data/rcn_pack.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "settings_fixture.h"
#include "support/child_process.h"
#include "support/fixture_module.h"

namespace {

using settings_test::SetRaw;
using settings_test::TextData;
using settings_test::Value;

// The remote control made over a region of two remotes of one maker, then
// the JP bundle the resource handle again.
CTlxPcRemoconIf* MakeRemoteControl() {
  tlx::resources::ModuleBuilder builder;
  builder.String(21081, "@M").String(21084, "|").String(21074, "//").String(21083, "@N").String(21082, "@F");
  builder.String(21075, "@G").String(21078, "FMT").String(21080, "FMT+").String(21346, "PAIR").String(21347, "PAIR+");
  builder.String(21129, "VCR").String(21116, "DVD");
  const std::pair<UINT, const char*> tables[] = {{20862, "@M|Alpha|5\nDeck|VCR|10\nPlayer|DVD|11\n"},
                                                 {20863, "@M|5\n@N|10\nPLAY|HEX|01\n"},
                                                 {21128, "VCR|DVD|Both\n"},
                                                 {20864, "raw\n"}};
  for (const auto& [id, text] : tables) {
    std::string table;
    EXPECT_TRUE(tlxRcnPackText(text, true, table));
    builder.Resource("TLXPC_RCN_SET_FILE", id, QByteArray(table.data(), static_cast<qsizetype>(table.size())));
  }
  mfc_test::FixtureModule region(builder);
  return CTlxPcRemoconIf::pCreate();
}

class RemoteDevices : public settings_test::SettingsTest {
 protected:
  static void SetUpTestSuite() {
    SettingsTest::SetUpTestSuite();
    // No remote-code file of the machine joins the database.
    static const tlx::test::TempFolder noFiles;
    setenv("ALLUSERSPROFILE", noFiles.path().c_str(), 1);
  }
  void TearDown() override {
    CTlxPcRemoconIf::bDelete();
    SettingsTest::TearDown();
  }
};

TEST_F(RemoteDevices, StoredByModelKeyAndReadBack) {
  CTlxPcRemoconIf* remocon = MakeRemoteControl();
  ASSERT_NE(nullptr, remocon);
  const CString deck = remocon->strGetLastModelKey(0);
  const CString player = remocon->strGetLastModelKey(1);
  ASSERT_FALSE(deck.IsEmpty());
  ASSERT_FALSE(player.IsEmpty());

  BASESETINFO record;
  const int devices[BASESETINFO_REMOCON_MAX] = {1, -1, 0, 1};
  std::copy(devices, devices + BASESETINFO_REMOCON_MAX, record.nRemoconIndex);
  ASSERT_TRUE(record.Save(&ApplicationKey(), true));
  const HKEY key = ApplicationKey().GetKey();
  EXPECT_EQ(TextData(static_cast<const WCHAR*>(player)), Value(key, u"RemoconModelKey11").data);
  EXPECT_EQ(TextData(u""), Value(key, u"RemoconModelKey12").data);
  EXPECT_EQ(TextData(static_cast<const WCHAR*>(deck)), Value(key, u"RemoconModelKey21").data);
  EXPECT_EQ(TextData(static_cast<const WCHAR*>(player)), Value(key, u"RemoconModelKey22").data);

  BASESETINFO loaded;
  ASSERT_TRUE(loaded.Load(&ApplicationKey()));
  EXPECT_EQ(std::vector<int>(devices, devices + 4), std::vector<int>(loaded.nRemoconIndex, loaded.nRemoconIndex + 4));

  // A key the remote control does not know is no device.
  SetRaw(key, u"RemoconModelKey21", REG_SZ, TextData(u"00990099"));
  ASSERT_TRUE(loaded.Load(&ApplicationKey()));
  EXPECT_EQ((std::vector<int>{1, -1, -1, 1}), std::vector<int>(loaded.nRemoconIndex, loaded.nRemoconIndex + 4));

  // Without the remote control every device reads as none.
  CTlxPcRemoconIf::bDelete();
  ASSERT_TRUE(loaded.Load(&ApplicationKey()));
  EXPECT_EQ((std::vector<int>{-1, -1, -1, -1}), std::vector<int>(loaded.nRemoconIndex, loaded.nRemoconIndex + 4));
}

}  // namespace
