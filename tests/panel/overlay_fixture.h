// What the tests of the windows over the picture share: the JP region's
// bundle as the build makes it (templates, menus, strings, pictures) with the
// common library's pictures, a player frame with a border band and a movie
// window showing a picture, the recording main window, the panel's fakes
// with a window factory that makes the real overlays, and scripted message
// boxes and menus.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messages/presenter.h"
#include "mfc/afxwin.h"
#include "panel/ch_disp_dlg.h"
#include "panel/channel_panel_dlg.h"
#include "panel/ctrl_bar_dlg.h"
#include "panel/tlx_pc_panel_if.h"
#include "resources/tlx_pc_resource.h"
#include "support/fake_panel_collaborators.h"
#include "support/gui_app.h"
#include "support/picture_compare.h"
#include "support/region_bundle.h"
#include "support/recording_main_wnd.h"

namespace overlay_test {

using tlx::test::FakePanelCollaborators;
using tlx::test::PanelCall;
using tlx::test::RecordingMainWnd;

// The UI language for a while.
class UiLanguage {
 public:
  explicit UiLanguage(LANGID id);
  ~UiLanguage();
};

using tlx::test::RegionBundle;
using tlx::test::AreaMismatches;
using tlx::test::ChainImage;
using tlx::test::PictureMismatches;
using tlx::test::PixelsNear;

// The player's frame: a frameless top-level window with a border band, its
// view filling the client area and showing a picture; the view is the movie
// window the overlays lie over.
class PlayerFrame {
 public:
  // The frame at (x, y), its view `width` x `height`.
  PlayerFrame(int x, int y, int width, int height);
  ~PlayerFrame();
  // The frame placed anew for a view of `width` x `height` at (x, y).
  void Move(int x, int y, int width, int height);
  CWnd& Movie() { return *view_; }
  CWnd& Frame() { return frame_; }
  // The view's area in screen coordinates.
  RECT MovieArea();

 private:
  CFrameWnd frame_;
  std::unique_ptr<CWnd> view_;
};

// Makes the real overlays (the rest stay fakes) and keeps the last of each.
class OverlayFactory : public tlx::test::FakeWindowFactory {
 public:
  CTlxPcPanelChDispIf* pCreateChDisp() override;
  CTlxPcPanelCtrlBarIf* pCreateCtrlBar() override;
  CTlxPcPanelChannelIf* pCreateChannel() override;

  CTlxPcPanelChDispDlg* display = nullptr;
  CTlxPcPanelCtrlBarDlg* bar = nullptr;
  CTlxPcPanelChannelDlg* panel = nullptr;
};

class OverlayFixture : public ::testing::Test {
 protected:
  OverlayFixture();
  ~OverlayFixture() override;

  // The panel table with the real overlays; with `realPanel` the windows
  // reach the real facade instead of the recording one.
  void UseRealPanel();

  // Lets the user-interface thread's events run for a moment.
  static void Settle() { mfc_test::PumpFor(30); }
  // The window's pixels.
  static QImage Grab(CWnd& window);
  // The screen rectangle of a window.
  static CRect ScreenRect(CWnd& window);
  // The messages of `message` the main window got since the last clear.
  std::vector<RecordingMainWnd::Message> Posted(UINT message) { return main.MessagesOf(message); }
  // The record of the one message box shown, after its answer.
  std::optional<tlx::messages::MessageBoxRequest> OnlyBox();

  std::unique_ptr<RegionBundle> bundle;
  RecordingMainWnd main;
  FakePanelCollaborators fakes;
  OverlayFactory windows;
  std::unique_ptr<PlayerFrame> frame;
  std::shared_ptr<tlx::messages::ScriptedPresenter> presenter = std::make_shared<tlx::messages::ScriptedPresenter>();

 private:
  STLXPC_PANEL_COLLABORATORS table_;
  const STLXPC_PANEL_COLLABORATORS* previousTable_ = nullptr;
  std::shared_ptr<tlx::messages::Presenter> previousPresenter_;
};

// A popup presenter that records the items shown and answers `choice`.
struct MenuRecorder {
  std::vector<tlx::mfc::MenuItemView> items;
  POINT at{};
  int shown = 0;
  UINT choice = 0;
  // Installed while it lives.
  MenuRecorder();
  ~MenuRecorder();
  // The item of `id`, null when the menu has none.
  const tlx::mfc::MenuItemView* Item(UINT id) const;
  // The texts of the items, in order.
  std::vector<std::u16string> Texts() const;
};

}  // namespace overlay_test
