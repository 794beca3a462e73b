// A scripted stand-in for the link library: while one exists, the table that
// TlxBcfApi() returns calls it instead of the library. It answers each
// function with a scripted result, records every call with its arguments and
// fires events into the attached callbacks, and learned codes into the
// remote commander's learning callback, from a thread of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "link/tlx_bcf_api.h"

namespace tlx::test {

// One call as the fake received it.
struct FakeTlxBcfCall {
  std::string name;       // the function's name, "tlxRavixMgr_ChangeState"
  std::vector<int> ints;  // its integer arguments in order (see each function below)
  std::string text;       // its text argument (tlxTvMgr_SetTVParams, tlxRegist_IsConnectableModel,
                          // tlxRegist_MakePassword, tlxSystem_GetLdInfo; for
                          // tlxRavixMgr_RequestAuthentication "method host uri"), the first of
                          // two (the registrations), else ""
  std::string bytes;      // the code bytes of tlxUiRcomMgr_SendCommand, the internet-link
                          // record of tlxAnetMgrAPI_SetConfig, the block of
                          // tlxUiRcomMgr_SetConfig, else ""
  std::string text2;      // the second text argument of the registrations, else ""
};

// A base station as the link library's discovery reports it: the fields a
// test names, everything else zero. Texts are cut to their fields, each
// with its end, but the nonce, which may fill its 32 bytes.
struct DiscoveredBaseFields {
  std::string address{};
  int32_t port = 0;
  std::string identifier{};
  int32_t mode = 0;
  std::string model{};
  std::string nonce{};
  std::string url{};
  int32_t testSecond = 0;
  uint32_t netif = 0;
};
TLX_DISCOVERED_BASE DiscoveredBase(const DiscoveredBaseFields& fields);

// What each function records in `ints`:
//   tlxInit: the six option words (none for a null pointer)
//   tlxHnetMgr_SetConnType: type      tlxRavixMgr_ChangeState: state
//   tlxAnetMgrAPI_SetConfig: device, category, 1 when `data` is not null else
//     0 (for device 2 category 6, the internet link, the record's
//     kInternetLinkRecordBytes bytes in `bytes`)
//   tlxRavixMgr_SetBitrate: code, 1 when `out` is not null else 0
//   tlxRavixMgr_GetBaseInfo: 1 when the record pointer is not null else 0
//   tlxRavixMgr_GetKeyKK: size
//   tlxRavixMgr_RequestAuthentication: port (method, host and uri in `text`)
//   tlxTvMgr_SelectEx, tlxTvMgr_SetPictureCtrl, tlxTvMgr_SetPictureCtrlOffline:
//     their five values
//   tlxTvMgr_SetTVParams: kind (and the text in `text`)
//   tlxEventMgrCallbackAttach: the mask
//   tlxUiRcomMgr_SendCommand: the phase and the length (the `len` bytes of a
//     non-null `data` in `bytes`)
//   tlxUiRcomMgr_StartLearning: the flags      tlxUiRcomMgr_StopLearning: wait
//   tlxUiRcomMgr_GetParameter: id and outLen
//   tlxRegist_IsConnectableModel: nothing (the model in `text`)
//   tlxRavixMgr_DiscoverBase: type and arg
//   tlxRegist_GetRegValue: type
//   tlxRegist_GetBaseCapability: type and index
//   tlxRegist_MakePassword: outLen (the nonce in `text`, "" for null)
//   tlxAuth_RequestRegistration, tlxAuth_RequestEasyRegistration: nothing
//     (their two texts in `text` and `text2`, "" for null)
//   tlxAnetMgrAPI_GetConfig: device and category
//   tlxSystem_GetLdInfo: size (the name in `text`)
//   tlxUiRcomMgr_SetConfig: 1 when the block is not null else 0 (its
//     sizeof(UIRCOM_CONFIG) bytes in `bytes`)
//   tlxRavixMgr_SetTimeout: seconds
//   tlxCleanup, tlxRavixMgr_AuthInit, tlxTvMgr_GetVideoIn,
//   tlxTvMgr_ChangeAudioBli, tlxEventMgrCallbackDetach,
//   tlxUiRcomMgr_StartCapture, tlxUiRcomMgr_StopCapture: nothing
class FakeTlxBcf {
 public:
  // Installs the fake's table and starts its event thread. Only one fake may
  // exist at a time: a second throws std::logic_error.
  FakeTlxBcf();
  // Stops the event thread and puts the table that was in use before back.
  // No call may still be inside the fake (release a blocked start first).
  ~FakeTlxBcf();
  FakeTlxBcf(const FakeTlxBcf&) = delete;
  FakeTlxBcf& operator=(const FakeTlxBcf&) = delete;

