// The scripted stand-in for the link library.
#include "support/fake_tlx_bcf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace tlx::test {

namespace {

constexpr size_t kSlots = 16;
constexpr size_t kPayloadWords = sizeof(TLX_EVENT_MSG::payload) / sizeof(uint32_t);

// The functions SetResult accepts.
constexpr std::string_view kScripted[] = {
    "tlxInit",
    "tlxHnetMgr_SetConnType",
    "tlxAnetMgrAPI_SetConfig",
    "tlxRavixMgr_SetBitrate",
    "tlxRavixMgr_GetBaseInfo",
    "tlxRavixMgr_GetKeyKK",
    "tlxRavixMgr_RequestAuthentication",
    "tlxTvMgr_SelectEx",
    "tlxTvMgr_GetVideoIn",
    "tlxTvMgr_SetPictureCtrl",
    "tlxTvMgr_SetPictureCtrlOffline",
    "tlxTvMgr_SetTVParams",
    "tlxTvMgr_ChangeAudioBli",
    "tlxUiRcomMgr_SendCommand",
    "tlxUiRcomMgr_StartLearning",
    "tlxUiRcomMgr_StopLearning",
    "tlxUiRcomMgr_StartCapture",
    "tlxUiRcomMgr_StopCapture",
    "tlxRegist_IsConnectableModel",
    "tlxRegist_MakePassword",
    "tlxAuth_RequestRegistration",
    "tlxAuth_RequestEasyRegistration",
    "tlxAnetMgrAPI_GetConfig",
    "tlxUiRcomMgr_SetConfig",
    "tlxRavixMgr_SetTimeout",
};

// Points at the one fake currently alive, or null. The constructor claims it with a
// compare-exchange and the destructor clears it. Every FakeTlxBcfEntry function dereferences it,
// so table calls are only valid while a fake exists.
std::atomic<FakeTlxBcf*> g_live{nullptr};
// Set only on the event thread by RunEvents. Attach and Detach refuse calls from that thread, and
// StopLearning skips the delivery lock there, because that thread already holds deliveryMutex_
// while it runs callbacks.
thread_local bool t_onEventThread = false;

std::chrono::milliseconds Ms(int timeoutMs) { return std::chrono::milliseconds(timeoutMs); }

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

// Copies `text` into `field`, at most `room` bytes of it; the rest stays zero.
template <size_t N>
void PutText(char (&field)[N], const std::string& text, size_t room = N - 1) {
  // The caller must pass a zeroed field, as DiscoveredBase does with base{}. With the default room
  // of N - 1 the last byte is never written, so it stays a terminator. For example, N = 16 and a
  // 20-character text copies 15 bytes.
  std::memcpy(field, text.data(), std::min({text.size(), room, N}));
}

}  // namespace

// Builds a value-initialized record, so every byte the fields below do not fill is zero.
TLX_DISCOVERED_BASE DiscoveredBase(const DiscoveredBaseFields& fields) {
  TLX_DISCOVERED_BASE base{};
  PutText(base.address, fields.address);
  base.ravixPort = fields.port;
  PutText(base.identifier, fields.identifier);
  base.mode = fields.mode;
  PutText(base.model, fields.model);
  // The nonce may fill its whole field, so a nonce of sizeof base.nonce bytes leaves no
  // terminating zero.
  PutText(base.nonce, fields.nonce, sizeof base.nonce);
  PutText(base.url, fields.url);
  base.testSecond = fields.testSecond;
  base.netif = fields.netif;
  return base;
}

// The table's plain functions, each passing its call to the live fake.
struct FakeTlxBcfEntry {
  // Has no null check; calling through the table with no live fake dereferences null.
  static FakeTlxBcf& Live() { return *g_live.load(std::memory_order_acquire); }

