/*
 * Stands in for the engine's stream interface in tests: every member records its call, and members
 * with results answer from scripts, with out values from a second script. Callbacks stored by
 * bInitialize are fired through Queue onto a worker thread started in the constructor, which runs
 * them in order and counts deliveries for WaitDelivered. One mutex and one condition variable
 * guard the state shared by the worker, the general hold in Answer, the separate bRunMovie hold
 * and bCleanup's drain.
 */
#include "support/fake_panel_stream.h"

#include <chrono>

namespace tlx::test {

namespace {

// Null text is recorded as an empty string, so a missing name and an empty one look the same in
// the log.
std::u16string Text(const WCHAR* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

}  // namespace

FakePanelStream::FakePanelStream(int classId) : CTlxPcStmModeIf(classId) {
  worker_ = std::thread([this] { RunCallbacks(); });
}

FakePanelStream::~FakePanelStream() {
  log_.Record("delete");
  {
    std::lock_guard lock(mutex_);
    // Calls still in pending_ are discarded, because RunCallbacks returns as soon as it sees
    // stopping_.
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void FakePanelStream::SetErrInfo(const CTlxPcCmnErrInfo& info) {
  std::lock_guard lock(mutex_);
  errInfo_ = info;
}

// Records first. If this member's name is the one set by Hold, it sets held_ for WaitHeld and
// blocks until Release clears hold_ or Hold names another member, and only then reads the script.
// Members that only call log_.Record can never be held.
int FakePanelStream::Answer(const char* name, std::vector<intptr_t> values, std::u16string text) {
  log_.Record(name, std::move(values), std::move(text));
  {
    std::unique_lock lock(mutex_);
    if (hold_ == name) {
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return hold_ != name; });
      held_ = false;
    }
  }
  return static_cast<int>(answers_.Next(name, TRUE));
}

void FakePanelStream::Hold(std::string_view name) {
  std::lock_guard lock(mutex_);
  hold_ = name;
}

// held_ is cleared when the held call leaves, so a second WaitHeld only sees a later hold.
bool FakePanelStream::WaitHeld(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return held_; });
}

void FakePanelStream::Release() {
  {
    std::lock_guard lock(mutex_);
    // Clearing hold_ both ends the current wait and keeps later calls from holding.
    hold_.clear();
  }
  changed_.notify_all();
}

// A firing before bInitialize or after bCleanup still gets a number and counts as delivered, but
// it calls nothing because the stored pointer is null when it runs.
uint64_t FakePanelStream::FireNotify(int event, int ok, int errorId) {
  return Queue([event, ok, errorId](const Callbacks& given) {
    if (given.notify != nullptr) given.notify(event, given.user, ok, errorId);
  });
}

uint64_t FakePanelStream::FireTvStatus(int kind, int value) {
  return Queue([kind, value](const Callbacks& given) {
    if (given.tvStatus != nullptr) given.tvStatus(kind, value, given.user);
  });
}

uint64_t FakePanelStream::FireRestart(int reason) {
  return Queue([reason](const Callbacks& given) {
    if (given.restart != nullptr) given.restart(reason, given.user);
  });
}

// Firings are numbered from 1 in queue order, and the worker delivers in that order. So if three
// firings return 1, 2 and 3, WaitDelivered(2) returns once the second callback has finished.
uint64_t FakePanelStream::Queue(std::function<void(const Callbacks&)> call) {
  uint64_t number;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(call));
    number = ++fired_;
  }
  changed_.notify_all();
  return number;
}

bool FakePanelStream::WaitDelivered(uint64_t number, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return delivered_ >= number; });
}

// The callbacks run outside the lock, with what bInitialize had stored when
// the call was taken from the queue.
void FakePanelStream::RunCallbacks() {
  // The lock is dropped around call(given), so a callback can call members of this fake that lock
  // the non-recursive mutex_ without deadlocking.
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    // Stopping wins over pending calls, so anything queued but not yet taken never runs.
    if (stopping_) return;
    std::function<void(const Callbacks&)> call = std::move(pending_.front());
    pending_.pop_front();
    // Taken as a copy, so a bInitialize or bCleanup during the call cannot change the pointers it
    // uses.
    const Callbacks given = callbacks_;
    lock.unlock();
    call(given);
    lock.lock();
    // Counted after the callback returns, so waiters see it only once it has fully run.
    ++delivered_;
    changed_.notify_all();
  }
}

void FakePanelStream::HoldRun(bool on) {
  std::lock_guard lock(mutex_);
  holdRun_ = on;
}

bool FakePanelStream::WaitRunHeld(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return runHeld_; });
}

// Returns false when no bRunMovie is held at this moment. An earlier release does not carry over,
// because bRunMovie resets runReleased_ when it starts to wait.
bool FakePanelStream::ReleaseRun() {
  {
    std::lock_guard lock(mutex_);
    if (!runHeld_) return false;
    runReleased_ = true;
  }
  changed_.notify_all();
  return true;
}

int FakePanelStream::bInitialize(TlxPcStmNotifyProc notify, TlxPcStmTvStatusProc tvStatus,
                                 TlxPcStmRestartProc restart, CWnd* owner, void* user) {
  {
    std::lock_guard lock(mutex_);
    // Stored before the call is answered, so a firing while bInitialize itself is held already
    // reaches these pointers.
    callbacks_ = Callbacks{notify, tvStatus, restart, user};
  }
  return Answer("bInitialize", {notify != nullptr, tvStatus != nullptr, restart != nullptr,
                                reinterpret_cast<intptr_t>(owner != nullptr ? owner->GetSafeHwnd() : nullptr),
                                reinterpret_cast<intptr_t>(user)});
}