  // The size of the internet-link record (category 6) that
  // tlxAnetMgrAPI_SetConfig takes: a 16-bit connect kind, the port text at
  // byte 4, the host at byte 16 in 52 bytes.
  static constexpr size_t kInternetLinkRecordBytes = 68;

  // --- Scripted results (every result is 0 until set; tlxCleanup and
  // tlxRavixMgr_AuthInit always return 0) ---

  // The result of `function`, one of tlxInit, tlxHnetMgr_SetConnType,
  // tlxAnetMgrAPI_SetConfig, tlxRavixMgr_SetBitrate, tlxRavixMgr_GetBaseInfo,
  // tlxRavixMgr_GetKeyKK, tlxRavixMgr_RequestAuthentication (0 until set,
  // as without the authentication library), tlxTvMgr_SelectEx,
  // tlxTvMgr_GetVideoIn (the input it reports), tlxTvMgr_SetPictureCtrl, tlxTvMgr_SetPictureCtrlOffline,
  // tlxTvMgr_SetTVParams, tlxTvMgr_ChangeAudioBli,
  // tlxUiRcomMgr_SendCommand, tlxUiRcomMgr_StartLearning,
  // tlxUiRcomMgr_StopLearning, tlxUiRcomMgr_StartCapture,
  // tlxUiRcomMgr_StopCapture, tlxRegist_IsConnectableModel,
  // tlxRegist_MakePassword, tlxAuth_RequestRegistration,
  // tlxAuth_RequestEasyRegistration, tlxAnetMgrAPI_GetConfig,
  // tlxUiRcomMgr_SetConfig and tlxRavixMgr_SetTimeout.
  // Throws std::invalid_argument for any other name.
  void SetResult(std::string_view function, int result);
  // The result of tlxRavixMgr_ChangeState(state).
  void SetChangeStateResult(int state, int result);
  // The result of a blocked tlxRavixMgr_ChangeState(1) that a
  // tlxRavixMgr_ChangeState(3) ended (-1 until set).
  void SetAbortedStartResult(int result);
  // The record tlxRavixMgr_GetBaseInfo fills when its result is 0 (all zero
  // until set); with another result the record is left untouched.
  void SetBaseInfo(const TLX_BASE_INFO& info);
  // The text tlxRavixMgr_GetKeyKK writes when its result is 0, with its
  // terminating zero and cut to the given size
  // ("00112233445566778899aabbccddeeff" until set).
  void SetKeyKK(const std::string& hexDigits);
  // The value tlxRavixMgr_SetBitrate writes to a non-null `out`, whatever
  // its result.
  void SetBitrateOut(int value);
  // The text tlxUiRcomMgr_GetParameter(id) answers with its terminating
  // zero, result 0, when `outLen` holds it; -1 for an id without a text or a
  // buffer too small (nothing written).
  void SetParameter(int id, const std::string& text);
  // The result of tlxRavixMgr_DiscoverBase(type, ...).
  void SetDiscoverBaseResult(int type, int result);
  // The text tlxRegist_GetRegValue(type) answers ("" until set). Like the
  // library's, the text lives in a buffer of the calling thread that its next
  // call overwrites.
  void SetRegValue(int type, const std::string& text);
  // The record tlxRegist_GetBaseCapability(type, index, out) copies into
  // `out`, result 0; -1 (out untouched) for a type and index without one.
  void SetBaseCapability(unsigned type, int index, const std::string& record);
  // The password tlxRegist_MakePassword writes when its result is 0, with its
  // terminating zero and cut to outLen ("0123456789abcdef0123456789abcdef"
  // until set).
  void SetPassword(const std::string& password);
  // The bytes tlxAnetMgrAPI_GetConfig(device, category, out) writes into
  // `out` when its result is 1 (nothing until set).
  void SetConfigRecord(int device, int cfgType, const std::string& record);
  // tlxSystem_GetLdInfo(name, out, size) zeroes `size` bytes, copies at most
  // `size` bytes of `value` and returns 0; -1 (out untouched) for a name
  // without a value, a null `out` or a size of 0 or less.
  void SetLdInfo(const std::string& name, const std::string& value);
  // tlxEventMgrCallbackAttach with exactly this mask returns -1 and attaches
  // nothing (fail false: works again).
  void FailAttach(unsigned mask, bool fail = true);
  // tlxEventMgrCallbackDetach of a callback attached with exactly this mask
  // returns -1 and leaves it attached (fail false: works again).
  void FailDetach(unsigned mask, bool fail = true);