  static int Init(int* option) {
    std::vector<int> words;
    // Copies exactly six ints, so a non-null option must point at at least six. A null option
    // records an empty ints vector.
    if (option != nullptr) words.assign(option, option + 6);
    Live().Record("tlxInit", std::move(words));
    return Live().Result("tlxInit");
  }
  static int Cleanup() {
    Live().Record("tlxCleanup", {});
    return 0;
  }
  static int SetConnType(int type) {
    Live().Record("tlxHnetMgr_SetConnType", {type});
    return Live().Result("tlxHnetMgr_SetConnType");
  }
  static int SetConfig(int device, int cfgType, const void* data) {
    std::string bytes;
    if (device == 2 && cfgType == 6 && data != nullptr) {
      // Only device 2 with cfgType 6 has its data captured, as kInternetLinkRecordBytes raw bytes.
      // Every other call records empty bytes, and the third int only tells whether data was
      // non-null.
      bytes.assign(static_cast<const char*>(data), FakeTlxBcf::kInternetLinkRecordBytes);
    }
    Live().Record("tlxAnetMgrAPI_SetConfig", {device, cfgType, data != nullptr ? 1 : 0}, {}, std::move(bytes));
    return Live().Result("tlxAnetMgrAPI_SetConfig");
  }
  static int AuthInit() {
    Live().Record("tlxRavixMgr_AuthInit", {});
    return 0;
  }
  static int ChangeState(int state) { return Live().ChangeState(state); }
  static int SetBitrate(int code, int* out) { return Live().SetBitrate(code, out); }
  static int GetBaseInfo(TLX_BASE_INFO* out) { return Live().GetBaseInfo(out); }
  static int GetKeyKK(char* out, int size) { return Live().GetKeyKK(out, size); }
  static int RequestAuthentication(const char* host, int port, const char* method, const char* uri) {
    // Unlike the other text fields, a null string is recorded here as "(null)" rather than as
    // empty. The recorded text reads "method host uri".
    auto text = [](const char* s) { return std::string(s != nullptr ? s : "(null)"); };
    Live().Record("tlxRavixMgr_RequestAuthentication", {port}, text(method) + " " + text(host) + " " + text(uri));
    return Live().Result("tlxRavixMgr_RequestAuthentication");
  }
  static int SelectEx(int input, int mode, int channel, int p4, int p5) {
    Live().Record("tlxTvMgr_SelectEx", {input, mode, channel, p4, p5});
    return Live().Result("tlxTvMgr_SelectEx");
  }
  static int GetVideoIn() {
    Live().Record("tlxTvMgr_GetVideoIn", {});
    return Live().Result("tlxTvMgr_GetVideoIn");
  }
  static int SetPictureCtrl(int v1, int v2, int v3, int v4, int v5) {
    Live().Record("tlxTvMgr_SetPictureCtrl", {v1, v2, v3, v4, v5});
    return Live().Result("tlxTvMgr_SetPictureCtrl");
  }
  static int SetPictureCtrlOffline(int v1, int v2, int v3, int v4, int v5) {
    Live().Record("tlxTvMgr_SetPictureCtrlOffline", {v1, v2, v3, v4, v5});
    return Live().Result("tlxTvMgr_SetPictureCtrlOffline");
  }
  static int SetTVParams(int kind, const char* text) {
    Live().Record("tlxTvMgr_SetTVParams", {kind}, text != nullptr ? text : "");
    return Live().Result("tlxTvMgr_SetTVParams");
  }
  static int ChangeAudioBli() {
    Live().Record("tlxTvMgr_ChangeAudioBli", {});
    return Live().Result("tlxTvMgr_ChangeAudioBli");
  }
  static int Attach(TLX_EVENT_CALLBACK callback, void* context, unsigned mask) {
    return Live().Attach(callback, context, mask);
  }
  static int Detach(TLX_EVENT_CALLBACK callback) { return Live().Detach(callback); }
  static int SendCommand(int cmdId, const char* data, int len) { return Live().SendCommand(cmdId, data, len); }
  static int StartLearning(TLX_UIRCOM_CALLBACK callback, int flags, intptr_t user) {
    return Live().StartLearning(callback, flags, user);
  }
  static int StopLearning(int wait) { return Live().StopLearning(wait); }
  static int StartCapture() {
    Live().Record("tlxUiRcomMgr_StartCapture", {});
    return Live().Result("tlxUiRcomMgr_StartCapture");
  }
  static int StopCapture() {
    Live().Record("tlxUiRcomMgr_StopCapture", {});
    return Live().Result("tlxUiRcomMgr_StopCapture");
  }
  static int GetParameter(int id, char* out, int outLen) { return Live().GetParameter(id, out, outLen); }
  static int IsConnectableModel(const char* baseModel) {
    Live().Record("tlxRegist_IsConnectableModel", {}, baseModel != nullptr ? baseModel : "");
    return Live().Result("tlxRegist_IsConnectableModel");
  }
  static int DiscoverBase(int type, int arg) { return Live().DiscoverBase(type, arg); }
  static const char* GetRegValue(int type) { return Live().GetRegValue(type); }
  static int GetBaseCapability(unsigned type, int index, void* out) {
    return Live().GetBaseCapability(type, index, out);
  }
  static int MakePassword(char* out, int outLen, const char* nonce) { return Live().MakePassword(out, outLen, nonce); }
  static int RequestRegistration(const char* code, const char* pcName) {
    // The code goes into the call's text, pcName into text2, and bytes stay empty.
    Live().Record("tlxAuth_RequestRegistration", {}, TextOf(code), {}, TextOf(pcName));
    return Live().Result("tlxAuth_RequestRegistration");
  }
  static int RequestEasyRegistration(const char* code, const char* pcName) {
    Live().Record("tlxAuth_RequestEasyRegistration", {}, TextOf(code), {}, TextOf(pcName));
    return Live().Result("tlxAuth_RequestEasyRegistration");
  }
  static int GetConfig(int device, int cfgType, void* out) { return Live().GetConfig(device, cfgType, out); }
  static int GetLdInfo(const char* name, void* out, int size) { return Live().GetLdInfo(name, out, size); }
  static int SetRcomConfig(const UIRCOM_CONFIG* config) {
    std::string bytes;
    if (config != nullptr) bytes.assign(reinterpret_cast<const char*>(config), sizeof *config);
    Live().Record("tlxUiRcomMgr_SetConfig", {config != nullptr ? 1 : 0}, {}, std::move(bytes));
    return Live().Result("tlxUiRcomMgr_SetConfig");
  }

