// Recording fakes of the panel's windows and their factory, the recording
// watcher that stands in for the cursor hider, and the busy-dialog runner.
//
// The overlay fakes record every call with its thread and keep what a caller
// reads back. Each has a plain hidden window of its own (made by
// bCreateWindow on the user-interface thread, owned by the movie window, and
// shown, hidden and placed as asked), so the mouse watchers can find it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panel/mouse_watch.h"
#include "panel/panel_windows.h"
#include "support/panel_call_log.h"

namespace tlx::test {

// Where a fake made by the factory records its end ("delete <kind>") and, for
// an overlay, the end of its window ("vDestroyWindow <kind>"): the factory's
// lifetimes log, which outlives it.
struct FakeLifetime {
  PanelCallLog* log = nullptr;
  std::string kind;
  void Record(const char* what) const {
    if (log != nullptr) log->Record(std::string(what) + " " + kind);
  }
  ~FakeLifetime() { Record("delete"); }
};

// What the overlay fakes share: the log, the scripts and the window.
template <typename Interface>
class FakeOverlay : public Interface {
 public:
  ~FakeOverlay() override;
  PanelCallLog& Log() { return log_; }
  ScriptedAnswers& Answers() { return answers_; }

  // TRUE unless "bCreateWindow" is scripted FALSE.
  BOOL bCreateWindow(CWnd* movie) override;
  void vDestroyWindow() override;
  CWnd* pGetWnd() override { return window_.get(); }
  void vShow(BOOL show) override;
  // Whether the last call shown or hid the window, as the object keeps it.
  BOOL bIsShown() const { return shown_; }

  FakeLifetime lifetime;

 protected:
  // Records the call and answers its BOOL script (TRUE unless set).
  BOOL Answer(const char* name, std::vector<intptr_t> values = {}, std::u16string text = {});
  // Moves the window over `rect` (screen coordinates) without activating it.
  void vPlaceWindow(const RECT& rect);
  void vShowWindow(BOOL show);

  PanelCallLog log_;
  ScriptedAnswers answers_;
  std::unique_ptr<CWnd> window_;
  std::atomic<BOOL> shown_{FALSE};
};

class FakeChDisp : public FakeOverlay<CTlxPcPanelChDispIf> {
 public:
  // Places the window at (left, top - 34) over the area's width, 34 high.
  void vPlace(const RECT& area) override;
  void vSetChannel(int kind, int number, const WCHAR* name) override;
  void vSetReception(BOOL on) override;
  void vSetTunerStatus(int value) override;
  BOOL bIsVisible() override;
  void vRedrawNow() override;
};

class FakeCtrlBar : public FakeOverlay<CTlxPcPanelCtrlBarIf> {
 public:
  // Places the window over the bottom 40 pixels of the area.
  void vPlace(const RECT& area) override;
  void vSetConnected(BOOL connected) override;
  void vSetVolume(int volume, BOOL muted) override;
  void vShowConnectDlgButton(BOOL show) override;
  void vEnableConnect(BOOL enable) override;
  void vEnableRemocon(BOOL enable) override;
  void vEnableSetting(BOOL enable) override;
  void vEnableBitrate(BOOL enable) override;
  void vEnableMultiSound(BOOL enable) override;
  void vEnableVolume(BOOL enable) override;
  void vEnableConnectDlgButton(BOOL enable) override;
  void vLayOutShown() override;
  BOOL bShowContextMenu(const POINT& point) override;
  // Records the request and, with a handler set, runs it with the kind on
  // the user-interface thread later, as the bar handles its restart there.
  BOOL bRequestRestart(int kind) override;
  void SetRestartHandler(std::function<void(int kind)> handler);
  // The window's rectangle.
  void vGetWindowRect(RECT& rect) override;
  void vRedrawNow() override;

 private:
  std::mutex mutex_;
  std::function<void(int kind)> restart_;
};

class FakeChannel : public FakeOverlay<CTlxPcPanelChannelIf> {
 public:
  // The entries added since the last vClear.
  struct Entry {
    int index;
    int number;
    int secondNumber;
    std::u16string name;
    BOOL selected;
  };
  std::vector<Entry> Entries() const;

