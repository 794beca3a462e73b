// What the tests of the remote set-up pages share: the wizard's pages over
// the real remote control on the fixture preset database (made-up makers
// 901 and 902), the four remote indices of the settings, and the power code
// of a preset as the power test sends it.
#pragma once

#include <array>
#include <string>

#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "wizard_pages.h"

namespace wizard_test {

inline constexpr int kFixtureMakerA = 901;
inline constexpr int kFixtureMakerB = 902;

using RemoconIndices = std::array<int, BASESETINFO_REMOCON_MAX>;

class RemotePagesTest : public PagesTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  void SetIndices(RemoconIndices indices);
  RemoconIndices GetIndices();
  // The power code of the preset `allIndex`, as the power test sends it.
  std::string PowerCodeOf(int allIndex);
  static bool Shown(CWnd& page, UINT id);
  static std::string TextOf(CWnd& page, UINT id);
  static int* Choices(CTlxPcWzdFrameDlg& frame);

  CTlxPcRemoconIf* remocon_ = nullptr;
};

}  // namespace wizard_test