  static int SetTimeout(int seconds) {
    Live().Record("tlxRavixMgr_SetTimeout", {seconds});
    return Live().Result("tlxRavixMgr_SetTimeout");
  }

  // Aggregate initialization fills TlxBcfApiTable's members in their declared order. Each entry
  // here must therefore sit at the same position as the member it implements; a swap would route
  // calls to the wrong function.
  static constexpr TlxBcfApiTable kTable{
      Init,         Cleanup,       SetConnType,  SetConfig,    AuthInit,     ChangeState,    SetBitrate,  GetBaseInfo,
      GetKeyKK,     RequestAuthentication, SelectEx,      GetVideoIn,   SetPictureCtrl, SetPictureCtrlOffline, SetTVParams,  ChangeAudioBli, Attach,
      Detach,       SendCommand,   StartLearning, StopLearning, StartCapture,  StopCapture, GetParameter,
      IsConnectableModel, DiscoverBase, GetRegValue, GetBaseCapability, MakePassword, RequestRegistration,
      RequestEasyRegistration, GetConfig, GetLdInfo, SetRcomConfig,
      // A pure function: the real one serves the tests as it is.
      tlxErdLib_decryptErdInfo, SetTimeout,
  };
};

// The fake becomes live before its table is installed, so any call through the table finds it. The
// event thread starts last, once the table is in place. A second fake throws before touching
// anything.
FakeTlxBcf::FakeTlxBcf() {
  FakeTlxBcf* expected = nullptr;
  if (!g_live.compare_exchange_strong(expected, this, std::memory_order_acq_rel)) {
    throw std::logic_error("FakeTlxBcf: another fake is alive");
  }
  previous_ = TlxBcfInstallApi(&FakeTlxBcfEntry::kTable);
  eventThread_ = std::thread([this] { RunEvents(); });
}

// Stops and joins the event thread before putting back the previous table, and only then clears
// the live pointer. Events still queued at this point are never delivered, because RunEvents
// returns as soon as it sees stopping_.
FakeTlxBcf::~FakeTlxBcf() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  eventThread_.join();
  TlxBcfInstallApi(previous_);
  g_live.store(nullptr, std::memory_order_release);
}

// Only names in kScripted are accepted, and others throw. A function with no result set makes
// Result return 0.
void FakeTlxBcf::SetResult(std::string_view function, int result) {
  if (std::find(std::begin(kScripted), std::end(kScripted), function) == std::end(kScripted)) {
    throw std::invalid_argument("FakeTlxBcf: no scripted result for " + std::string(function));
  }
  std::lock_guard lock(mutex_);
  results_[std::string(function)] = result;
}

// Results are keyed by the state passed to ChangeState. States with no entry return 0.
void FakeTlxBcf::SetChangeStateResult(int state, int result) {
  std::lock_guard lock(mutex_);
  changeStateResults_[state] = result;
}