  void vClear() override;
  // Adds the entry and answers TRUE unless "nAddChannel" is scripted (with
  // a refusal's line, which adds nothing).
  int nAddChannel(int index, int number, int secondNumber, const WCHAR* name, BOOL selected) override;
  BOOL bSetInput(int index, const WCHAR* name, BOOL selected) override;
  BOOL bFinish() override;
  // Places the window over the area's right 173 pixels and shows or hides it.
  void vLayOut(const RECT& area, BOOL show) override;
  BOOL bSelect(int index) override;

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The busy dialog's stand-in. By default a run answers its mode's script (0
// unless set). Once told to drive the controller, a run makes the requests of
// its mode in order (0 start-up; 1 clean-up; 2 connect; 3 disconnect; 4
// disconnect, then connect; 5 disconnect, then clean-up; 6 asks whether the
// check before a connection is done every 3000 ms of the panel's clock, the
// 11th time when 30000 ms have been waited, as the dialog polls), waits for
// each completion while the user-interface thread's events go on, and
// answers the last completion's error id (or, when a request could not be
// posted, the controller's); a scripted mode still answers its script.
// Progress texts are kept, and each run's result is recorded ("result",
// with the mode and the result) after its "nRun". While a run waits, the
// actions given with When run in turn on the user-interface thread, each
// once its condition holds.
class FakeBusyRunner : public CTlxPcPanelBusyIf {
 public:
  explicit FakeBusyRunner(CTlxPcPanelBusyRequests& controller) : controller_(controller) {}
  PanelCallLog& Log() { return log_; }
  void SetResult(int mode, int result);
  // Results of the next runs of `mode`, in turn, before its standing one.
  void QueueResults(int mode, const std::vector<int>& results);
  void DriveController(bool on = true) { drive_ = on; }
  std::vector<std::u16string> ProgressTexts() const;
  // Queues `action` for when `condition` holds during a wait, after the
  // actions queued before it. User-interface thread.
  void When(std::function<bool()> condition, std::function<void()> action);
  // Whether every action queued has run.
  bool AllActionsRan() const { return actions_.empty(); }
  // The dialog's cancel button while it connects: asks the controller to
  // disconnect (which aborts the connection first), then to abort; the
  // request waiting ends with 0 at its next completion, whichever it is.
  // User-interface thread, from an action.
  void Cancel();

  int nRun(int mode, int transparency) override;

  FakeLifetime lifetime;

 private:
  // A run that drives the controller.
  int nDrive(int mode);
  // One request: FALSE and the controller's error id in *result when it
  // could not be posted; otherwise waits for its completion, whose error id
  // goes to *result. At most 30 s of real time.
  bool Request(const char* name, int* result);
  static void OnDone(BOOL ok, int errorId, void* user);
  static void OnProgress(const WCHAR* text, void* user);

  CTlxPcPanelBusyRequests& controller_;
  PanelCallLog log_;
  ScriptedAnswers results_;
  bool drive_ = false;
  mutable std::mutex mutex_;
  std::condition_variable done_;
  bool completed_ = false;
  int completedId_ = 0;
  bool cancelled_ = false;
  std::deque<std::pair<std::function<bool()>, std::function<void()>>> actions_;
  std::vector<std::u16string> progress_;
};

// The quality dialog. The panel makes one for each run and deletes it after,
// so it records in, and answers from, what the factory gives it.
class FakeBitrate : public CTlxPcPanelBitrateIf {
 public:
  FakeBitrate(PanelCallLog& log, ScriptedAnswers& answers) : log_(log), answers_(answers) {}
  void vSetValues(int code, BOOL autoBitrate, BOOL autoSelectable, int sampleRate, int audioBitrate, int width,
                  int height, int frameRate, BOOL useAvc, BOOL avcAvailable) override;
  void vSetBaseStation(const WCHAR* address, int port) override;
  // IDOK unless scripted.
  INT_PTR nRun() override;

  FakeLifetime lifetime;

 private:
  PanelCallLog& log_;
  ScriptedAnswers& answers_;
};

// A watcher that records what it hears: activation, deactivation, inside
// and outside with their points.
class RecordingWatch : public CTlxPcPanelMouseWatch {
 public:
  PanelCallLog& Log() { return log_; }
  void vActivate() override;
  void vDeactivate() override;
  void OnMouseInside(int x, int y) override;
  void OnMouseOutside(int x, int y) override;

  FakeLifetime lifetime;

 private:
  PanelCallLog log_;
};

// Makes the fakes above. The panel deletes what it gets; the factory keeps
// the last object of each kind it made for the test to look at, valid until
// the panel deletes it, and records their ends in Lifetimes() ("delete
// ChDisp", "vDestroyWindow ChDisp", ..., for ChDisp, CtrlBar, Channel, Busy,
// Bitrate and CursorHider). A creator named in Fail ("pCreateChDisp", ...)
// answers null; one named in FailWindow makes an overlay whose window
// cannot be created.
class FakeWindowFactory : public CTlxPcPanelWindowFactory {
 public:
  PanelCallLog& Log() { return log_; }
  PanelCallLog& Lifetimes() { return lifetimes_; }
  ScriptedAnswers& Answers() { return answers_; }
  void Fail(std::string_view creator) { answers_.Set(creator, FALSE); }
  void FailWindow(std::string_view creator) { answers_.Set(std::string(creator) + ".window", FALSE); }

  FakeChDisp* chDisp = nullptr;
  FakeCtrlBar* ctrlBar = nullptr;
  FakeChannel* channel = nullptr;
  FakeBusyRunner* busy = nullptr;
  // When set, the busy dialog is what this makes of the controller (the
  // real one, for the tests that run it) and `busy` stays null.
  std::function<CTlxPcPanelBusyIf*(CTlxPcPanelBusyRequests& controller)> busyMaker;
  // What the quality dialogs heard, and their scripts.
  PanelCallLog& BitrateLog() { return bitrateLog_; }
  ScriptedAnswers& BitrateAnswers() { return bitrateAnswers_; }
  RecordingWatch* cursorHider = nullptr;

  CTlxPcPanelChDispIf* pCreateChDisp() override;
  CTlxPcPanelCtrlBarIf* pCreateCtrlBar() override;
  CTlxPcPanelChannelIf* pCreateChannel() override;
  CTlxPcPanelBusyIf* pCreateBusy(CTlxPcPanelBusyRequests& controller) override;
  CTlxPcPanelBitrateIf* pCreateBitrate() override;
  CTlxPcPanelMouseWatch* pCreateCursorHider() override;
  // Answers the "nSpeedTest" script (200 unless set) with the "rateKbps"
  // script (0 unless set); -1 gives rate 0.
  int nSpeedTest(const WCHAR* address, int port, int& rateKbps) override;

 private:
  // Records the creator; false when it is to fail.
  bool Make(const char* creator);
  // Ties the fake's end to the lifetimes log.
  template <typename Fake>
  Fake* Track(Fake* fake, const char* kind);
  template <typename Overlay>
  Overlay* MakeOverlay(const char* creator, const char* kind);

  PanelCallLog log_;
  PanelCallLog lifetimes_;
  PanelCallLog bitrateLog_;
  ScriptedAnswers answers_;
  ScriptedAnswers bitrateAnswers_;
};

}  // namespace tlx::test
