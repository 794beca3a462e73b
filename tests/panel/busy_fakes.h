// What the busy dialog's tests share: a controller that records the busy
// dialog's requests in a log and hands their callbacks back to the test, and
// a view of the step machine that records into the same log.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "panel/busy_steps.h"
#include "panel/panel_windows.h"
#include "win32/text.h"

namespace panel_test {

// One log of what the steps did, in order, from any thread.
class BusyLog {
 public:
  void Add(const std::string& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
  }
  std::vector<std::string> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// The controller as the busy dialog sees it. Each request is logged
// ("StartUp", "Cleanup", "Connect", "Disconnect", "Abort", "PreProcess") and
// keeps its callbacks; a request named in Fail answers FALSE with the error
// record given. The check before a connection answers from a queue (FALSE
// when it is empty).
class FakeBusyRequests : public CTlxPcPanelBusyRequests {
 public:
  explicit FakeBusyRequests(BusyLog& log) : log_(log) {}

  void Fail(const std::string& request, int errorId) {
    std::lock_guard lock(mutex_);
    failing_ = request;
    error_.vSetErrInfo(1, 6, 1606, errorId, 0);
  }
  void QueuePreProcess(BOOL done) {
    std::lock_guard lock(mutex_);
    preProcess_.push_back(done);
  }

  // The completions and the progress text, as the controller calls them.
  void StartUpDone(int errorId) { Call(startUp_, errorId); }
  void CleanupDone(int errorId) { Call(cleanup_, errorId); }
  void ConnectDone(int errorId) { Call(connect_, errorId); }
  void DisconnectDone(int errorId) { Call(disconnect_, errorId); }
  void Progress(const std::u16string& text) {
    ProgressProc progress;
    void* user;
    {
      std::lock_guard lock(mutex_);
      progress = progress_;
      user = user_;
    }
    if (progress != nullptr) progress(text.c_str(), user);
  }

  BOOL bRequestStartUp(DoneProc done, void* user) override { return Request("StartUp", &startUp_, done, user); }
  BOOL bRequestCleanup(DoneProc done, void* user) override { return Request("Cleanup", &cleanup_, done, user); }
  BOOL bRequestConnect(DoneProc done, ProgressProc progress, void* user) override {
    SetProgress(progress);
    return Request("Connect", &connect_, done, user);
  }
  BOOL bRequestDisconnect(DoneProc done, ProgressProc progress, void* user) override {
    SetProgress(progress);
    return Request("Disconnect", &disconnect_, done, user);
  }
  void vAbortConnection() override { log_.Add("Abort"); }
  BOOL bIsPreProcessDone() override {
    log_.Add("PreProcess");
    std::lock_guard lock(mutex_);
    if (preProcess_.empty()) return FALSE;
    const BOOL done = preProcess_.front();
    preProcess_.pop_front();
    return done;
  }
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override {
    std::lock_guard lock(mutex_);
    info = error_;
  }

 private:
  BOOL Request(const char* name, DoneProc* slot, DoneProc done, void* user) {
    log_.Add(name);
    std::lock_guard lock(mutex_);
    if (failing_ == name) return FALSE;
    *slot = done;
    user_ = user;
    return TRUE;
  }
  void SetProgress(ProgressProc progress) {
    std::lock_guard lock(mutex_);
    progress_ = progress;
  }
  void Call(DoneProc& slot, int errorId) {
    DoneProc done;
    void* user;
    {
      std::lock_guard lock(mutex_);
      done = slot;
      user = user_;
    }
    if (done != nullptr) done(errorId == 0, errorId, user);
  }

  BusyLog& log_;
  std::mutex mutex_;
  std::string failing_;
  CTlxPcCmnErrInfo error_;
  std::deque<BOOL> preProcess_;
  DoneProc startUp_ = nullptr;
  DoneProc cleanup_ = nullptr;
  DoneProc connect_ = nullptr;
  DoneProc disconnect_ = nullptr;
  ProgressProc progress_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace panel_test