// The value a blocked ChangeState(1) returns when a ChangeState(3) aborts it, instead of its
// scripted result.
void FakeTlxBcf::SetAbortedStartResult(int result) {
  std::lock_guard lock(mutex_);
  abortedStartResult_ = result;
}

void FakeTlxBcf::SetBaseInfo(const TLX_BASE_INFO& info) {
  std::lock_guard lock(mutex_);
  baseInfo_ = info;
}

void FakeTlxBcf::SetKeyKK(const std::string& hexDigits) {
  std::lock_guard lock(mutex_);
  keyKK_ = hexDigits;
}

void FakeTlxBcf::SetBitrateOut(int value) {
  std::lock_guard lock(mutex_);
  bitrateOut_ = value;
}

void FakeTlxBcf::SetParameter(int id, const std::string& text) {
  std::lock_guard lock(mutex_);
  parameters_[id] = text;
}

void FakeTlxBcf::SetDiscoverBaseResult(int type, int result) {
  std::lock_guard lock(mutex_);
  discoverResults_[type] = result;
}

void FakeTlxBcf::SetRegValue(int type, const std::string& text) {
  std::lock_guard lock(mutex_);
  regValues_[type] = text;
}

void FakeTlxBcf::SetBaseCapability(unsigned type, int index, const std::string& record) {
  std::lock_guard lock(mutex_);
  capabilities_[{type, index}] = record;
}

void FakeTlxBcf::SetPassword(const std::string& password) {
  std::lock_guard lock(mutex_);
  password_ = password;
}

void FakeTlxBcf::SetConfigRecord(int device, int cfgType, const std::string& record) {
  std::lock_guard lock(mutex_);
  configRecords_[{device, cfgType}] = record;
}

void FakeTlxBcf::SetLdInfo(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  ldInfo_[name] = value;
}

void FakeTlxBcf::FailAttach(unsigned mask, bool fail) { MarkFailing(failAttach_, mask, fail); }

void FakeTlxBcf::FailDetach(unsigned mask, bool fail) { MarkFailing(failDetach_, mask, fail); }

// Failure is keyed by the exact mask value, not by its bits. Attach fails only for an identical
// mask, and Detach checks the mask the slot was attached with.
void FakeTlxBcf::MarkFailing(std::set<unsigned>& failing, unsigned mask, bool fail) {
  std::lock_guard lock(mutex_);
  if (fail) {
    failing.insert(mask);
  } else {
    failing.erase(mask);
  }
}

void FakeTlxBcf::BlockStart(bool on) {
  std::lock_guard lock(mutex_);
  blockStart_ = on;
}

// Returns true once a ChangeState(1) is parked under BlockStart, or false if timeoutMs passes
// first.
bool FakeTlxBcf::WaitStartBlocked(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, Ms(timeoutMs), [this] { return startBlocked_; });
}

// Returns false when no start is blocked, so a release is never stored for a later start.
// Otherwise it wakes the blocked ChangeState, which returns its scripted result.
bool FakeTlxBcf::ReleaseStart() {
  {
    std::lock_guard lock(mutex_);
    if (!startBlocked_) return false;
    startReleased_ = true;
  }
  changed_.notify_all();
  return true;
}

// The hook runs after every ChangeState(1), blocked or not. It runs on the calling thread, outside
// the lock, and receives the result that call will return.
void FakeTlxBcf::SetAfterStartHook(std::function<void(int result)> hook) {
  std::lock_guard lock(mutex_);
  afterStartHook_ = std::move(hook);
}

// Returns a copy, so the caller can iterate it while other threads keep recording.
std::vector<FakeTlxBcfCall> FakeTlxBcf::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<FakeTlxBcfCall> FakeTlxBcf::CallsOf(std::string_view name) const {
  std::lock_guard lock(mutex_);
  std::vector<FakeTlxBcfCall> found;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
               [name](const FakeTlxBcfCall& call) { return call.name == name; });
  return found;
}

int FakeTlxBcf::CountCalls(std::string_view name) const { return static_cast<int>(CallsOf(name).size()); }

// Record notifies changed_ after each call, and the count is redone on every wake-up. Calls
// recorded before this wait began also count toward `count`.
bool FakeTlxBcf::WaitForCalls(std::string_view name, int count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, Ms(timeoutMs), [&] {
    return std::count_if(calls_.begin(), calls_.end(),
                         [name](const FakeTlxBcfCall& call) { return call.name == name; }) >= count;
  });
}

