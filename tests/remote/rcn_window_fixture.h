// The remote control's windows as the player shows them: the JP region's
// built bundle (or the fixture preset bundle) as the resource handle, an
// empty remote-code store, the remote-control interface with its own
// windows, scripted message boxes and a recording main frame the
// interface's notices go to; RcnWindowTest adds the link library's
// stand-in.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/presenter.h"
#include "rcd_test_support.h"
#include "rcn_region_bundle.h"
#include "remote/data/rcd_codec.h"
#include "remote/data/rcn_read_data.h"
#include "remote/rcn_dlg.h"
#include "remote/rcn_tv_dlg.h"
#include "remote/tlx_pc_remocon_if.h"
#include "resources/module_builder.h"
#include "support/fake_tlx_bcf.h"
#include "support/gui_app.h"
#include "support/recording_main_wnd.h"

namespace rcn_test {

// A window rectangle as Qt draws it.
inline QRect RectOf(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The main frame: it records its messages and, when a remote window tells it
// that it closed, runs `onShowRemocon` while the window's sender waits.
class RcnMainWnd : public tlx::test::RecordingMainWnd {
 public:
  std::function<void()> onShowRemocon;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TLXAPP_SHOWREMOCON && onShowRemocon) onShowRemocon();
    return RecordingMainWnd::WindowProc(message, wParam, lParam);
  }
};

class RcnWindowBase : public RcdStoreTest {
 protected:
  // The bundle: the region's own (null) or the fixture preset bundle.
  explicit RcnWindowBase(const char* bundleFolder = nullptr) : bundleFolder_(bundleFolder) {}

  void SetUp() override {
    RcdStoreTest::SetUp();
    mfc_test::EnsureApp();
    // Templates and pictures come from the resource chain.
    tlx::resources::InstallWindowResources();
    rcdStore().folder = tlxUtf16Of(store_.path().string() + "/");
    main_ = std::make_unique<RcnMainWnd>();
    region_.emplace(bundleFolder_);
    ASSERT_NE(region_->module(), nullptr);
    presenter_ = std::make_shared<tlx::messages::ScriptedPresenter>();
    previousPresenter_ = tlx::messages::SetPresenter(presenter_);
    remocon_ = CTlxPcRemoconIf::pCreate();
    ASSERT_NE(remocon_, nullptr);
    remocon_->vSetMainWindow(main_->GetSafeHwnd());
  }

  void TearDown() override {
    CTlxPcRemoconIf::bDelete();
    tlx::messages::SetPresenter(previousPresenter_);
    region_.reset();
    main_.reset();
    mfc_test::PumpFor(10);
    RcdStoreTest::TearDown();
  }

  CTlxPcRcnReadData& db() { return *remocon_->vGetReadDataPoint(); }

  // The all-index of the first model of `maker` whose kind is `kind`; -1
  // when none.
  int modelOf(int maker, int kind) {
    for (const auto& model : db().models()) {
      if (model->makerId == maker && model->kind == kind) return model->allIndex;
    }
    return -1;
  }

  // Shows the remote `preset` (and `custom`) of input 1 at (40, 40); the
  // window, or null when none opened.
  CTlxPcRcnDlg* show(int preset, int custom = -1) {
    remocon_->vSetSelectRcnInfo(preset, custom, -1, -1);
    if (!remocon_->bShowRcnWindow(1, POINT{40, 40})) {
      ADD_FAILURE() << "not shown, error " << remocon_->nGetLastErrorCode();
      return nullptr;
    }
    auto* window = const_cast<CTlxPcRcnDlg*>(dynamic_cast<const CTlxPcRcnDlg*>(remocon_->pGetRcnDlgHWnd()));
    if (window != nullptr) activate(*window);
    return window;
  }

  // The TV channel window shown at (40, 40) for channel entry (not a remote
  // of the database), on channel 4 of the cable range, every channel
  // enabled.
  CTlxPcTvDlg* showTv() {
    std::vector<int> cable(125, 1);
    std::vector<int> broadcast(68, 1);
    remocon_->vSetSelectTVRcnInfo(2, 1, 4, -1, cable.data(), broadcast.data());
    remocon_->bShowTvRcnWindow(POINT{40, 40});
    auto* window = const_cast<CTlxPcTvDlg*>(dynamic_cast<const CTlxPcTvDlg*>(remocon_->pGetRcnDlgHWnd()));
    if (window != nullptr) activate(*window);
    return window;
  }

  // The widget of the visible key that reports `identifier`; null when none.
  static QWidget* keyOf(RcnRemoteDialog& window, int identifier) {
    for (const RcnControlPlace& place : window.layout().controls) {
      if (place.visible && place.identifier == identifier) return window.GetDlgItem(place.control)->GetWidget();
    }
    return nullptr;
  }

  // A key typed on the window: it goes to the window's focus, as the user's
  // keys do.
  static void type(CWnd& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = window.GetWidget();
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && target->isAncestorOf(focus)) target = focus;
    QTest::keyClick(target, key, modifiers);
  }

  // Makes the window the active one, as a user's click would.
  static void activate(CWnd& window) {
    window.SetActiveWindow();
    mfc_test::PumpUntil([&] { return window.GetWidget()->isActiveWindow(); }, 2000);
  }

  // The window's client area as it is painted now.
  static QImage grab(CWnd& window) {
    mfc_test::PumpFor(20);
    return window.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // The remote-control interface's notices to the main window since the last
  // call, as "(1,1)" and "(0,0)".
  std::vector<std::string> notices() {
    std::vector<std::string> found;
    for (const auto& message : main_->MessagesOf(WM_TLXAPP_REMOTEBUTTON)) {
      found.push_back("(" + std::to_string(message.wParam) + "," + std::to_string(message.lParam) + ")");
    }
    main_->Clear();
    return found;
  }

  ScratchFolder store_;
  const char* bundleFolder_;
  std::unique_ptr<RcnMainWnd> main_;
  std::optional<RegionBundle> region_;
  std::shared_ptr<tlx::messages::ScriptedPresenter> presenter_;
  std::shared_ptr<tlx::messages::Presenter> previousPresenter_;
  CTlxPcRemoconIf* remocon_ = nullptr;
};

class RcnWindowTest : public RcnWindowBase {
 protected:
  using RcnWindowBase::RcnWindowBase;

  void SetUp() override {
    // The key of sealed codes, as the link library gives it: the remotes of
    // remote-code files read with their codes open.
    link_.SetParameter(kSealedCodeKeyParameter, kRcdRemoteCodeKey);
    RcnWindowBase::SetUp();
  }

  static constexpr int kSealedCodeKeyParameter = 0x1001;

  // What went to the base station since the last call: "1 <code>" for a
  // press, "2" for a release.
  std::vector<std::string> sent() {
    std::vector<std::string> lines;
    const std::vector<tlx::test::FakeTlxBcfCall> calls = link_.CallsOf("tlxUiRcomMgr_SendCommand");
    for (size_t n = seen_; n < calls.size(); ++n) {
      std::string line = std::to_string(calls[n].ints.at(0));
      if (!calls[n].bytes.empty()) line += " " + toHex(calls[n].bytes.data(), calls[n].bytes.size());
      lines.push_back(line);
    }
    seen_ = calls.size();
    return lines;
  }

  tlx::test::FakeTlxBcf link_;
  size_t seen_ = 0;
};

}  // namespace rcn_test
