// The busy dialog as the panel's flows drive it, in two forms the same
// tests run over: the fakes' busy runner, which makes the controller's
// requests itself, and the real busy dialog, run modally on the JP region's
// template with the test's actions done while it is up.
#pragma once

#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "panel/busy_dlg.h"
#include "support/fake_panel_clock.h"
#include "support/fake_panel_windows.h"
#include "support/gui_app.h"
#include "win32/text.h"

namespace panel_test {

class BusyDriver {
 public:
  virtual ~BusyDriver() = default;
  // "nRun" (mode, transparency) and "result" (mode, result) of every run.
  virtual tlx::test::PanelCallLog& Log() = 0;
  // `action` once `condition` holds while a run is on, after the actions
  // queued before it. User-interface thread.
  virtual void When(std::function<bool()> condition, std::function<void()> action) = 0;
  virtual bool AllActionsRan() const = 0;
  // The cancel button while connecting; from an action.
  virtual void Cancel() = 0;
  // The progress texts the runs got, in order.
  virtual std::vector<std::u16string> ProgressTexts() const = 0;
  virtual int nRun(int mode, int transparency) = 0;
};

// The fakes' busy runner, driving the controller.
class RunnerDriver : public BusyDriver {
 public:
  explicit RunnerDriver(tlx::test::FakeBusyRunner& runner) : runner_(runner) { runner_.DriveController(); }
  tlx::test::PanelCallLog& Log() override { return runner_.Log(); }
  void When(std::function<bool()> condition, std::function<void()> action) override {
    runner_.When(std::move(condition), std::move(action));
  }
  bool AllActionsRan() const override { return runner_.AllActionsRan(); }
  void Cancel() override { runner_.Cancel(); }
  std::vector<std::u16string> ProgressTexts() const override { return runner_.ProgressTexts(); }
  int nRun(int mode, int transparency) override { return runner_.nRun(mode, transparency); }

 private:
  tlx::test::FakeBusyRunner& runner_;
};

// The real busy dialog, made by the panel's window factory in place of the
// runner (the panel owns it). It stands between the dialog and the
// controller to keep the progress texts the dialog is handed. In mode 0 the
// splash time passes on the panel's clock as soon as the splash is up.
class DialogDriver : public BusyDriver, public CTlxPcPanelBusyIf, private CTlxPcPanelBusyRequests {
 public:
  DialogDriver(CTlxPcPanelBusyRequests& controller, tlx::test::FakePanelClock& clock)
      : controller_(controller), clock_(clock) {}

  tlx::test::PanelCallLog& Log() override { return log_; }
  void When(std::function<bool()> condition, std::function<void()> action) override {
    actions_.emplace_back(std::move(condition), std::move(action));
  }
  bool AllActionsRan() const override { return actions_.empty(); }
  void Cancel() override {
    log_.Record("Cancel");
    QTest::mouseClick(dialog_.GetDlgItem(kCancel)->GetWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  }
  std::vector<std::u16string> ProgressTexts() const override {
    std::lock_guard lock(mutex_);
    return progress_;
  }

  int nRun(int mode, int transparency) override {
    log_.Record("nRun", {mode, transparency});
    bool splashPassed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (dialog_.GetSafeHwnd() == nullptr || !dialog_.IsWindowVisible()) return;
      if (mode == 0 && !splashPassed) {
        splashPassed = true;
        clock_.Advance(kBusyTimerMs);
      }
      if (!actions_.empty() && actions_.front().first()) {
        std::function<void()> action = std::move(actions_.front().second);
        actions_.pop_front();
        action();
      }
    });
    poll.start(5);
    const int result = dialog_.nRun(mode, transparency);
    log_.Record("result", {mode, result});
    return result;
  }

 private:
  static constexpr int kCancel = 21563;
  using Done = CTlxPcPanelBusyRequests::DoneProc;

  // The dialog's requests go on to the controller with this object's
  // callbacks, which hand each completion back to the dialog's.
  BOOL bRequestStartUp(DoneProc done, void* user) override {
    Keep(&startUpDone_, done, nullptr, user);
    return controller_.bRequestStartUp(&DialogDriver::OnStartUpDone, this);
  }
  BOOL bRequestCleanup(DoneProc done, void* user) override {
    Keep(&cleanupDone_, done, nullptr, user);
    return controller_.bRequestCleanup(&DialogDriver::OnCleanupDone, this);
  }
  BOOL bRequestConnect(DoneProc done, ProgressProc progress, void* user) override {
    Keep(&connectDone_, done, progress, user);
    return controller_.bRequestConnect(&DialogDriver::OnConnectDone, &DialogDriver::OnProgress, this);
  }
  BOOL bRequestDisconnect(DoneProc done, ProgressProc progress, void* user) override {
    Keep(&disconnectDone_, done, progress, user);
    return controller_.bRequestDisconnect(&DialogDriver::OnDisconnectDone, &DialogDriver::OnProgress, this);
  }
  void vAbortConnection() override { controller_.vAbortConnection(); }
  BOOL bIsPreProcessDone() override { return controller_.bIsPreProcessDone(); }
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override { controller_.vGetLastErrorInfo(info); }

  void Keep(Done* slot, Done done, ProgressProc progress, void* user) {
    std::lock_guard lock(mutex_);
    *slot = done;
    if (progress != nullptr) progressProc_ = progress;
    user_ = user;
  }
  void Forward(Done* slot, BOOL ok, int errorId) {
    Done done;
    void* user;
    {
      std::lock_guard lock(mutex_);
      done = *slot;
      user = user_;
    }
    done(ok, errorId, user);
  }
  static DialogDriver& Of(void* user) { return *static_cast<DialogDriver*>(user); }
  static void OnStartUpDone(BOOL ok, int id, void* user) { Of(user).Forward(&Of(user).startUpDone_, ok, id); }
  static void OnCleanupDone(BOOL ok, int id, void* user) { Of(user).Forward(&Of(user).cleanupDone_, ok, id); }
  static void OnConnectDone(BOOL ok, int id, void* user) { Of(user).Forward(&Of(user).connectDone_, ok, id); }
  static void OnDisconnectDone(BOOL ok, int id, void* user) {
    Of(user).Forward(&Of(user).disconnectDone_, ok, id);
  }
  static void OnProgress(const WCHAR* text, void* user) {
    DialogDriver& self = Of(user);
    ProgressProc progress;
    void* dialog;
    {
      std::lock_guard lock(self.mutex_);
      self.progress_.emplace_back(text);
      progress = self.progressProc_;
      dialog = self.user_;
    }
    progress(text, dialog);
  }

  CTlxPcPanelBusyRequests& controller_;
  tlx::test::FakePanelClock& clock_;
  CTlxPcPanelBusyDlg dialog_{*this};
  tlx::test::PanelCallLog log_;
  std::deque<std::pair<std::function<bool()>, std::function<void()>>> actions_;
  mutable std::mutex mutex_;
  Done startUpDone_ = nullptr;
  Done cleanupDone_ = nullptr;
  Done connectDone_ = nullptr;
  Done disconnectDone_ = nullptr;
  ProgressProc progressProc_ = nullptr;
  void* user_ = nullptr;
  std::vector<std::u16string> progress_;
};

}  // namespace panel_test