// Masks come back in attach order. Re-attaching a callback changes its mask in place without
// moving it.
std::vector<unsigned> FakeTlxBcf::AttachedMasks() const {
  std::lock_guard lock(mutex_);
  std::vector<unsigned> masks;
  for (const Slot& slot : slots_) masks.push_back(slot.mask);
  return masks;
}

// Words are copied as raw host-order bytes. For example, three words make a 12-byte payload whose
// length field is 12.
uint64_t FakeTlxBcf::FireEvent(uint32_t eventId, const std::vector<uint32_t>& words) {
  if (words.size() > kPayloadWords) throw std::invalid_argument("FakeTlxBcf: more than 12 payload words");
  return FireEventPayload(eventId,
                          std::string(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(uint32_t)));
}

// Payload bytes past `length` stay zero because item is value-initialized. The time stamp is the
// steady clock in microseconds.
uint64_t FakeTlxBcf::FireEventPayload(uint32_t eventId, const std::string& payload) {
  if (payload.size() > sizeof(TLX_EVENT_MSG::payload)) {
    throw std::invalid_argument("FakeTlxBcf: more than 48 payload bytes");
  }
  Queued item{};
  TLX_EVENT_MSG& message = item.message;
  message.timeStamp = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  message.eventId = eventId;
  message.length = static_cast<uint32_t>(payload.size());
  std::memcpy(message.payload, payload.data(), payload.size());
  // Returns the event's 1-based sequence number, for use with WaitDelivered.
  return Queue(std::move(item));
}

// The event carries a pointer to a copy kept by the fake, so the original need not outlive the
// call. `length` cuts the event bytes, as FireDiscoveryAt shows.
uint64_t FakeTlxBcf::FireDiscovery(int32_t code, const TLX_DISCOVERED_BASE* base, uint32_t length) {
  return FireDiscoveryAt(code, Keep(base), length);
}

// Queues two full-size events, code 0 and then code 255, both pointing at the same kept copy.
// Delivery is in order, so waiting on the returned number of the second also covers the first.
uint64_t FakeTlxBcf::FireDiscoveredBase(const TLX_DISCOVERED_BASE& base) {
  TLX_DISCOVERED_BASE* kept = Keep(&base);
  FireDiscoveryAt(0, kept, sizeof(TLX_DISCOVERY_EVENT));
  return FireDiscoveryAt(255, kept, sizeof(TLX_DISCOVERY_EVENT));
}

void FakeTlxBcf::SetDiscoveryAnswers(const std::vector<TLX_DISCOVERED_BASE>& bases) {
  std::lock_guard lock(mutex_);
  discoveryAnswers_ = bases;
}

// Each copy is held by unique_ptr, so its address stays fixed while discovered_ grows. A pointer
// handed out stays valid until the fake is destroyed.
TLX_DISCOVERED_BASE* FakeTlxBcf::Keep(const TLX_DISCOVERED_BASE* base) {
  if (base == nullptr) return nullptr;
  std::lock_guard lock(mutex_);
  discovered_.push_back(std::make_unique<TLX_DISCOVERED_BASE>(*base));
  return discovered_.back().get();
}

uint64_t FakeTlxBcf::FireDiscoveryAt(int32_t code, TLX_DISCOVERED_BASE* base, uint32_t length) {
  TLX_DISCOVERY_EVENT event{};
  event.code = code;
  event.base = base;
  event.ifIndex = -1;
  // The payload is the raw bytes of the event struct, including the pointer value itself.
  const std::string payload(reinterpret_cast<const char*>(&event), sizeof event);
  // Truncates the payload to `length` bytes when that is shorter than the event. For example, a
  // length of 4 sends only the event's first four bytes.
  return FireEventPayload(EVENT_ID_DISCOVERY, payload.substr(0, std::min<size_t>(length, sizeof event)));
}

uint64_t FakeTlxBcf::FireLearning(int what, const std::string& bytes, int value) {
  // Learning items skip the event slots and go to the callback set by StartLearning. If none is
  // set when the item is delivered, the item is dropped.
  return Queue({true, {}, what, bytes, value});
}

// The number counts every item fired so far, this one included. One thread delivers items first
// in, first out, so delivered_ >= number means this item and all earlier ones have been delivered.
uint64_t FakeTlxBcf::Queue(Queued item) {
  uint64_t number;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(item));
    number = ++fired_;
  }
  changed_.notify_all();
  return number;
}