  // --- The blocking start ---

  // While on, tlxRavixMgr_ChangeState(1) waits until ReleaseStart() (it then
  // returns its scripted result) or until tlxRavixMgr_ChangeState(3) comes
  // from another thread (then it returns the aborted-start result).
  void BlockStart(bool on = true);
  // Waits until a call is blocked in tlxRavixMgr_ChangeState(1); false after
  // the time-out.
  bool WaitStartBlocked(int timeoutMs = 5000);
  // Lets the blocked tlxRavixMgr_ChangeState(1) return; false when none is
  // blocked.
  bool ReleaseStart();
  // Runs on the calling thread with the result each time
  // tlxRavixMgr_ChangeState(1) is about to return to its caller, after any
  // wait and outside the fake's locks (so it may call the code under test).
  void SetAfterStartHook(std::function<void(int result)> hook);

  // --- Recorded calls ---

  std::vector<FakeTlxBcfCall> Calls() const;
  std::vector<FakeTlxBcfCall> CallsOf(std::string_view name) const;
  int CountCalls(std::string_view name) const;
  // Waits until at least `count` calls of `name` were recorded; false after
  // the time-out.
  bool WaitForCalls(std::string_view name, int count = 1, int timeoutMs = 5000) const;

  // --- Events ---

  // The masks of the callbacks attached now, in slot order.
  std::vector<unsigned> AttachedMasks() const;
  // Queues an event with `eventId` and the payload words (at most 12) for the
  // event thread, which calls every callback attached with a mask that shares
  // a bit with it. Returns the event's number for WaitDelivered.
  uint64_t FireEvent(uint32_t eventId, const std::vector<uint32_t>& words);
  // Waits until the event thread has passed event `number` to every matching
  // callback (and every earlier one); false after the time-out.
  bool WaitDelivered(uint64_t number, int timeoutMs = 5000) const;
  // Queues a call of the learning callback with (what, data, value, user) for
  // the event thread, in order with the events: `data` is the address of a
  // copy of `bytes` (0 when empty), valid during the call. The callback and
  // user value are those of the last tlxUiRcomMgr_StartLearning that returned
  // 0, until a tlxUiRcomMgr_StopLearning that returns 0; without one the call
  // is dropped. Returns its number for WaitDelivered.
  uint64_t FireLearning(int what, const std::string& bytes, int value);
  // Queues an event with `eventId` and the payload bytes (at most 48).
  uint64_t FireEventPayload(uint32_t eventId, const std::string& payload);
  // Queues an EVENT_ID_DISCOVERY event whose TLX_DISCOVERY_EVENT payload
  // (`length` bytes of it) carries `code` and the address of a copy of
  // `base` (null for none), which the fake keeps until it is destroyed.
  uint64_t FireDiscovery(int32_t code, const TLX_DISCOVERED_BASE* base, uint32_t length = sizeof(TLX_DISCOVERY_EVENT));
  // One base found as the library reports it: code 0 with a copy of
  // `base`, then code 255 with the same address. Returns the second's
  // number.
  uint64_t FireDiscoveredBase(const TLX_DISCOVERED_BASE& base);
  // Every tlxRavixMgr_DiscoverBase(1, ...) that returns 0 fires these bases
  // in order, as FireDiscoveredBase does, before it returns (none until
  // set).
  void SetDiscoveryAnswers(const std::vector<TLX_DISCOVERED_BASE>& bases);
  // The fake's event thread, on which the callbacks run.
  std::thread::id EventThreadId() const;

