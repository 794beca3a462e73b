// A stream object for the panel's tests: it records every call with its
// arguments and calling thread, answers from scripts (results, out values,
// error records, the change-state error), fires the notify, TV status and
// restart callbacks handed to bInitialize from a thread of its own (until
// bCleanup, which waits for those fired before and drops the later ones, as
// the engine's clean-up ends its threads), and can hold bRunMovie until
// released or until vAbortConnectionAsync arrives.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/tlx_pc_stm_mode_if.h"
#include "support/panel_call_log.h"

namespace tlx::test {

// What the fake records, by member (`values` in order; text in `text`):
//   bInitialize: 1 for each of notify, TV status and restart given (else 0),
//     the owner's handle, the user pointer
//   bSetBitrate: code, 1 when `out` is not null    vSetServerAddress: port
//   bRunMovie: colour system, code, automatic flag and the eight values after
//     the two outs
//   bSetMoviePosition: x, y, width, height          bSetVolume: volume
//   bSetSelectChannel: source, band, channel, flush
//   bSetPictureCtrl: the five values                bSetMovieFile: (text)
//   vSetBaseCodecType: the mask                     bSetupTVParams: kind (text)
//   every other member: nothing; the destructor records "delete".
//
// Scripts by member name: every BOOL member answers TRUE, GetChangeStateError
// 0 and hGetLastErrorCodeForDirectX S_OK unless set or queued. Out values by
// name: "autoAvailable" and "avcAvailable" (bRunMovie), "bitrateOut"
// (bSetBitrate), "videoWidth" and "videoHeight" (bGetVideoSize), "volume"
// (bGetVolume), "videoIn" (bGetVideoIn), "videoBitrate" and "audioBitrate"
// (bGetActualBitrate); each 0 unless set.
class FakePanelStream : public CTlxPcStmModeIf {
 public:
  // `classId` is the class number of the error records a real stream writes
  // (1 live, 2 file); it is not used otherwise.
  explicit FakePanelStream(int classId = kTlxPcStmClassRavix);
  ~FakePanelStream() override;

  PanelCallLog& Log() { return log_; }
  ScriptedAnswers& Answers() { return answers_; }
  // The record vGetLastErrorInfo hands out from now on.
  void SetErrInfo(const CTlxPcCmnErrInfo& info);
  void SetOut(std::string_view name, intptr_t value) { outs_.Set(name, value); }

  // --- Callbacks, from the fake's own thread in the order fired ---
  // Each returns a number for WaitDelivered; without the callback (not given
  // to bInitialize) the firing is dropped.
  uint64_t FireNotify(int event, int ok, int errorId);
  uint64_t FireTvStatus(int kind, int value);
  uint64_t FireRestart(int reason);
  bool WaitDelivered(uint64_t number, int timeoutMs = 5000) const;
  std::thread::id CallbackThreadId() const { return worker_.get_id(); }

  // --- Holding any member ---
  // While set, a call of member `name` is recorded and then waits until
  // Release (bRunMovie has its own hold below).
  void Hold(std::string_view name);
  // Waits until a call waits in the hold; false after the time-out.
  bool WaitHeld(int timeoutMs = 5000);
  void Release();

  // --- Holding bRunMovie ---
  // While on, bRunMovie waits until ReleaseRun (it then answers its script)
  // or until vAbortConnectionAsync arrives from another thread (it then
  // answers the "abortedRun" script, FALSE unless set).
  void HoldRun(bool on = true);
  bool WaitRunHeld(int timeoutMs = 5000);
  bool ReleaseRun();

  int bInitialize(TlxPcStmNotifyProc notify, TlxPcStmTvStatusProc tvStatus, TlxPcStmRestartProc restart,
                  CWnd* owner, void* user) override;
  int bCleanup() override;
  int bSetBitrate(int code, int* out) override;
  void vSetMultiSound() override;
  void vSetServerAddress(const WCHAR* address, int port) override;
  int bRunMovie(int colourSystem, int code, int autoBitrate, int& autoAvailable, int& avcAvailable, int audioBitrate,
                int audioSampleRate, int width, int height, int frameRate, int useAvc) override;
  int bStopMovie() override;
  int bSetMoviePosition(int x, int y, int width, int height) override;
  int bGetVideoSize(long& width, long& height) override;
  int bSetVolume(long volume) override;
  int bGetVolume(long& volume) override;
  int bSetSelectChannel(int source, int band, int channel, int flush) override;
  int bGetVideoIn(int& input) override;
  int bSetPictureCtrl(int brightness, int contrast, int saturation, int hue, int sharpness) override;
  int bGetActualBitrate(DWORD& video, DWORD& audio) override;
  int bSetMovieFile(CString path) override;
  int bIsRanMovie() override;
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override;
  HRESULT hGetLastErrorCodeForDirectX() override;
  void vAbortConnectionAsync() override;
  void vAbortConnection() override;
  int GetChangeStateError() override;
  int bSendFlashBuffers() override;
  void vSetBaseCodecType(eCodec mask) override;
  int bSetupTVParams(int kind, const WCHAR* text) override;

 private:
  // Records the call and answers its BOOL script (TRUE unless set).
  int Answer(const char* name, std::vector<intptr_t> values = {}, std::u16string text = {});
  // The callbacks and user pointer bInitialize stored.
  struct Callbacks {
    TlxPcStmNotifyProc notify;
    TlxPcStmTvStatusProc tvStatus;
    TlxPcStmRestartProc restart;
    void* user;
  };
  // Queues a call for the worker, which hands it the callbacks stored when
  // it runs.
  uint64_t Queue(std::function<void(const Callbacks&)> call);
  void RunCallbacks();

  PanelCallLog log_;
  ScriptedAnswers answers_;
  ScriptedAnswers outs_;

  mutable std::mutex mutex_;  // everything below
  mutable std::condition_variable changed_;
  CTlxPcCmnErrInfo errInfo_;
  Callbacks callbacks_{};
  std::string hold_;
  bool held_ = false;
  bool holdRun_ = false;
  bool runHeld_ = false;
  bool runReleased_ = false;
  bool runAborted_ = false;
  std::deque<std::function<void(const Callbacks&)>> pending_;
  uint64_t fired_ = 0;
  uint64_t delivered_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace tlx::test