bool FakeTlxBcf::WaitDelivered(uint64_t number, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  // Returns false if timeoutMs passes first. Once the fake is stopping, nothing more is delivered,
  // so such a wait runs to its timeout.
  return changed_.wait_for(lock, Ms(timeoutMs), [&] { return delivered_ >= number; });
}

std::thread::id FakeTlxBcf::EventThreadId() const { return eventThread_.get_id(); }

void FakeTlxBcf::Record(const char* name, std::vector<int> ints, std::string text, std::string bytes,
                        std::string text2) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back({name, std::move(ints), std::move(text), std::move(bytes), std::move(text2)});
  }
  changed_.notify_all();
}

int FakeTlxBcf::Result(std::string_view function) const {
  std::lock_guard lock(mutex_);
  auto found = results_.find(function);
  return found != results_.end() ? found->second : 0;
}

int FakeTlxBcf::ChangeState(int state) {
  // The call is recorded before it can block, so WaitForCalls sees a parked start.
  Record("tlxRavixMgr_ChangeState", {state});
  int result = 0;
  std::function<void(int)> hook;
  {
    std::unique_lock lock(mutex_);
    auto scripted = changeStateResults_.find(state);
    result = scripted != changeStateResults_.end() ? scripted->second : 0;
    // A ChangeState(3) during a blocked start wakes the blocked call with abortedStartResult_. The
    // ChangeState(3) call itself still returns its own scripted result.
    if (state == 3 && startBlocked_) {
      startAborted_ = true;
      changed_.notify_all();
    }
    if (state == 1) {
      if (blockStart_) {
        startBlocked_ = true;
        startReleased_ = false;
        startAborted_ = false;
        changed_.notify_all();
        // The wait releases the lock, so other calls and the test's ReleaseStart can proceed while
        // the start is parked. The flags are reset afterwards so the next start begins clean.
        changed_.wait(lock, [this] { return startReleased_ || startAborted_; });
        if (startAborted_) result = abortedStartResult_;
        startBlocked_ = false;
        startReleased_ = false;
        startAborted_ = false;
      }
      hook = afterStartHook_;
    }
  }
  // The hook is copied under the lock and run after it is released, so the hook can call back into
  // the fake, which takes the same lock.
  if (hook) hook(result);
  return result;
}

int FakeTlxBcf::GetBaseInfo(TLX_BASE_INFO* out) {
  Record("tlxRavixMgr_GetBaseInfo", {out != nullptr ? 1 : 0});
  int result = Result("tlxRavixMgr_GetBaseInfo");
  std::lock_guard lock(mutex_);
  // info is written only on a zero result. A failing scripted result leaves *out untouched.
  if (result == 0 && out != nullptr) *out = baseInfo_;
  return result;
}

int FakeTlxBcf::GetKeyKK(char* out, int size) {
  Record("tlxRavixMgr_GetKeyKK", {size});
  int result = Result("tlxRavixMgr_GetKeyKK");
  std::lock_guard lock(mutex_);
  if (result == 0 && out != nullptr && size > 0) {
    // Truncates to size - 1 bytes and always terminates. For example, size 5 with key "0123456789"
    // writes "0123" and a zero.
    size_t written = std::min(keyKK_.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, keyKK_.data(), written);
    out[written] = '\0';
  }
  return result;
}

int FakeTlxBcf::SetBitrate(int code, int* out) {
  Record("tlxRavixMgr_SetBitrate", {code, out != nullptr ? 1 : 0});
  int result = Result("tlxRavixMgr_SetBitrate");
  std::lock_guard lock(mutex_);
  // out gets bitrateOut_ whatever the scripted result is.
  if (out != nullptr) *out = bitrateOut_;
  return result;
}

int FakeTlxBcf::SendCommand(int cmdId, const char* data, int len) {
  std::string bytes;
  // Bytes are kept only for non-null data with a positive len. The recorded len is the raw
  // argument, even when it is negative.
  if (data != nullptr && len > 0) bytes.assign(data, static_cast<size_t>(len));
  Record("tlxUiRcomMgr_SendCommand", {cmdId, len}, {}, std::move(bytes));
  return Result("tlxUiRcomMgr_SendCommand");
}