// As the engine's clean-up ends the threads that call back: the callbacks
// fired before are delivered first, later ones are dropped.
int FakePanelStream::bCleanup() {
  {
    std::unique_lock lock(mutex_);
    // Waits with no time-out until the worker has run every callback fired so far. Clearing
    // callbacks_ afterwards makes later firings run against null pointers and do nothing.
    changed_.wait(lock, [this] { return delivered_ == fired_; });
    callbacks_ = Callbacks{};
  }
  return Answer("bCleanup");
}

int FakePanelStream::bSetBitrate(int code, int* out) {
  // The out value is written before Answer, so a held call already has it filled.
  if (out != nullptr) *out = static_cast<int>(outs_.Next("bitrateOut", 0));
  return Answer("bSetBitrate", {code, out != nullptr});
}

void FakePanelStream::vSetMultiSound() { log_.Record("vSetMultiSound"); }

void FakePanelStream::vSetServerAddress(const WCHAR* address, int port) {
  log_.Record("vSetServerAddress", {port}, Text(address));
}

int FakePanelStream::bRunMovie(int colourSystem, int code, int autoBitrate, int& autoAvailable, int& avcAvailable,
                               int audioBitrate, int audioSampleRate, int width, int height, int frameRate,
                               int useAvc) {
  log_.Record("bRunMovie",
              {colourSystem, code, autoBitrate, audioBitrate, audioSampleRate, width, height, frameRate, useAvc});
  bool aborted = false;
  {
    std::unique_lock lock(mutex_);
    // Each held call clears both flags before it waits, so a ReleaseRun or vAbortConnectionAsync
    // counts only after WaitRunHeld has reported the hold.
    if (holdRun_) {
      runHeld_ = true;
      runReleased_ = false;
      runAborted_ = false;
      changed_.notify_all();
      changed_.wait(lock, [this] { return runReleased_ || runAborted_; });
      // If a release and an abort both arrive before the wake-up, the release wins.
      aborted = runAborted_ && !runReleased_;
      runHeld_ = false;
    }
  }
  // The outs are read after the hold ends, so a SetOut made while the run is held still takes
  // effect.
  autoAvailable = static_cast<int>(outs_.Next("autoAvailable", 0));
  avcAvailable = static_cast<int>(outs_.Next("avcAvailable", 0));
  return static_cast<int>(aborted ? answers_.Next("abortedRun", FALSE) : answers_.Next("bRunMovie", TRUE));
}

int FakePanelStream::bStopMovie() { return Answer("bStopMovie"); }

int FakePanelStream::bSetMoviePosition(int x, int y, int width, int height) {
  return Answer("bSetMoviePosition", {x, y, width, height});
}

int FakePanelStream::bGetVideoSize(long& width, long& height) {
  width = static_cast<long>(outs_.Next("videoWidth", 0));
  height = static_cast<long>(outs_.Next("videoHeight", 0));
  return Answer("bGetVideoSize");
}

int FakePanelStream::bSetVolume(long volume) { return Answer("bSetVolume", {volume}); }

int FakePanelStream::bGetVolume(long& volume) {
  volume = static_cast<long>(outs_.Next("volume", 0));
  return Answer("bGetVolume");
}

int FakePanelStream::bSetSelectChannel(int source, int band, int channel, int flush) {
  return Answer("bSetSelectChannel", {source, band, channel, flush});
}

int FakePanelStream::bGetVideoIn(int& input) {
  input = static_cast<int>(outs_.Next("videoIn", 0));
  return Answer("bGetVideoIn");
}

int FakePanelStream::bSetPictureCtrl(int brightness, int contrast, int saturation, int hue, int sharpness) {
  return Answer("bSetPictureCtrl", {brightness, contrast, saturation, hue, sharpness});
}

int FakePanelStream::bGetActualBitrate(DWORD& video, DWORD& audio) {
  video = static_cast<DWORD>(outs_.Next("videoBitrate", 0));
  audio = static_cast<DWORD>(outs_.Next("audioBitrate", 0));
  return Answer("bGetActualBitrate");
}

int FakePanelStream::bSetMovieFile(CString path) {
  return Answer("bSetMovieFile", {}, std::u16string(path.GetString(), static_cast<size_t>(path.GetLength())));
}

int FakePanelStream::bIsRanMovie() { return Answer("bIsRanMovie"); }

void FakePanelStream::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) {
  log_.Record("vGetLastErrorInfo");
  std::lock_guard lock(mutex_);
  info = errInfo_;
}

HRESULT FakePanelStream::hGetLastErrorCodeForDirectX() {
  log_.Record("hGetLastErrorCodeForDirectX");
  // Read straight from the script rather than through Answer, so Hold has no effect on it.
  return static_cast<HRESULT>(answers_.Next("hGetLastErrorCodeForDirectX", S_OK));
}

void FakePanelStream::vAbortConnectionAsync() {
  log_.Record("vAbortConnectionAsync");
  {
    std::lock_guard lock(mutex_);
    // Only a bRunMovie held right now is aborted. An abort that comes before the hold starts is
    // forgotten, because bRunMovie resets runAborted_.
    if (runHeld_) runAborted_ = true;
  }
  changed_.notify_all();
}

void FakePanelStream::vAbortConnection() { log_.Record("vAbortConnection"); }

int FakePanelStream::GetChangeStateError() {
  log_.Record("GetChangeStateError");
  return static_cast<int>(answers_.Next("GetChangeStateError", 0));
}

int FakePanelStream::bSendFlashBuffers() { return Answer("bSendFlashBuffers"); }

void FakePanelStream::vSetBaseCodecType(eCodec mask) { log_.Record("vSetBaseCodecType", {mask}); }

int FakePanelStream::bSetupTVParams(int kind, const WCHAR* text) { return Answer("bSetupTVParams", {kind}, Text(text)); }

}  // namespace tlx::test
