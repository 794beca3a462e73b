/*
 * Implements an in-process filter graph manager. It keeps a list of filters with unique names,
 * connects pins, picks a reference clock and hands it to every filter, and moves all filters
 * through Stopped, Paused and Running, downstream first. Stream time comes from m_RunStart and
 * m_PausedStreamTime, so a pause and resume carry on from the same point. Renderer EC_COMPLETE
 * reports come in through Notify and are counted against the renderers found at the last state
 * change; once all have reported, one EC_COMPLETE is queued and WaitForCompletion wakes. Seeking,
 * video and audio calls go to renderers or audio filters found at call time; m_Lock guards graph
 * state and m_EventLock guards events and completion.
 */
#include "dshow/internal/filter_graph.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "com/class_registry.h"
#include "com/com_ptr.h"
#include "dshow/am_thread.h"
#include "dshow/base_pin.h"
#include "dshow/pos_pass_thru.h"
#include "dshow/reference_clock.h"
#include "dshow/internal/snapshot_enum.h"
#include "win32/timing.h"

namespace tlx::dshow {
namespace {

using com::ComPtr;

// One pin as seen at enumeration time, with its direction and its peer if connected; the snapshot
// does not follow later connection changes.
struct PinLink {
  ComPtr<IPin> pin;
  PIN_DIRECTION direction;
  ComPtr<IPin> peer;  // empty when unconnected
};

// Walks the filter's pin enumerator one pin at a time, and a failed EnumPins gives an empty list.
// Attach adopts the reference that Next returns, so the PinLink releases it. If QueryDirection
// fails the direction stays PINDIR_INPUT, and peer stays empty when ConnectedTo reports no
// connection.
std::vector<PinLink> PinsOf(IBaseFilter* filter) {
  std::vector<PinLink> links;
  ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Receive())) || !pins) return links;
  for (;;) {
    IPin* raw = nullptr;
    ULONG fetched = 0;
    if (pins->Next(1, &raw, &fetched) != S_OK || fetched != 1) break;
    PinLink link{ComPtr<IPin>::Attach(raw), PINDIR_INPUT, {}};
    raw->QueryDirection(&link.direction);
    raw->ConnectedTo(link.peer.Receive());
    links.push_back(std::move(link));
  }
  return links;
}

// QueryPinInfo returns pFilter with a reference already added, so Attach adopts it instead of
// adding another; on failure the result is empty.
ComPtr<IBaseFilter> FilterOfPin(IPin* pin) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return {};
  return ComPtr<IBaseFilter>::Attach(info.pFilter);
}

// A filter that takes data in and passes nothing on.
bool IsRenderer(IBaseFilter* filter) {
  bool input = false;
  for (const PinLink& link : PinsOf(filter)) {
    // Only connected pins count: an unconnected output doesn't disqualify a filter, and a filter
    // with no connected input is never a renderer. Example: a decoder with connected input and
    // output returns false at its output, while a filter with one connected input and nothing else
    // returns true.
    if (!link.peer) continue;
    if (link.direction == PINDIR_OUTPUT) return false;
    input = true;
  }
  return input;
}

// Returns the filter with an extra reference, which the enumerator's caller then owns and must
// release.
IBaseFilter* HandFilter(const ComPtr<IBaseFilter>& filter) {
  filter->AddRef();
  return filter.Get();
}
using CEnumFilters = SnapshotEnum<IEnumFilters, IBaseFilter, ComPtr<IBaseFilter>, IID_IEnumFilters, HandFilter>;

// Events the graph handles itself. Notify drops them instead of queuing them unless the
// application cancelled their default handling, and it treats EC_COMPLETE apart from the others.
constexpr long kDefaultHandled[] = {EC_COMPLETE,         EC_REPAINT,          EC_NEED_RESTART, EC_DISPLAY_CHANGED,
                                    EC_ACTIVATE,         EC_WINDOW_DESTROYED, EC_STARVATION,   EC_CLOCK_CHANGED};

// Also used by CancelDefaultHandling and RestoreDefaultHandling, which reject any other code with
// E_INVALIDARG.
bool IsDefaultHandled(long code) {
  return std::find(std::begin(kDefaultHandled), std::end(kDefaultHandled), code) != std::end(kDefaultHandled);
}

