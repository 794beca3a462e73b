/*
 * Implements recording fakes for the panel. Overlay fakes log their calls, answer from scripts and
 * move a real hidden popup window. A busy-dialog runner can drive the controller's requests while
 * pumping user-interface events. There is also a quality-dialog fake and a recording mouse
 * watcher. The factory creates them all and ties each object's FakeLifetime to its lifetimes log,
 * so ends are recorded after the panel deletes them. Its scripts decide whether a creator, or an
 * overlay's window, fails.
 */
#include "support/fake_panel_windows.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QEventLoop>
#include <chrono>

#include "panel/collaborators.h"

namespace tlx::test {

namespace {

std::u16string Text(const WCHAR* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

constexpr int kChDispHeight = 34;
constexpr int kCtrlBarHeight = 40;
constexpr int kChannelWidth = 173;

}  // namespace

// --- Overlays ---

template <typename Interface>
FakeOverlay<Interface>::~FakeOverlay() {
  // This goes to the overlay's own log. The lifetime member's destructor runs afterwards and adds
  // "delete <kind>" to the factory's log.
  log_.Record("delete");
}

template <typename Interface>
BOOL FakeOverlay<Interface>::bCreateWindow(CWnd* movie) {
  // A FALSE script returns before any window is made, so window_ stays null and later placing and
  // showing only change shown_.
  if (!Answer("bCreateWindow", {reinterpret_cast<intptr_t>(movie != nullptr ? movie->GetSafeHwnd() : nullptr)})) {
    return FALSE;
  }
  window_ = std::make_unique<CWnd>();
  // Created as a popup without WS_VISIBLE, so it starts hidden, owned by the movie window when one
  // is given.
  return window_->CreateEx(0, nullptr, u"overlay", WS_POPUP, 0, 0, 100, 30,
                           movie != nullptr ? movie->GetSafeHwnd() : nullptr, 0);
}

template <typename Interface>
void FakeOverlay<Interface>::vDestroyWindow() {
  log_.Record("vDestroyWindow");
  lifetime.Record("vDestroyWindow");
  // Only the native window is destroyed; the CWnd object stays in window_ until the fake is
  // deleted.
  if (window_ != nullptr) window_->DestroyWindow();
}

template <typename Interface>
void FakeOverlay<Interface>::vShow(BOOL show) {
  log_.Record("vShow", {show});
  vShowWindow(show);
}

template <typename Interface>
void FakeOverlay<Interface>::vShowWindow(BOOL show) {
  shown_ = show;
  // SW_SHOWNA shows the window without activating it.
  if (window_ != nullptr) window_->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

template <typename Interface>
BOOL FakeOverlay<Interface>::Answer(const char* name, std::vector<intptr_t> values, std::u16string text) {
  log_.Record(name, std::move(values), std::move(text));
  return static_cast<BOOL>(answers_.Next(name, TRUE));
}

template <typename Interface>
void FakeOverlay<Interface>::vPlaceWindow(const RECT& rect) {
  if (window_ != nullptr) {
    window_->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The member definitions live in this file, so the three overlay fakes link against these explicit
// instantiations.
template class FakeOverlay<CTlxPcPanelChDispIf>;
template class FakeOverlay<CTlxPcPanelCtrlBarIf>;
template class FakeOverlay<CTlxPcPanelChannelIf>;

void FakeChDisp::vPlace(const RECT& area) {
  log_.Record("vPlace", {area.left, area.top, area.right, area.bottom});
  // The window sits just above the area. For an area with top 100, it spans from 66 to 100 over
  // the area's full width.
  vPlaceWindow(RECT{area.left, area.top - kChDispHeight, area.right, area.top});
}

void FakeChDisp::vSetChannel(int kind, int number, const WCHAR* name) {
  log_.Record("vSetChannel", {kind, number, name != nullptr}, Text(name));
}

void FakeChDisp::vSetReception(BOOL on) { log_.Record("vSetReception", {on}); }
void FakeChDisp::vSetTunerStatus(int value) { log_.Record("vSetTunerStatus", {value}); }

BOOL FakeChDisp::bIsVisible() {
  log_.Record("bIsVisible");
  // Answers the flag kept by vShow, not the native window's visibility.
  return bIsShown();
}

void FakeChDisp::vRedrawNow() { log_.Record("vRedrawNow"); }

void FakeCtrlBar::vPlace(const RECT& area) {
  log_.Record("vPlace", {area.left, area.top, area.right, area.bottom});
  // For an area with bottom 600, the bar spans from 560 to 600.
  vPlaceWindow(RECT{area.left, area.bottom - kCtrlBarHeight, area.right, area.bottom});
}

void FakeCtrlBar::vSetConnected(BOOL connected) { log_.Record("vSetConnected", {connected}); }
void FakeCtrlBar::vSetVolume(int volume, BOOL muted) { log_.Record("vSetVolume", {volume, muted}); }
void FakeCtrlBar::vShowConnectDlgButton(BOOL show) { log_.Record("vShowConnectDlgButton", {show}); }
void FakeCtrlBar::vEnableConnect(BOOL enable) { log_.Record("vEnableConnect", {enable}); }
void FakeCtrlBar::vEnableRemocon(BOOL enable) { log_.Record("vEnableRemocon", {enable}); }
void FakeCtrlBar::vEnableSetting(BOOL enable) { log_.Record("vEnableSetting", {enable}); }
void FakeCtrlBar::vEnableBitrate(BOOL enable) { log_.Record("vEnableBitrate", {enable}); }
void FakeCtrlBar::vEnableMultiSound(BOOL enable) { log_.Record("vEnableMultiSound", {enable}); }
void FakeCtrlBar::vEnableVolume(BOOL enable) { log_.Record("vEnableVolume", {enable}); }
void FakeCtrlBar::vEnableConnectDlgButton(BOOL enable) { log_.Record("vEnableConnectDlgButton", {enable}); }
void FakeCtrlBar::vLayOutShown() { log_.Record("vLayOutShown"); }

BOOL FakeCtrlBar::bShowContextMenu(const POINT& point) { return Answer("bShowContextMenu", {point.x, point.y}); }
BOOL FakeCtrlBar::bRequestRestart(int kind) {
  std::function<void(int)> handler;
  {
    std::lock_guard lock(mutex_);
    // The handler is copied under the lock and run without it.
    handler = restart_;
  }
  // Posted to the application's event queue, so the handler runs later on the user-interface
  // thread, after this call has recorded and returned its answer.
  if (handler) QMetaObject::invokeMethod(qApp, [handler, kind] { handler(kind); }, Qt::QueuedConnection);
  return Answer("bRequestRestart", {kind});
}

void FakeCtrlBar::SetRestartHandler(std::function<void(int kind)> handler) {
  std::lock_guard lock(mutex_);
  restart_ = std::move(handler);
}

void FakeCtrlBar::vGetWindowRect(RECT& rect) {
  log_.Record("vGetWindowRect");
  rect = RECT{0, 0, 0, 0};
  if (window_ != nullptr) window_->GetWindowRect(&rect);
}

void FakeCtrlBar::vRedrawNow() { log_.Record("vRedrawNow"); }

std::vector<FakeChannel::Entry> FakeChannel::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void FakeChannel::vClear() {
  log_.Record("vClear");
  std::lock_guard lock(mutex_);
  entries_.clear();
}

int FakeChannel::nAddChannel(int index, int number, int secondNumber, const WCHAR* name, BOOL selected) {
  log_.Record("nAddChannel", {index, number, secondNumber, selected}, Text(name));
  const int result = static_cast<int>(answers_.Next("nAddChannel", TRUE));
  // Any scripted answer other than TRUE is returned as it is and adds no entry.
  if (result != TRUE) return result;
  std::lock_guard lock(mutex_);
  entries_.push_back({index, number, secondNumber, Text(name), selected});
  return TRUE;
}

BOOL FakeChannel::bSetInput(int index, const WCHAR* name, BOOL selected) {
  return Answer("bSetInput", {index, selected}, Text(name));
}

BOOL FakeChannel::bFinish() { return Answer("bFinish"); }

void FakeChannel::vLayOut(const RECT& area, BOOL show) {
  log_.Record("vLayOut", {area.left, area.top, area.right, area.bottom, show});
  // For an area with right 800, the list spans from 627 to 800.
  vPlaceWindow(RECT{area.right - kChannelWidth, area.top, area.right, area.bottom});
  vShowWindow(show);
}

BOOL FakeChannel::bSelect(int index) { return Answer("bSelect", {index}); }

// --- Busy dialog ---

void FakeBusyRunner::SetResult(int mode, int result) { results_.Set(std::to_string(mode), result); }

void FakeBusyRunner::QueueResults(int mode, const std::vector<int>& results) {
  results_.Queue(std::to_string(mode), std::vector<intptr_t>(results.begin(), results.end()));
}

std::vector<std::u16string> FakeBusyRunner::ProgressTexts() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

int FakeBusyRunner::nRun(int mode, int transparency) {
  log_.Record("nRun", {mode, transparency});
  // -1 marks an unscripted mode, so a script of -1 counts as none. Unscripted modes answer 0, or
  // the driven result.
  const intptr_t scripted = results_.Next(std::to_string(mode), -1);
  int result = scripted == -1 ? 0 : static_cast<int>(scripted);
  if (drive_ && scripted == -1) result = nDrive(mode);
  log_.Record("result", {mode, result});
  return result;
}

int FakeBusyRunner::nDrive(int mode) {
  int result = 0;
  switch (mode) {
    case 0:
      Request("bRequestStartUp", &result);
      break;
    case 1:
      Request("bRequestCleanup", &result);
      break;
    case 2:
      Request("bRequestConnect", &result);
      break;
    case 3:
      Request("bRequestDisconnect", &result);
      break;
    case 4:
      // The connect is made only when the disconnect completed; otherwise result keeps the
      // disconnect's outcome.
      if (Request("bRequestDisconnect", &result)) Request("bRequestConnect", &result);
      break;
    case 5:
      if (Request("bRequestDisconnect", &result)) Request("bRequestCleanup", &result);
      break;
    case 6: {
      CTlxPcPanelClock& clock = *TlxPcPanelGetCollaborators().pClock;
      // The limit is checked before waited grows, so checks come at waited 0, 3000 and so on up to
      // 30000. That is at most eleven sleeps, 33000 ms on the panel's clock.
      for (int waited = 0;; waited += 3000) {
        clock.Sleep(3000);
        if (controller_.bIsPreProcessDone() || waited >= 30000) break;
      }
      break;
    }
    default:
      break;
  }
  return result;
}

void FakeBusyRunner::When(std::function<bool()> condition, std::function<void()> action) {
  actions_.emplace_back(std::move(condition), std::move(action));
}

void FakeBusyRunner::Cancel() {
  log_.Record("Cancel");
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  // cancelled_ is set before the requests, so the completion the waiting Request sees gives 0
  // whatever its error id.
  controller_.bRequestDisconnect(&FakeBusyRunner::OnDone, &FakeBusyRunner::OnProgress, this);
  controller_.vAbortConnection();
}

bool FakeBusyRunner::Request(const char* name, int* result) {
  log_.Record(name);
  {
    std::lock_guard lock(mutex_);
    // Cleared before posting, so a completion left over from an earlier request cannot end this
    // wait.
    completed_ = false;
    cancelled_ = false;
  }
  const std::string_view request(name);
  BOOL posted = FALSE;
  if (request == "bRequestStartUp") {
    posted = controller_.bRequestStartUp(&FakeBusyRunner::OnDone, this);
  } else if (request == "bRequestCleanup") {
    posted = controller_.bRequestCleanup(&FakeBusyRunner::OnDone, this);
  } else if (request == "bRequestConnect") {
    posted = controller_.bRequestConnect(&FakeBusyRunner::OnDone, &FakeBusyRunner::OnProgress, this);
  } else {
    // Any name not matched above is sent as a disconnect.
    posted = controller_.bRequestDisconnect(&FakeBusyRunner::OnDone, &FakeBusyRunner::OnProgress, this);
  }
  if (!posted) {
    CTlxPcCmnErrInfo error;
    controller_.vGetLastErrorInfo(error);
    *result = error.nGetErrId();
    return false;
  }
  // The controller may need the user-interface thread meanwhile, as a modal
  // dialog's loop would serve it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::unique_lock lock(mutex_);
  // Each pass lets the event loop run for up to 10 ms, tries only the front action, then waits 1
  // ms for the completion. A later action waits for the earlier ones even if its condition already
  // holds.
  while (!completed_ && std::chrono::steady_clock::now() < deadline) {
    lock.unlock();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!actions_.empty() && actions_.front().first()) {
      std::function<void()> action = std::move(actions_.front().second);
      actions_.pop_front();
      // Runs without the lock, so an action may call Cancel, which takes it.
      action();
    }
    lock.lock();
    done_.wait_for(lock, std::chrono::milliseconds(1), [this] { return completed_; });
  }
  // On a time-out, *result is left as it was and false is returned, so nDrive skips any following
  // request.
  if (!completed_) return false;
  *result = cancelled_ ? 0 : completedId_;
  return true;
}

void FakeBusyRunner::OnDone(BOOL ok, int errorId, void* user) {
  auto* self = static_cast<FakeBusyRunner*>(user);
  self->log_.Record("done", {ok, errorId});
  // Told under the lock: once the waiter sees the completion, nothing here
  // touches the runner any more.
  std::lock_guard lock(self->mutex_);
  self->completed_ = true;
  self->completedId_ = errorId;
  self->done_.notify_all();
}

void FakeBusyRunner::OnProgress(const WCHAR* text, void* user) {
  auto* self = static_cast<FakeBusyRunner*>(user);
  std::lock_guard lock(self->mutex_);
  self->progress_.push_back(Text(text));
}

// --- Quality dialog ---

void FakeBitrate::vSetValues(int code, BOOL autoBitrate, BOOL autoSelectable, int sampleRate, int audioBitrate,
                             int width, int height, int frameRate, BOOL useAvc, BOOL avcAvailable) {
  log_.Record("vSetValues", {code, autoBitrate, autoSelectable, sampleRate, audioBitrate, width, height, frameRate,
                             useAvc, avcAvailable});
}

void FakeBitrate::vSetBaseStation(const WCHAR* address, int port) {
  log_.Record("vSetBaseStation", {port}, Text(address));
}

INT_PTR FakeBitrate::nRun() {
  log_.Record("nRun");
  // The log and script belong to the factory, so they outlive each dialog the panel deletes.
  return answers_.Next("nRun", IDOK);
}

// --- Watcher ---

void RecordingWatch::vActivate() {
  CTlxPcPanelMouseWatch::vActivate();
  log_.Record("vActivate");
}

void RecordingWatch::vDeactivate() {
  CTlxPcPanelMouseWatch::vDeactivate();
  log_.Record("vDeactivate");
}

void RecordingWatch::OnMouseInside(int x, int y) { log_.Record("OnMouseInside", {x, y}); }
void RecordingWatch::OnMouseOutside(int x, int y) { log_.Record("OnMouseOutside", {x, y}); }

// --- Factory ---

bool FakeWindowFactory::Make(const char* creator) {
  log_.Record(creator);
  // Any answer other than FALSE lets the creator go on; Fail scripts FALSE.
  return answers_.Next(creator, TRUE) != FALSE;
}

template <typename Fake>
Fake* FakeWindowFactory::Track(Fake* fake, const char* kind) {
  // The lifetimes log outlives the fake, so the fake's destructor can still record there after the
  // panel deletes it.
  fake->lifetime.log = &lifetimes_;
  fake->lifetime.kind = kind;
  return fake;
}

template <typename Overlay>
Overlay* FakeWindowFactory::MakeOverlay(const char* creator, const char* kind) {
  if (!Make(creator)) return nullptr;
  auto* overlay = Track(new Overlay, kind);
  // A window failure becomes the overlay's own "bCreateWindow" script, so the object is still
  // returned and only its bCreateWindow fails.
  if (answers_.Next(std::string(creator) + ".window", TRUE) == FALSE) overlay->Answers().Set("bCreateWindow", FALSE);
  return overlay;
}

CTlxPcPanelChDispIf* FakeWindowFactory::pCreateChDisp() {
  return chDisp = MakeOverlay<FakeChDisp>("pCreateChDisp", "ChDisp");
}

CTlxPcPanelCtrlBarIf* FakeWindowFactory::pCreateCtrlBar() {
  return ctrlBar = MakeOverlay<FakeCtrlBar>("pCreateCtrlBar", "CtrlBar");
}

CTlxPcPanelChannelIf* FakeWindowFactory::pCreateChannel() {
  return channel = MakeOverlay<FakeChannel>("pCreateChannel", "Channel");
}

CTlxPcPanelBusyIf* FakeWindowFactory::pCreateBusy(CTlxPcPanelBusyRequests& controller) {
  if (!Make("pCreateBusy")) return nullptr;
  // A busy dialog from busyMaker is not tracked, and busy stays null.
  if (busyMaker) return busyMaker(controller);
  return busy = Track(new FakeBusyRunner(controller), "Busy");
}

CTlxPcPanelBitrateIf* FakeWindowFactory::pCreateBitrate() {
  // Not kept in a member; tests read what it heard through BitrateLog.
  return Make("pCreateBitrate") ? Track(new FakeBitrate(bitrateLog_, bitrateAnswers_), "Bitrate") : nullptr;
}

CTlxPcPanelMouseWatch* FakeWindowFactory::pCreateCursorHider() {
  return Make("pCreateCursorHider") ? (cursorHider = Track(new RecordingWatch, "CursorHider")) : nullptr;
}

int FakeWindowFactory::nSpeedTest(const WCHAR* address, int port, int& rateKbps) {
  log_.Record("nSpeedTest", {port}, Text(address));
  const int result = static_cast<int>(answers_.Next("nSpeedTest", 200));
  // Any result other than 200 gives rate 0 without reading "rateKbps".
  rateKbps = result == 200 ? static_cast<int>(answers_.Next("rateKbps", 0)) : 0;
  return result;
}

}  // namespace tlx::test
