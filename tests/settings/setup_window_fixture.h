// What the settings window's tests share: the settings fixture over the
// fixture preset bundle (the JP region with made-up remotes), the scripted
// link library and message boxes, a recording main window, the real remote
// control and a settings interface loaded for each test, a base station
// whose capabilities a test chooses, and the window run through the
// interface with the test's steps done inside its modal loop.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "messages/presenter.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings/setup_main_dlg.h"
#include "settings/tlx_pc_setup_if.h"
#include "settings_fixture.h"
#include "support/fake_tlx_bcf.h"
#include "support/recording_main_wnd.h"

namespace settings_test {

// Steps run from the event loop once their condition holds, whichever loop
// runs then (a dialog's modal loop included). A step runs once. Conditions
// are asked until the steps are destroyed: keep them no longer than what
// they look at.
class LoopSteps {
 public:
  LoopSteps();
  void When(std::function<bool()> ready, std::function<void()> step);
  // Whether every step ran.
  bool Done() const;

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> step;
    bool done = false;
  };
  std::vector<std::shared_ptr<Step>> steps_;
  QTimer timer_;
};

// Writes one remote of kind "VCR" without codes into the remote-code store:
// `file` is a bare name (the store's folder) or a path.
void WriteVcrRemote(const std::u16string& file, const char16_t* maker, const char16_t* model);

// The custom remotes' first slot: its all-index and the file a remote
// learned there is kept in.
struct Slot {
  int index = -1;
  std::u16string file;
};
Slot FirstCustomSlot(CTlxPcRemoconIf& remocon);

// What the base station of the settings can do.
struct TestBase {
  bool tvLine = true;
  int colorSystems = 0x1C;  // codes 2, 3 and 4
  int pictConf = 0x1F;      // all five picture values adjustable
  int rcomFunctions = 0x3;  // learning and shared remote configurations
};

// One channel preview the main window got: the input and channel numbers.
struct Preview {
  int input;
  int channel;
  int second;

  bool operator==(const Preview&) const = default;
};

class SetUpWindowTest : public SettingsTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  CTlxPcSetUpDataManager& Model() { return *setUp_->pGetDataMng(); }
  // Makes the base station the current one (history entry 0) with its
  // capabilities and the given channel plan.
  void UseBase(const TestBase& base, const STLXPC_SETUP_AUTO_CHANNEL& plan = DefaultPlan());
  // Twelve entries: channels 1 to 12 of which the odd ones are enabled, with
  // labels "S1" to "S12"; entry 5 has no channel.
  static STLXPC_SETUP_AUTO_CHANNEL DefaultPlan();

  // Runs the settings window through the interface with the Ravix status
  // word `status`, and `during` once the window is up; a window still open
  // 20 s later is cancelled and fails the test.
  void RunWindow(int status, const std::function<void(CTlxPcSetUpMainDlg&)>& during);

  // The tree's item of `topic` clicked; false when it has none.
  static bool ClickTopic(CTlxPcSetUpMainDlg& window, int topic);
  // A key pressed where the focus is.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The id of the control with the focus; 0 when none.
  static int FocusId();
  // The channel previews the main window got since the last call, freed
  // (with the picture previews).
  std::vector<Preview> TakePreviews();
  // The picture previews the main window got since the last call, five
  // values each, freed (with the channel previews).
  std::vector<std::vector<int>> TakePictures();
  // The boxes shown since the last call: (id, style).
  std::vector<std::pair<UINT, UINT>> TakeBoxes();

  tlx::test::FakeTlxBcf fake_;
  std::shared_ptr<tlx::messages::ScriptedPresenter> boxes_;
  std::shared_ptr<tlx::messages::Presenter> previousPresenter_;
  std::unique_ptr<tlx::test::RecordingMainWnd> main_;
  CTlxPcRemoconIf* remocon_ = nullptr;
  CTlxPcSetUpIF* setUp_ = nullptr;

 private:
  // Every preview the main window got since the last call, freed.
  std::pair<std::vector<Preview>, std::vector<std::vector<int>>> TakeAllPreviews();

  size_t boxesSeen_ = 0;
};

}  // namespace settings_test