class CFilterGraph final : public CUnknown,
                           public IFilterGraph2,
                           public IMediaControl,
                           public IMediaEventEx,
                           public IMediaEventSink,
                           public IMediaFilter,
                           public IMediaSeeking,
                           public CMediaPosition,
                           public IVideoWindow,
                           public IBasicVideo,
                           public IBasicAudio,
                           public IAMGraphStreams {
 public:
  // m_EventAvailable is set while events are queued, and m_Completion is set when the run's first
  // ending arrives.
  CFilterGraph(IUnknown* outer) : CUnknown("filter graph", outer), m_EventAvailable(TRUE), m_Completion(TRUE) {}

  // Stops the graph, then removes filters from the back, so each one leaves with its pins
  // disconnected and its graph and clock cleared.
  ~CFilterGraph() override {
    Stop();
    while (!m_Filters.empty()) RemoveFilter(m_Filters.back().filter.Get());
  }

  DECLARE_IUNKNOWN
  TLX_NO_DISPATCH

  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IFilterGraph) return GetInterface(static_cast<IFilterGraph*>(this), object);
    if (iid == IID_IGraphBuilder) return GetInterface(static_cast<IGraphBuilder*>(this), object);
    if (iid == IID_IFilterGraph2) return GetInterface(static_cast<IFilterGraph2*>(this), object);
    if (iid == IID_IMediaControl) return GetInterface(static_cast<IMediaControl*>(this), object);
    if (iid == IID_IMediaEvent) return GetInterface(static_cast<IMediaEvent*>(this), object);
    if (iid == IID_IMediaEventEx) return GetInterface(static_cast<IMediaEventEx*>(this), object);
    if (iid == IID_IMediaEventSink) return GetInterface(static_cast<IMediaEventSink*>(this), object);
    if (iid == IID_IMediaFilter) return GetInterface(static_cast<IMediaFilter*>(this), object);
    if (iid == IID_IPersist) return GetInterface(static_cast<IPersist*>(this), object);
    if (iid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
    if (iid == IID_IMediaPosition) return GetInterface(static_cast<IMediaPosition*>(this), object);
    if (iid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), object);
    if (iid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo*>(this), object);
    if (iid == IID_IBasicAudio) return GetInterface(static_cast<IBasicAudio*>(this), object);
    if (iid == IID_IAMGraphStreams) return GetInterface(static_cast<IAMGraphStreams*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
  }

  // ------------------------------------------------------------ IFilterGraph

  STDMETHODIMP AddFilter(IBaseFilter* filter, LPCWSTR name) override {
    // The same filter can't join twice (E_INVALIDARG).
    if (filter == nullptr) return E_POINTER;
    CAutoLock lock(&m_Lock);
    if (Find(filter) != m_Filters.end()) return E_INVALIDARG;
    HRESULT result = S_OK;
    std::u16string chosen;
    // Unnamed filters get "Filter 1", "Filter 2" and so on, skipping numbers a caller already took
    // by name; m_NameCounter only grows, so a removed filter's number is not reused.
    if (name == nullptr || *name == 0) {
      do {
        chosen = u"Filter " + ToU16(std::to_string(++m_NameCounter));
      } while (FindByName(chosen) != m_Filters.end());
    } else {
      // Names are cut to MAX_FILTER_NAME - 1 characters to leave room for the terminator.
      chosen = std::u16string(name).substr(0, MAX_FILTER_NAME - 1);
      if (FindByName(chosen) != m_Filters.end()) {
        // A name already taken gets the first free numbered suffix.
        std::u16string base = chosen.substr(0, MAX_FILTER_NAME - 6);
        // The base is cut to MAX_FILTER_NAME - 6 so a five-character suffix such as " 0001" still
        // fits. Example: a second "Source" becomes "Source 0001" and a third "Source 0002".
        for (int n = 1; n < 10000; ++n) {
          char suffix[8];
          std::snprintf(suffix, sizeof suffix, " %04d", n);
          chosen = base + ToU16(suffix);
          if (FindByName(chosen) == m_Filters.end()) break;
        }
        // The filter is still added, and this success code tells the caller that its name changed.
        result = VFW_S_DUPLICATE_NAME;
      }
    }
    // The filter learns its graph and name before it is recorded, so a refusal leaves the list
    // unchanged.
    HRESULT hr = filter->JoinFilterGraph(static_cast<IFilterGraph*>(this), chosen.c_str());
    if (FAILED(hr)) return hr;
    m_Filters.push_back({ComPtr<IBaseFilter>(filter), chosen});
    // A filter added after a clock was chosen gets that clock at once.
    if (m_Clock) filter->SetSyncSource(m_Clock.Get());
    return result;
  }

  STDMETHODIMP RemoveFilter(IBaseFilter* filter) override {
    if (filter == nullptr) return E_POINTER;
    CAutoLock lock(&m_Lock);
    auto it = Find(filter);
    if (it == m_Filters.end()) return VFW_E_NOT_FOUND;
    // A paused or running graph is stopped first, so pins are only disconnected in a stopped
    // graph.
    if (m_State != State_Stopped) Stop();
    // Both ends of each connection are disconnected, so the peer filter keeps no link to this one.
    for (PinLink& link : PinsOf(filter)) {
      if (link.peer) link.peer->Disconnect();
      link.pin->Disconnect();
    }
    // keep holds a reference across erase, so the filter stays alive for the final SetSyncSource
    // and JoinFilterGraph calls.
    ComPtr<IBaseFilter> keep = it->filter;
    m_Filters.erase(it);
    // The clock may live in this very filter.
    if (m_Clock) {
      ComPtr<IBaseFilter> owner = m_Clock.As<IBaseFilter>(IID_IBaseFilter);
      if (owner.Get() == filter) {
        m_Clock.Reset();
        // With its clock gone, the graph clears m_ClockChosen so the next start from Stopped picks
        // a default clock again.
        m_ClockChosen = false;
        for (auto& entry : m_Filters) entry.filter->SetSyncSource(nullptr);
      }
    }
    keep->SetSyncSource(nullptr);
    // A null graph and name detach the filter from this graph.
    keep->JoinFilterGraph(nullptr, nullptr);
    return S_OK;
  }

  STDMETHODIMP EnumFilters(IEnumFilters** filters) override {
    if (filters == nullptr) return E_POINTER;
    CAutoLock lock(&m_Lock);
    // The enumerator gets a copy of the list taken under the lock, so filters added or removed
    // later don't change what it returns.
    std::vector<ComPtr<IBaseFilter>> list;
    for (auto& entry : m_Filters) list.push_back(entry.filter);
    *filters = new CEnumFilters(std::move(list));
    return S_OK;
  }

  STDMETHODIMP FindFilterByName(LPCWSTR name, IBaseFilter** filter) override {
    if (name == nullptr || filter == nullptr) return E_POINTER;
    CAutoLock lock(&m_Lock);
    // Names must match exactly. A match is returned with a reference that the caller must release.
    auto it = FindByName(name);
    if (it == m_Filters.end()) {
      *filter = nullptr;
      return VFW_E_NOT_FOUND;
    }
    *filter = it->filter.Get();
    (*filter)->AddRef();
    return S_OK;
  }

  STDMETHODIMP ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override {
    if (out == nullptr || in == nullptr) return E_POINTER;
    CAutoLock lock(&m_Lock);
    if (m_State != State_Stopped) return VFW_E_NOT_STOPPED;
    // Both pins must belong to filters in this graph and face the expected way; the output pin
    // then drives the connection with the optional type.
    HRESULT hr = CheckPinInGraph(out, PINDIR_OUTPUT);
    if (SUCCEEDED(hr)) hr = CheckPinInGraph(in, PINDIR_INPUT);
    if (FAILED(hr)) return hr;
    return out->Connect(in, mt);
  }

  STDMETHODIMP Reconnect(IPin* pin) override { return ReconnectEx(pin, nullptr); }

  // Done at once, so a filter that asks sees the new connection when the
  // call returns. Only a stopped graph reconnects (VFW_E_WRONG_STATE).
  STDMETHODIMP ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) override {
    if (pin == nullptr) return E_POINTER;
    CAutoLock lock(&m_Lock);
    if (m_State != State_Stopped) return VFW_E_WRONG_STATE;
    ComPtr<IPin> peer;
    // A pin that isn't connected can't be reconnected.
    if (FAILED(pin->ConnectedTo(peer.Receive()))) return VFW_E_NOT_CONNECTED;
    PIN_DIRECTION direction;
    pin->QueryDirection(&direction);
    // Either end may be passed in, and the ends are sorted by direction so the output pin always
    // drives Connect.
    ComPtr<IPin> out = direction == PINDIR_OUTPUT ? ComPtr<IPin>(pin) : peer;
    ComPtr<IPin> in = direction == PINDIR_OUTPUT ? peer : ComPtr<IPin>(pin);
    AM_MEDIA_TYPE previous;
    // The current type is saved first so that it can be restored if the new type is refused.
    HRESULT hr = out->ConnectionMediaType(&previous);
    if (FAILED(hr)) return hr;
    out->Disconnect();
    in->Disconnect();
    hr = out->Connect(in.Get(), mt);
    // A refused type leaves the pins as they were, not apart.
    if (FAILED(hr)) out->Connect(in.Get(), &previous);
    // Frees the format block that ConnectionMediaType gave previous; previous itself lives on the
    // stack.
    FreeMediaType(previous);
    return hr;
  }

  STDMETHODIMP Disconnect(IPin* pin) override {
    if (pin == nullptr) return E_POINTER;
    CAutoLock lock(&m_Lock);
    // Only the given pin is disconnected; its peer keeps its side unless the caller disconnects
    // that too.
    return pin->Disconnect();
  }

  STDMETHODIMP SetDefaultSyncSource() override {
    CAutoLock lock(&m_Lock);
    ComPtr<IReferenceClock> clock;
    // Prefers the first renderer in list order that exposes IReferenceClock; filters that aren't
    // renderers are never asked.
    for (auto& entry : m_Filters) {
      if (IsRenderer(entry.filter.Get())) {
        clock = entry.filter.As<IReferenceClock>(IID_IReferenceClock);
        if (clock) break;
      }
    }
    // Without such a renderer, the system clock is created.
    if (!clock) {
      HRESULT hr =
          CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock, clock.ReceiveVoid());
      if (FAILED(hr)) return hr;
    }
    // The clock goes to every filter, and m_ClockChosen is left as it was, so a default pick
    // doesn't count as the application's choice.
    return SetClock(clock.Get());
  }

  // ----------------------------------------------------------- IGraphBuilder

  STDMETHODIMP Connect(IPin* out, IPin* in) override { return ConnectDirect(out, in, nullptr); }
  STDMETHODIMP Render(IPin*) override { return E_NOTIMPL; }
  STDMETHODIMP RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  STDMETHODIMP SetLogFile(DWORD_PTR) override { return S_OK; }
  STDMETHODIMP Abort() override { return S_OK; }
  STDMETHODIMP ShouldOperationContinue() override { return S_OK; }

  // ----------------------------------------------------------- IMediaControl

  STDMETHODIMP Run() override {
    CAutoLock lock(&m_Lock);
    if (m_State == State_Running) return S_OK;
    // A start from Stopped goes through Pause, which picks the clock and resets stream time and
    // completion.
    if (m_State == State_Stopped) {
      HRESULT hr = Pause();
      if (FAILED(hr)) return hr;
    }
    // Stream time goes on from where the pause left it.
    REFERENCE_TIME now = 0;
    if (m_Clock) m_Clock->GetTime(&now);
    // Example: with the clock at 50,000,000 and the pause at stream time 20,000,000, m_RunStart is
    // 30,100,000, so stream time reaches 20,000,000 ten milliseconds (100,000 units) from now.
    // Without a clock, now stays 0.
    m_RunStart = now - m_PausedStreamTime + kStartLatency;
    return ChangeState(State_Running);
  }

  STDMETHODIMP Pause() override {
    CAutoLock lock(&m_Lock);
    if (m_State == State_Paused) return S_OK;
    if (m_State == State_Stopped) {
      // Unless the application chose, the clock is chosen again at each start.
      if (!m_ClockChosen) {
        HRESULT hr = SetDefaultSyncSource();
        if (FAILED(hr)) return hr;
      }
      // A fresh start begins at stream time 0 with completion state cleared.
      m_PausedStreamTime = 0;
      ResetCompletion();
    } else {
      // From Running, the stream time reached is kept so that the next Run carries on from it.
      m_PausedStreamTime = CurrentStreamTime();
    }
    return ChangeState(State_Paused);
  }

  STDMETHODIMP Stop() override {
    CAutoLock lock(&m_Lock);
    if (m_State == State_Stopped) return S_OK;
    HRESULT result = S_OK;
    // Filters stop downstream first. Each is told to stop even after one fails, and the first
    // failure is returned.
    for (IBaseFilter* filter : DownstreamFirst()) {
      HRESULT hr = filter->Stop();
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    // The graph counts as Stopped even when a filter failed to stop.
    m_State = State_Stopped;
    m_PausedStreamTime = 0;
    ResetCompletion();
    return result;
  }

  STDMETHODIMP GetState(LONG milliseconds, OAFilterState* state) override {
    if (state == nullptr) return E_POINTER;
    // The list is copied and the lock released before filters are asked, because each filter's
    // GetState may wait up to its time-out.
    std::vector<ComPtr<IBaseFilter>> filters;
    {
      CAutoLock lock(&m_Lock);
      *state = m_State;
      for (auto& entry : m_Filters) filters.push_back(entry.filter);
    }
    // Each filter gets what is left of the time-out.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONG>(milliseconds < 0 ? 0 : milliseconds);
    HRESULT result = S_OK;
    for (auto& filter : filters) {
      ULONGLONG now = GetTickCount64();
      DWORD left = milliseconds == static_cast<LONG>(INFINITE) ? INFINITE
                   : now >= deadline                             ? 0
                                                                 : static_cast<DWORD>(deadline - now);
      FILTER_STATE filterState;
      HRESULT hr = filter->GetState(left, &filterState);
      // A failing filter ends the query with its error. If any filter is still changing state, the
      // call returns VFW_S_STATE_INTERMEDIATE.
      if (FAILED(hr)) return hr;
      if (hr == VFW_S_STATE_INTERMEDIATE) result = VFW_S_STATE_INTERMEDIATE;
    }
    return result;
  }

  STDMETHODIMP RenderFile(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP AddSourceFilter(BSTR, IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_FilterCollection(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_RegFilterCollection(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP StopWhenReady() override { return E_NOTIMPL; }

  // ------------------------------------------------------------ IMediaFilter

  STDMETHODIMP GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = CLSID_FilterGraph;
    return S_OK;
  }
  // The start time passed in is ignored, and the graph works out its own from its clock.
  STDMETHODIMP Run(REFERENCE_TIME) override { return Run(); }
  STDMETHODIMP GetState(DWORD milliseconds, FILTER_STATE* state) override {
    if (state == nullptr) return E_POINTER;
    OAFilterState s;
    // Example: INFINITE (0xFFFFFFFF) becomes -1 as a LONG, which the LONG overload takes as
    // INFINITE.
    HRESULT hr = GetState(static_cast<LONG>(milliseconds), &s);
    *state = static_cast<FILTER_STATE>(s);
    return hr;
  }
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override {
    CAutoLock lock(&m_Lock);
    // The clock can change only while the graph is stopped.
    if (m_State != State_Stopped) return VFW_E_NOT_STOPPED;
    HRESULT hr = SetClock(clock);
    // Chosen by the application, even when it chose none.
    m_ClockChosen = true;
    return hr;
  }
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override {
    if (clock == nullptr) return E_POINTER;
    CAutoLock lock(&m_Lock);
    *clock = m_Clock.Get();
    // With no clock, *clock is null and the call still succeeds.
    if (*clock != nullptr) (*clock)->AddRef();
    return S_OK;
  }

  // ------------------------------------------------------------- IMediaEvent

  STDMETHODIMP GetEventHandle(OAEVENT* event) override {
    if (event == nullptr) return E_POINTER;
    *event = reinterpret_cast<OAEVENT>(static_cast<HANDLE>(m_EventAvailable));
    return S_OK;
  }

  STDMETHODIMP GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long milliseconds) override {
    if (code == nullptr || param1 == nullptr || param2 == nullptr) return E_POINTER;
    // INFINITE arrives as a 32-bit -1 or widened unsigned; both mean no limit.
    const bool forever = milliseconds < 0 || milliseconds == static_cast<long>(INFINITE);
    // When forever is true, the deadline is not used.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONG>(forever ? 0 : milliseconds);
    for (;;) {
      {
        // The queue is checked again under the lock after every wake, so if another reader took
        // the event first, this call goes back to waiting.
        std::lock_guard lock(m_EventLock);
        if (!m_Events.empty()) {
          Event e = m_Events.front();
          m_Events.pop_front();
          if (m_Events.empty()) m_EventAvailable.Reset();
          *code = e.code;
          *param1 = e.param1;
          *param2 = e.param2;
          return S_OK;
        }
      }
      DWORD wait = INFINITE;
      if (!forever) {
        ULONGLONG now = GetTickCount64();
        // Example: with a 100 ms limit and 40 ms gone, the call waits at most 60 ms more; past the
        // deadline it returns E_ABORT with zeroed outputs.
        if (now >= deadline) break;
        wait = static_cast<DWORD>(deadline - now);
      }
      if (!m_EventAvailable.Wait(wait)) break;
    }
    *code = 0;
    *param1 = *param2 = 0;
    return E_ABORT;
  }

  STDMETHODIMP WaitForCompletion(long milliseconds, long* code) override {
    if (code == nullptr) return E_POINTER;
    *code = 0;
    // Any negative limit waits with no end.
    if (!m_Completion.Wait(milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds))) return E_ABORT;
    std::lock_guard lock(m_EventLock);
    *code = m_CompletionCode;
    return S_OK;
  }

  STDMETHODIMP CancelDefaultHandling(long code) override {
    if (!IsDefaultHandled(code)) return E_INVALIDARG;
    std::lock_guard lock(m_EventLock);
    // Once a code is cancelled it is queued instead of dropped. For EC_COMPLETE, each renderer's
    // report is queued as it arrives, no combined event is made, and WaitForCompletion is not
    // woken by it.
    m_Cancelled.insert(code);
    return S_OK;
  }

  STDMETHODIMP RestoreDefaultHandling(long code) override {
    if (!IsDefaultHandled(code)) return E_INVALIDARG;
    std::lock_guard lock(m_EventLock);
    m_Cancelled.erase(code);
    return S_OK;
  }

  // The graph allocates nothing for event parameters, so there is nothing to free.
  STDMETHODIMP FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }

  STDMETHODIMP SetNotifyWindow(OAHWND, long, LONG_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP SetNotifyFlags(long flags) override {
    // AM_MEDIAEVENT_NONOTIFY is the only flag accepted.
    if ((flags & ~AM_MEDIAEVENT_NONOTIFY) != 0) return E_INVALIDARG;
    std::lock_guard lock(m_EventLock);
    m_NotifyFlags = flags;
    if ((flags & AM_MEDIAEVENT_NONOTIFY) != 0) {
      // Turning notification off drops the queued events, and Queue discards new ones until the
      // flag is cleared; WaitForCompletion still sees run endings.
      m_Events.clear();
      m_EventAvailable.Reset();
    }
    return S_OK;
  }
  STDMETHODIMP GetNotifyFlags(long* flags) override {
    if (flags == nullptr) return E_POINTER;
    std::lock_guard lock(m_EventLock);
    *flags = m_NotifyFlags;
    return S_OK;
  }

  // --------------------------------------------------------- IMediaEventSink

  // From any thread; never calls into filters.
  STDMETHODIMP Notify(long code, LONG_PTR param1, LONG_PTR param2) override {
    std::lock_guard lock(m_EventLock);
    if (code == EC_COMPLETE && !m_Cancelled.contains(EC_COMPLETE)) {
      if (!m_Running) return S_OK;  // a late report from before a stop or seek
      // Reports are told apart by param2, so a renderer that reports twice with the same param2
      // counts once. Example: with two renderers expected, reports with param2 A, A, B complete
      // the run on B.
      m_Completed.insert(param2);
      if (m_CompletionSent || m_Completed.size() < m_RenderersExpected) return S_OK;
      m_CompletionSent = true;
      Complete(EC_COMPLETE, S_OK);
      return Queue(EC_COMPLETE, S_OK, 0);
    }
    // Abort events end the run for WaitForCompletion and are still queued below, because they
    // aren't default-handled.
    if (code == EC_ERRORABORT || code == EC_USERABORT) Complete(code, param1);
    // Default-handled events that the application hasn't cancelled are dropped here.
    if (IsDefaultHandled(code) && !m_Cancelled.contains(code)) return S_OK;
    return Queue(code, param1, param2);
  }

  // ----------------------------------------------------------- IMediaSeeking

  STDMETHODIMP GetCapabilities(DWORD* caps) override {
    if (caps == nullptr) return E_POINTER;
    auto seekers = Seekers();
    if (seekers.empty()) return E_NOTIMPL;
    // The result keeps only the bits every renderer reports, and a renderer whose call fails isn't
    // counted. Example: 0x7 and 0x5 give 0x5.
    DWORD all = ~0u;
    for (auto& s : seekers) {
      DWORD c = 0;
      if (SUCCEEDED(s->GetCapabilities(&c))) all &= c;
    }
    *caps = all;
    return S_OK;
  }
  STDMETHODIMP CheckCapabilities(DWORD* caps) override {
    if (caps == nullptr) return E_POINTER;
    DWORD have;
    HRESULT hr = GetCapabilities(&have);
    if (FAILED(hr)) return hr;
    DWORD asked = *caps;
    *caps &= have;
    // Example: asking for 0x3 with only 0x1 available leaves *caps at 0x1 and returns S_FALSE;
    // with none available the result is E_FAIL.
    if (*caps == asked) return S_OK;
    return *caps != 0 ? S_FALSE : E_FAIL;
  }
  STDMETHODIMP IsFormatSupported(const GUID* format) override {
    if (format == nullptr) return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
  }
  STDMETHODIMP QueryPreferredFormat(GUID* format) override { return GetTimeFormat(format); }
  STDMETHODIMP GetTimeFormat(GUID* format) override {
    if (format == nullptr) return E_POINTER;
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
  }
  STDMETHODIMP IsUsingTimeFormat(const GUID* format) override { return IsFormatSupported(format); }
  STDMETHODIMP SetTimeFormat(const GUID* format) override {
    if (format == nullptr) return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
  }
  STDMETHODIMP GetDuration(LONGLONG* duration) override {
    if (duration == nullptr) return E_POINTER;
    auto seekers = Seekers();
    if (seekers.empty()) return E_NOTIMPL;
    HRESULT result = E_NOTIMPL;
    *duration = 0;
    for (auto& s : seekers) {
      LONGLONG d;
      if (SUCCEEDED(s->GetDuration(&d))) {
        *duration = std::max(*duration, d);
        result = S_OK;
      }
    }
    return result;
  }
  // The answer comes from the first renderer that succeeds.
  STDMETHODIMP GetStopPosition(LONGLONG* stop) override { return First([&](IMediaSeeking* s) { return s->GetStopPosition(stop); }); }
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override {
    return First([&](IMediaSeeking* s) { return s->GetCurrentPosition(current); });
  }
  STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) override {
    if (target == nullptr) return E_POINTER;
    // A null format stands for media time; with only one format, the value passes through
    // unchanged.
    auto isMediaTime = [](const GUID* f) { return f == nullptr || *f == TIME_FORMAT_MEDIA_TIME; };
    if (!isMediaTime(targetFormat) || !isMediaTime(sourceFormat)) return E_INVALIDARG;
    *target = source;
    return S_OK;
  }
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override {
    CAutoLock lock(&m_Lock);
    auto seekers = Seekers();
    if (seekers.empty()) return E_NOTIMPL;
    // Only a change of current position counts as a move, so a change to the stop position alone
    // is passed on without pausing.
    const bool moves = (currentFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning;
    const FILTER_STATE old = m_State;
    // A running graph pauses, seeks (the sources flush) and runs again from
    // a new start, so stream time begins again at the new position.
    if (moves && old == State_Running) Pause();
    HRESULT result = S_OK;
    for (auto& s : seekers) {
      // Every renderer gets the same positions, and the first failure is kept while the rest are
      // still asked.
      HRESULT hr = s->SetPositions(current, currentFlags, stop, stopFlags);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    // After a move in a paused or running graph, stream time and completion start over, so end
    // reports from before the seek don't count.
    if (moves && old != State_Stopped) {
      m_PausedStreamTime = 0;
      ResetCompletion();
      if (old == State_Running) {
        // Run works out a new m_RunStart from the clock, with m_PausedStreamTime now 0.
        HRESULT hr = Run();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      }
    }
    return result;
  }
  STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override {
    return First([&](IMediaSeeking* s) { return s->GetPositions(current, stop); });
  }
  STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override {
    return First([&](IMediaSeeking* s) { return s->GetAvailable(earliest, latest); });
  }
  STDMETHODIMP SetRate(double rate) override {
    // The rate goes to every renderer, and the first failure is returned.
    auto seekers = Seekers();
    if (seekers.empty()) return E_NOTIMPL;
    HRESULT result = S_OK;
    for (auto& s : seekers) {
      HRESULT hr = s->SetRate(rate);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
  }
  STDMETHODIMP GetRate(double* rate) override { return First([&](IMediaSeeking* s) { return s->GetRate(rate); }); }
  STDMETHODIMP GetPreroll(LONGLONG* preroll) override {
    return First([&](IMediaSeeking* s) { return s->GetPreroll(preroll); });
  }

  // ------------------------------------------- IVideoWindow and IBasicVideo

#define TLX_VIDEO_WINDOW_FORWARD(name, params, args)                          \
  STDMETHODIMP name params override {                                         \
    ComPtr<IVideoWindow> target = RendererInterface<IVideoWindow>(IID_IVideoWindow); \
    return target ? target->name args : E_NOINTERFACE;                        \
  }
#define TLX_BASIC_VIDEO_FORWARD(name, params, args)                           \
  STDMETHODIMP name params override {                                         \
    ComPtr<IBasicVideo> target = RendererInterface<IBasicVideo>(IID_IBasicVideo); \
    return target ? target->name args : E_NOINTERFACE;                        \
  }
  // Each generated method forwards to the first renderer that exposes the interface, looked up on
  // every call; with none, it returns E_NOINTERFACE.
  TLX_VIDEO_WINDOW_METHODS(TLX_VIDEO_WINDOW_FORWARD)
  TLX_BASIC_VIDEO_METHODS(TLX_BASIC_VIDEO_FORWARD)
#undef TLX_VIDEO_WINDOW_FORWARD
#undef TLX_BASIC_VIDEO_FORWARD

  // ------------------------------------------------------------- IBasicAudio

  STDMETHODIMP put_Volume(long volume) override {
    // Settings go to every filter that exposes IBasicAudio, renderer or not, while reads come from
    // the first one in list order.
    return ForEachAudio([&](IBasicAudio* a) { return a->put_Volume(volume); });
  }
  STDMETHODIMP get_Volume(long* volume) override {
    auto all = AudioFilters();
    return all.empty() ? E_NOTIMPL : all.front()->get_Volume(volume);
  }
  STDMETHODIMP put_Balance(long balance) override {
    return ForEachAudio([&](IBasicAudio* a) { return a->put_Balance(balance); });
  }
  STDMETHODIMP get_Balance(long* balance) override {
    auto all = AudioFilters();
    return all.empty() ? E_NOTIMPL : all.front()->get_Balance(balance);
  }

  // --------------------------------------------------------- IAMGraphStreams

  STDMETHODIMP FindUpstreamInterface(IPin* pin, REFIID iid, void** object, DWORD) override {
    if (pin == nullptr || object == nullptr) return E_POINTER;
    *object = nullptr;
    CAutoLock lock(&m_Lock);
    // visited keeps the walk from passing through any filter twice.
    std::set<IBaseFilter*> visited;
    return FindUpstream(pin, iid, object, visited) ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP SyncUsingStreamOffset(BOOL use) override {
    m_SyncUsingStreamOffset = use;
    return S_OK;
  }
  STDMETHODIMP SetMaxGraphLatency(REFERENCE_TIME latency) override {
    m_MaxGraphLatency = latency;
    return S_OK;
  }

 protected:
  IMediaSeeking* Seeking() override { return this; }

 private:
  // A graph member together with its name, which is unique within this graph.
  struct Entry {
    ComPtr<IBaseFilter> filter;
    std::u16string name;
  };
  struct Event {
    long code;
    LONG_PTR param1;
    LONG_PTR param2;
  };

  // So the first samples, stamped at stream time 0, are not already late.
  static constexpr REFERENCE_TIME kStartLatency = 10 * 10000;

  // Widens each byte to one UTF-16 unit, so the input must be ASCII; the callers pass digits,
  // spaces and letters.
  static std::u16string ToU16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

  std::vector<Entry>::iterator Find(IBaseFilter* filter) {
    return std::find_if(m_Filters.begin(), m_Filters.end(), [&](const Entry& e) { return e.filter.Get() == filter; });
  }
  std::vector<Entry>::iterator FindByName(const std::u16string& name) {
    return std::find_if(m_Filters.begin(), m_Filters.end(), [&](const Entry& e) { return e.name == name; });
  }

  HRESULT CheckPinInGraph(IPin* pin, PIN_DIRECTION expected) {
    ComPtr<IBaseFilter> owner = FilterOfPin(pin);
    if (!owner || Find(owner.Get()) == m_Filters.end()) return VFW_E_NOT_FOUND;
    PIN_DIRECTION direction;
    if (FAILED(pin->QueryDirection(&direction)) || direction != expected) return VFW_E_INVALID_DIRECTION;
    return S_OK;
  }

  HRESULT SetClock(IReferenceClock* clock) {
    // Every filter gets the clock even if one refuses, and the first failure is returned; a null
    // clock clears it from all filters.
    m_Clock = ComPtr<IReferenceClock>(clock);
    HRESULT result = S_OK;
    for (auto& entry : m_Filters) {
      HRESULT hr = entry.filter->SetSyncSource(clock);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
  }

  REFERENCE_TIME CurrentStreamTime() {
    // Without a clock, stream time doesn't move.
    if (!m_Clock) return m_PausedStreamTime;
    REFERENCE_TIME now = 0;
    m_Clock->GetTime(&now);
    REFERENCE_TIME t = now - m_RunStart;
    // Before the run start, within kStartLatency of Run, the result is held at 0.
    return t > 0 ? t : 0;
  }

  // The filters ordered so every filter comes before those upstream of it.
  std::vector<IBaseFilter*> DownstreamFirst() {
    // Maps each graph filter to the filters that its connected output pins feed.
    std::map<IBaseFilter*, std::vector<IBaseFilter*>> downstream;
    for (auto& entry : m_Filters) {
      auto& next = downstream[entry.filter.Get()];
      for (PinLink& link : PinsOf(entry.filter.Get())) {
        if (link.direction != PINDIR_OUTPUT || !link.peer) continue;
        ComPtr<IBaseFilter> peer = FilterOfPin(link.peer.Get());
        if (peer) next.push_back(peer.Get());
      }
    }
    std::vector<IBaseFilter*> order;
    std::set<IBaseFilter*> done;
    std::set<IBaseFilter*> active;
    // Post-order visit: a filter is added only after everything it feeds, and active breaks cycles
    // while peers outside the graph are skipped. Example: source, decoder, renderer in a chain
    // gives the order renderer, decoder, source.
    std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* f) {
      if (done.contains(f) || active.contains(f)) return;
      active.insert(f);
      for (IBaseFilter* d : downstream[f]) {
        if (downstream.contains(d)) visit(d);
      }
      active.erase(f);
      done.insert(f);
      order.push_back(f);
    };
    for (auto& entry : m_Filters) visit(entry.filter.Get());
    return order;
  }

  // Changes every filter's state, downstream first; when one fails, every
  // filter goes back to Stopped and its result is returned.
  HRESULT ChangeState(FILTER_STATE target) {
    HRESULT result = S_OK;
    std::vector<IBaseFilter*> order = DownstreamFirst();
    size_t renderers = 0;
    // Renderers are counted now, so the number of EC_COMPLETE reports needed matches the graph's
    // wiring at this state change.
    for (IBaseFilter* f : order) renderers += IsRenderer(f) ? 1 : 0;
    {
      // Before any filter moves: a renderer may report the end at once.
      std::lock_guard lock(m_EventLock);
      m_RenderersExpected = renderers;
      // Lets Notify accept end reports, and stays set for both Pause and Run until ResetCompletion
      // clears it.
      m_Running = true;
    }
    for (IBaseFilter* f : order) {
      HRESULT hr = target == State_Running ? f->Run(m_RunStart) : f->Pause();
      if (FAILED(hr)) {
        // Every filter is stopped, including those not yet moved, and the graph falls back to
        // Stopped.
        for (IBaseFilter* g : order) g->Stop();
        m_State = State_Stopped;
        m_PausedStreamTime = 0;
        ResetCompletion();
        return hr;
      }
      if (hr == S_FALSE) result = S_FALSE;  // still on its way
    }
    m_State = target;
    return result;
  }

  // Clears completion state for a new run; reports are ignored until ChangeState sets m_Running
  // again.
  void ResetCompletion() {
    std::lock_guard lock(m_EventLock);
    m_Completed.clear();
    m_CompletionSent = false;
    m_Running = false;
    m_CompletionCode = 0;
    m_Completion.Reset();
  }

  // Under m_EventLock.
  HRESULT Queue(long code, LONG_PTR param1, LONG_PTR param2) {
    // With notification off nothing is queued, but S_OK is still returned.
    if ((m_NotifyFlags & AM_MEDIAEVENT_NONOTIFY) != 0) return S_OK;
    m_Events.push_back({code, param1, param2});
    m_EventAvailable.Set();
    return S_OK;
  }
  // The first of the run's endings is the one WaitForCompletion reports: a
  // renderer's completion after an error does not make the run a clean one.
  void Complete(long code, LONG_PTR) {
    if (m_CompletionCode != 0) return;
    m_CompletionCode = code;
    m_Completion.Set();
  }

  // Renderers are found by their connections at call time, so rewiring changes which filters
  // count.
  std::vector<ComPtr<IBaseFilter>> Renderers() {
    CAutoLock lock(&m_Lock);
    std::vector<ComPtr<IBaseFilter>> renderers;
    for (auto& entry : m_Filters) {
      if (IsRenderer(entry.filter.Get())) renderers.push_back(entry.filter);
    }
    return renderers;
  }

  // Returns the first renderer in list order that exposes T, or an empty pointer when none does.
  template <typename T>
  ComPtr<T> RendererInterface(REFIID iid) {
    for (auto& r : Renderers()) {
      ComPtr<T> found = r.As<T>(iid);
      if (found) return found;
    }
    return {};
  }

  // Only renderers are asked for seeking.
  std::vector<ComPtr<IMediaSeeking>> Seekers() {
    std::vector<ComPtr<IMediaSeeking>> seekers;
    for (auto& r : Renderers()) {
      ComPtr<IMediaSeeking> s = r.As<IMediaSeeking>(IID_IMediaSeeking);
      if (s) seekers.push_back(s);
    }
    return seekers;
  }

  // Calls each seeker until one succeeds; otherwise it returns the last failure, or E_NOTIMPL when
  // there are no seekers.
  template <typename F>
  HRESULT First(F&& call) {
    HRESULT result = E_NOTIMPL;
    for (auto& s : Seekers()) {
      result = call(s.Get());
      if (SUCCEEDED(result)) return result;
    }
    return result;
  }

  std::vector<ComPtr<IBasicAudio>> AudioFilters() {
    CAutoLock lock(&m_Lock);
    std::vector<ComPtr<IBasicAudio>> all;
    for (auto& entry : m_Filters) {
      ComPtr<IBasicAudio> audio = entry.filter.As<IBasicAudio>(IID_IBasicAudio);
      if (audio) all.push_back(audio);
    }
    return all;
  }

  template <typename F>
  HRESULT ForEachAudio(F&& call) {
    auto all = AudioFilters();
    if (all.empty()) return E_NOTIMPL;
    HRESULT result = S_OK;
    for (auto& a : all) {
      HRESULT hr = call(a.Get());
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
  }

  // Depth-first walk against the data flow: the pin's peer, then the peer's filter, then each
  // input pin of that filter in turn. The first object that exposes iid wins and fills *object,
  // and an unconnected pin ends that branch.
  bool FindUpstream(IPin* pin, REFIID iid, void** object, std::set<IBaseFilter*>& visited) {
    ComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.Receive()))) return false;
    if (SUCCEEDED(peer->QueryInterface(iid, object))) return true;
    ComPtr<IBaseFilter> filter = FilterOfPin(peer.Get());
    if (!filter || !visited.insert(filter.Get()).second) return false;
    if (SUCCEEDED(filter->QueryInterface(iid, object))) return true;
    for (PinLink& link : PinsOf(filter.Get())) {
      if (link.direction == PINDIR_INPUT && FindUpstream(link.pin.Get(), iid, object, visited)) return true;
    }
    return false;
  }

  CCritSec m_Lock;
  std::vector<Entry> m_Filters;
  // Only grows; see AddFilter.
  int m_NameCounter = 0;
  FILTER_STATE m_State = State_Stopped;
  ComPtr<IReferenceClock> m_Clock;
  // True once the application calls SetSyncSource, even with null; Pause then keeps the chosen
  // clock.
  bool m_ClockChosen = false;
  // Clock time at which stream time is 0 in the current run.
  REFERENCE_TIME m_RunStart = 0;
  // Stream time saved at the last pause, which Run adds back.
  REFERENCE_TIME m_PausedStreamTime = 0;
  BOOL m_SyncUsingStreamOffset = FALSE;
  REFERENCE_TIME m_MaxGraphLatency = 0;

  // Guards the event queue and the completion fields below; Notify takes only this lock and never
  // m_Lock.
  std::mutex m_EventLock;
  std::deque<Event> m_Events;
  CAMEvent m_EventAvailable;
  CAMEvent m_Completion;
  long m_CompletionCode = 0;
  std::set<long> m_Cancelled;
  long m_NotifyFlags = 0;
  // param2 values from this run's EC_COMPLETE reports.
  std::set<LONG_PTR> m_Completed;
  size_t m_RenderersExpected = 0;
  // Ensures one combined EC_COMPLETE per run.
  bool m_CompletionSent = false;
  bool m_Running = false;
};

}  // namespace

// The graph starts stopped with no filters, and hr is left untouched.
CUnknown* CreateFilterGraph(IUnknown* outer, HRESULT*) { return new CFilterGraph(outer); }

}  // namespace tlx::dshow