int FakeTlxBcf::StartLearning(TLX_UIRCOM_CALLBACK callback, int flags, intptr_t user) {
  Record("tlxUiRcomMgr_StartLearning", {flags});
  int result = Result("tlxUiRcomMgr_StartLearning");
  std::lock_guard lock(mutex_);
  // Only a successful start replaces the single learning callback and its user value.
  if (result == 0) {
    learning_ = callback;
    learningUser_ = user;
  }
  return result;
}

int FakeTlxBcf::StopLearning(int wait) {
  Record("tlxUiRcomMgr_StopLearning", {wait});
  int result = Result("tlxUiRcomMgr_StopLearning");
  if (result != 0) return result;
  // Off the event thread, waiting for the delivery in progress keeps the
  // callback from being called once this returns.
  std::unique_lock<std::mutex> delivery;
  // On the event thread this call can only come from inside a learning callback, while RunEvents
  // already holds deliveryMutex_. Locking it again there would deadlock. deliveryMutex_ is taken
  // before mutex_, the same order RunEvents uses.
  if (!t_onEventThread) delivery = std::unique_lock(deliveryMutex_);
  std::lock_guard lock(mutex_);
  learning_ = nullptr;
  learningUser_ = 0;
  return result;
}

int FakeTlxBcf::GetParameter(int id, char* out, int outLen) {
  Record("tlxUiRcomMgr_GetParameter", {id, outLen});
  std::lock_guard lock(mutex_);
  auto found = parameters_.find(id);
  // The text must fit with its terminator. For example, outLen 4 rejects "abcd" (size 4) and
  // accepts "abc".
  if (found == parameters_.end() || out == nullptr || outLen <= 0 ||
      found->second.size() >= static_cast<size_t>(outLen)) {
    return -1;
  }
  std::memcpy(out, found->second.c_str(), found->second.size() + 1);
  return 0;
}

int FakeTlxBcf::DiscoverBase(int type, int arg) {
  Record("tlxRavixMgr_DiscoverBase", {type, arg});
  int result = 0;
  std::vector<TLX_DISCOVERED_BASE> answers;
  {
    std::lock_guard lock(mutex_);
    auto found = discoverResults_.find(type);
    if (found != discoverResults_.end()) result = found->second;
    // Answers are fired only for type 1 with a zero result. They are copied out so they can be
    // fired after the lock is dropped, because Keep and Queue take mutex_ themselves.
    if (type == 1 && result == 0) answers = discoveryAnswers_;
  }
  // The answers are only queued, so the call may return before any discovery event is delivered.
  for (const TLX_DISCOVERED_BASE& base : answers) FireDiscoveredBase(base);
  return result;
}

const char* FakeTlxBcf::GetRegValue(int type) {
  Record("tlxRegist_GetRegValue", {type});
  // The returned pointer refers to this per-thread buffer. It stays valid until the same thread
  // calls GetRegValue again, and an unknown type yields an empty string.
  thread_local std::string answer;
  std::lock_guard lock(mutex_);
  auto found = regValues_.find(type);
  answer = found != regValues_.end() ? found->second : std::string();
  return answer.c_str();
}

int FakeTlxBcf::GetBaseCapability(unsigned type, int index, void* out) {
  Record("tlxRegist_GetBaseCapability", {static_cast<int>(type), index});
  std::lock_guard lock(mutex_);
  auto found = capabilities_.find({type, index});
  if (found == capabilities_.end() || out == nullptr) return -1;
  // Copies the whole scripted record with no size limit, so out must be able to hold it.
  std::memcpy(out, found->second.data(), found->second.size());
  return 0;
}

int FakeTlxBcf::MakePassword(char* out, int outLen, const char* nonce) {
  Record("tlxRegist_MakePassword", {outLen}, TextOf(nonce));
  const int result = Result("tlxRegist_MakePassword");
  std::lock_guard lock(mutex_);
  if (result == 0 && out != nullptr && outLen > 0) {
    // Same truncation as GetKeyKK: at most outLen - 1 bytes, then a zero.
    const size_t written = std::min(password_.size(), static_cast<size_t>(outLen) - 1);
    std::memcpy(out, password_.data(), written);
    out[written] = '\0';
  }
  return result;
}

int FakeTlxBcf::GetConfig(int device, int cfgType, void* out) {
  Record("tlxAnetMgrAPI_GetConfig", {device, cfgType});
  const int result = Result("tlxAnetMgrAPI_GetConfig");
  std::lock_guard lock(mutex_);
  auto found = configRecords_.find({device, cfgType});
  // The record is copied only when the scripted result is 1. The default result of 0 therefore
  // copies nothing.
  if (result == 1 && found != configRecords_.end() && out != nullptr) {
    std::memcpy(out, found->second.data(), found->second.size());
  }
  return result;
}