 private:
  friend struct FakeTlxBcfEntry;
  struct Slot {
    TLX_EVENT_CALLBACK callback;
    void* context;
    unsigned mask;
  };
  // An event, or a learning call when `learning`.
  struct Queued {
    bool learning;
    TLX_EVENT_MSG message;
    int what;
    std::string bytes;
    int value;
  };

  // Appends one call and wakes the waiters.
  void Record(const char* name, std::vector<int> ints, std::string text = {}, std::string bytes = {},
              std::string text2 = {});
  // The scripted result of `function`, 0 when none was set.
  int Result(std::string_view function) const;
  // Adds `mask` to `failing` (fail) or takes it out.
  void MarkFailing(std::set<unsigned>& failing, unsigned mask, bool fail);
  // The table's functions with more to do than record and answer; each
  // records its call first and behaves as described above.
  int ChangeState(int state);
  int GetBaseInfo(TLX_BASE_INFO* out);
  int GetKeyKK(char* out, int size);
  int SetBitrate(int code, int* out);
  int SendCommand(int cmdId, const char* data, int len);
  int StartLearning(TLX_UIRCOM_CALLBACK callback, int flags, intptr_t user);
  int StopLearning(int wait);
  int GetParameter(int id, char* out, int outLen);
  int DiscoverBase(int type, int arg);
  const char* GetRegValue(int type);
  int GetBaseCapability(unsigned type, int index, void* out);
  int MakePassword(char* out, int outLen, const char* nonce);
  int GetConfig(int device, int cfgType, void* out);
  int GetLdInfo(const char* name, void* out, int size);
  // As the library's 16-slot table: -1 for a null callback, a full table, a
  // scripted failure or a call from the event thread.
  int Attach(TLX_EVENT_CALLBACK callback, void* context, unsigned mask);
  // -1 for an unknown callback, a scripted failure or a call from the event
  // thread; waits for a delivery in progress, so once it returns the callback
  // is not called again.
  int Detach(TLX_EVENT_CALLBACK callback);
  // A copy of `base` (null for none) that lives as long as the fake.
  TLX_DISCOVERED_BASE* Keep(const TLX_DISCOVERED_BASE* base);
  // Queues a discovery event with the record's address, `length` bytes of it.
  uint64_t FireDiscoveryAt(int32_t code, TLX_DISCOVERED_BASE* base, uint32_t length);
  // Queues `item` for the event thread; returns its number.
  uint64_t Queue(Queued item);
  // The event thread: delivers the queued events in order until stopping_.
  void RunEvents();

  const TlxBcfApiTable* previous_;

  mutable std::mutex mutex_;  // everything below but deliveryMutex_
  mutable std::condition_variable changed_;
  std::map<std::string, int, std::less<>> results_;
  std::map<int, int> changeStateResults_;
  int abortedStartResult_ = -1;
  TLX_BASE_INFO baseInfo_{};
  std::string keyKK_ = "00112233445566778899aabbccddeeff";
  int bitrateOut_ = 0;
  std::set<unsigned> failAttach_;
  std::set<unsigned> failDetach_;
  bool blockStart_ = false;
  bool startBlocked_ = false;
  bool startReleased_ = false;
  bool startAborted_ = false;
  std::function<void(int)> afterStartHook_;
  std::vector<FakeTlxBcfCall> calls_;
  std::vector<Slot> slots_;
  std::map<int, std::string> parameters_;
  std::map<int, int> discoverResults_;
  std::map<int, std::string> regValues_;
  std::map<std::pair<unsigned, int>, std::string> capabilities_;
  std::string password_ = "0123456789abcdef0123456789abcdef";
  std::map<std::pair<int, int>, std::string> configRecords_;
  std::map<std::string, std::string, std::less<>> ldInfo_;
  std::vector<std::unique_ptr<TLX_DISCOVERED_BASE>> discovered_;
  std::vector<TLX_DISCOVERED_BASE> discoveryAnswers_;
  TLX_UIRCOM_CALLBACK learning_ = nullptr;
  intptr_t learningUser_ = 0;
  std::vector<Queued> queue_;
  uint64_t fired_ = 0;
  uint64_t delivered_ = 0;
  bool stopping_ = false;

  // Held while callbacks run, so a detach waits for the delivery in progress.
  std::mutex deliveryMutex_;
  std::thread eventThread_;
};

}  // namespace tlx::test
