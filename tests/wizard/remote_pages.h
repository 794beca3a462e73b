// What the tests of the remote set-up pages share: the wizard's pages over
// the real remote control on the fixture preset database (made-up makers
// 901 and 902), the four remote indices of the settings, the power code of
// a preset as the database holds it, and the base station's notice of a
// stored remote.
#pragma once

#include <array>
#include <string>
#include <vector>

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
  // The first power code of the remote `allIndex` as the database holds it
  // (read by a database of the test's own over the same bundle): what the
  // first power test of that remote sends.
  static std::string PowerCodeOf(int allIndex);
  // The current base station: history entry 0, which shares its remotes'
  // settings (the base station is told a stored remote).
  void UseBaseSharingRemotes();
  // The remote-commander configuration blocks the link was given, in order,
  // each as "input 1: 901/1, none": the input, then its two devices by
  // maker and model id, "none", or "maker name/model name".
  std::vector<std::string> Notices() const;
  // The notice of `input` with the remotes `device1` and `device2`
  // (all-indices, -1 for none), as Notices() gives it.
  std::string NoticeOf(int input, int device1, int device2);
  static bool Shown(CWnd& page, UINT id);
  static std::string TextOf(CWnd& page, UINT id);
  static int* Choices(CTlxPcWzdFrameDlg& frame);

  CTlxPcRemoconIf* remocon_ = nullptr;
};

}  // namespace wizard_test
