// The settings against the real link and authentication libraries, with the
// test peer as the base station. Discovery searches on the injected
// interface 127.0.0.2/8 (the loopback broadcast) with search and reply ports
// of the program's own; the region is the fixture preset bundle, with no
// remote-code file of the machine. The player's test identity is in the
// registry, the link library starts as the stream engine starts it, for
// the JP edition, and the application key starts empty. Message boxes and
// the wait cursor need the window layer's GUI thread: the test thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "link/tlx_bcf.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings_fixture.h"
#include "support/child_process.h"
#include "support/gui_app.h"
#include "support/player_identity.h"

namespace settings_test {

inline constexpr int kSearchPort = 17787;
inline constexpr char kLinkPorts[] = "search=17787,reply=17788";
// The JP edition's model, which the JP bundle's region row gives the link
// library.
inline constexpr int kJapaneseModelId = 0x301;
inline constexpr char kJapanesePlayerModel[] = "QZA-K20JP";

// The fixture database's first preset of an equipment maker (not the custom
// remotes'): its all-index (-1 when there is none) and ids.
struct Preset {
  int index = -1;
  int maker = 0;
  int model = 0;
};
inline Preset FirstPreset(const CTlxPcRemoconIf& remocon) {
  Preset preset;
  for (int index = 0; remocon.bGetMakeModelIdFromAllIndex(index, &preset.maker, &preset.model); ++index) {
    if (preset.maker > 0 && !remocon.bCheckCustomRemoconMaker(preset.maker) &&
        remocon.nGetRemoteDataTypeFromId(preset.maker, preset.model) == 1) {
      preset.index = index;
      return preset;
    }
  }
  return preset;
}

class SettingsPeerTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    static const tlx::test::TempFolder shared;
    setenv("ALLUSERSPROFILE", shared.path().c_str(), 1);
    setenv("TLX_RESOURCE_DIR", TLX_REGION_FIXTURE_DIR, 1);
    setenv("TLX_LINK_PORTS", kLinkPorts, 1);
    setenv("TLX_DISCOVERY_IFACES", "127.0.0.2/8", 1);
    setenv("TLX_DISCOVERY_RANGES", "127.0.0.0/8", 1);
    mfc_test::EnsureApp();
    SettingsTest::SetUpTestSuite();
    tlx::test::WritePlayerIdentity();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    int options[6] = {kJapaneseModelId, 0, 0, 0, 0, 0};
    ASSERT_EQ(0, tlxInit(options));
  }
  void TearDown() override {
    tlxCleanup();
    SettingsTest::TearDown();
  }
};

}  // namespace settings_test