int FakeTlxBcf::GetLdInfo(const char* name, void* out, int size) {
  Record("tlxSystem_GetLdInfo", {size}, TextOf(name));
  std::lock_guard lock(mutex_);
  auto found = ldInfo_.find(TextOf(name));
  if (found == ldInfo_.end() || out == nullptr || size <= 0) return -1;
  // Zero-fills all `size` bytes first. A value of `size` bytes or longer fills the buffer with no
  // terminator.
  std::memset(out, 0, static_cast<size_t>(size));
  std::memcpy(out, found->second.data(), std::min(found->second.size(), static_cast<size_t>(size)));
  return 0;
}

int FakeTlxBcf::Attach(TLX_EVENT_CALLBACK callback, void* context, unsigned mask) {
  Record("tlxEventMgrCallbackAttach", {static_cast<int>(mask)});
  // Attaching from the event thread is refused, so the slot list cannot change while a delivery
  // that began there is running.
  if (callback == nullptr || t_onEventThread) return -1;
  std::lock_guard lock(mutex_);
  // A scripted failure wins even over re-attaching a callback that is already present.
  if (failAttach_.count(mask) != 0) return -1;
  auto slot = std::find_if(slots_.begin(), slots_.end(), [callback](const Slot& s) { return s.callback == callback; });
  // Re-attaching the same callback replaces its context and mask and uses no new slot.
  if (slot != slots_.end()) {
    slot->context = context;
    slot->mask = mask;
    return 0;
  }
  // At most kSlots distinct callbacks can be attached at once; the seventeenth fails.
  if (slots_.size() == kSlots) return -1;
  slots_.push_back({callback, context, mask});
  return 0;
}

int FakeTlxBcf::Detach(TLX_EVENT_CALLBACK callback) {
  Record("tlxEventMgrCallbackDetach", {});
  // On the event thread, deliveryMutex_ is already held by RunEvents, so taking it here would
  // deadlock; such calls return -1 instead.
  if (callback == nullptr || t_onEventThread) return -1;
  // Waiting for the delivery in progress keeps the callback from being
  // called once this returns.
  std::lock_guard delivery(deliveryMutex_);
  std::lock_guard lock(mutex_);
  auto slot = std::find_if(slots_.begin(), slots_.end(), [callback](const Slot& s) { return s.callback == callback; });
  if (slot == slots_.end() || failDetach_.count(slot->mask) != 0) return -1;
  slots_.erase(slot);
  return 0;
}

void FakeTlxBcf::RunEvents() {
  t_onEventThread = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    // stopping_ is checked before the queue, so a stop leaves any remaining items undelivered.
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Queued item = std::move(queue_.front());
    queue_.erase(queue_.begin());
    // The lock is dropped while delivering, so callbacks can record calls and the test thread can
    // keep queueing.
    lock.unlock();
    {
      // Held for the whole delivery, so Detach and StopLearning called from other threads wait for
      // it to finish. After they return, the removed callback is not called again.
      std::lock_guard delivery(deliveryMutex_);
      std::vector<Slot> slots;
      TLX_UIRCOM_CALLBACK learning;
      intptr_t learningUser;
      {
        std::lock_guard snapshot(mutex_);
        // Callbacks run from a snapshot taken under mutex_, so none of them runs while mutex_ is
        // held.
        slots = slots_;
        learning = learning_;
        learningUser = learningUser_;
      }
      if (!item.learning) {
        for (const Slot& slot : slots) {
          // A slot receives an event when its mask shares any bit with eventId. For example, mask
          // 0x6 gets event 0x2 but not event 0x8.
          if ((slot.mask & item.message.eventId) != 0) slot.callback(slot.context, &item.message);
        }
      } else if (learning != nullptr) {
        // The bytes are passed as an address that is valid only during the callback, because item
        // is destroyed afterwards. Empty bytes pass 0.
        intptr_t data = item.bytes.empty() ? 0 : reinterpret_cast<intptr_t>(item.bytes.data());
        learning(item.what, data, item.value, learningUser);
      }
    }
    lock.lock();
    // Counted even when no slot or learning callback received the item, so WaitDelivered still
    // returns true for it.
    ++delivered_;
    changed_.notify_all();
  }
}

}  // namespace tlx::test
