/*
 * Implements the base pins of a DirectShow-style filter graph: CBasePin negotiates and holds a
 * connection, CBaseOutputPin adds allocator choice and delivers samples and stream events
 * downstream, and CBaseInputPin takes allocators and samples from upstream. An outgoing connection
 * runs Connect, then AgreeMediaType, then TryMediaTypes, then AttemptConnection. That last step
 * calls CheckConnect, CheckProposedType, SetMediaType, the peer's ReceiveConnection and then
 * CompleteConnect, and unwinds through BreakConnect on failure. While connected, m_Connected holds
 * one reference on the peer. A pin's reference count is its filter's. The enumerator traits at the
 * end fetch pins and media types by index.
 */
#include "dshow/base_pin.h"

#include <cstring>

#include "com/class_registry.h"
#include "dshow/media_sample.h"

// Copies at most size - 1 characters and always writes a terminator, so size must be at least 1; a
// 200-character name in a 128-slot buffer keeps 127.
void CopyPinName(const std::u16string& name, WCHAR* buffer, size_t size) {
  size_t n = name.size() < size - 1 ? name.size() : size - 1;
  std::memcpy(buffer, name.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
}

// Copies the terminator as well. The result comes from the COM task allocator and is freed with
// CoTaskMemFree; it is nullptr when allocation fails.
LPWSTR CoTaskStringCopy(const std::u16string& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return copy;
}

// ---------------------------------------------------------------- CBasePin

CBasePin::CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT*, LPCWSTR name,
                   PIN_DIRECTION direction)
    : CUnknown(objectName, nullptr),
      m_pName(name != nullptr ? name : u""),
      m_dir(direction),
      m_pLock(lock),
      m_pFilter(filter) {}

// Releases the peer reference still held if the pin is destroyed while connected.
CBasePin::~CBasePin() {
  if (m_Connected != nullptr) m_Connected->Release();
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPin) return GetInterface(static_cast<IPin*>(this), object);
  if (iid == IID_IQualityControl) return GetInterface(static_cast<IQualityControl*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// Counting goes to the filter, so a pin lives as long as its filter, and the value returned is the
// filter's count.
ULONG CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }
ULONG CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

// The format block is checked first. Any result from CheckMediaType other than S_OK, S_FALSE
// included, becomes VFW_E_TYPE_NOT_ACCEPTED, so callers see only S_OK or that error.
HRESULT CBasePin::CheckProposedType(const CMediaType* mt) {
  if (!IsFormatBlockValid(*mt)) return VFW_E_TYPE_NOT_ACCEPTED;
  HRESULT hr = CheckMediaType(mt);
  return hr == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Starts an outgoing connection to `receivePin`, optionally limited to type `mt`.
HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
  if (receivePin == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  PIN_DIRECTION direction;
  // This refuses early only when the peer answers; a failing QueryDirection lets the attempt go
  // on, and CheckConnect then reports it.
  if (SUCCEEDED(receivePin->QueryDirection(&direction)) && direction == m_dir) return VFW_E_INVALID_DIRECTION;
  CMediaType partial;
  if (mt != nullptr) {
    if (FAILED(partial.Set(*mt))) return E_OUTOFMEMORY;
  } else {
    // No type given means any type: a null major type marks it partial, so AgreeMediaType
    // enumerates candidates.
    partial.majortype = GUID_NULL;
  }
  return AgreeMediaType(receivePin, &partial);
}

// A fully specified type is tried on its own. Otherwise there are two passes: with
// m_bTryMyTypesFirst TRUE, pass 0 has `mine` true and uses this pin's types, and pass 1 uses the
// peer's; with FALSE the order reverses. A pass whose enumerator cannot be had is skipped.
HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* mt) {
  if (!mt->IsPartiallySpecified()) return AttemptConnection(receivePin, mt);
  HRESULT firstError = VFW_E_NO_ACCEPTABLE_TYPES;
  for (int pass = 0; pass < 2; ++pass) {
    bool mine = (pass == 0) == (m_bTryMyTypesFirst != FALSE);
    IEnumMediaTypes* types = nullptr;
    HRESULT hr = mine ? EnumMediaTypes(&types) : receivePin->EnumMediaTypes(&types);
    if (FAILED(hr) || types == nullptr) continue;
    hr = TryMediaTypes(receivePin, mt, types);
    types->Release();
    if (SUCCEEDED(hr)) return S_OK;
    // A refusal more telling than "no type fits" is kept and reported.
    if (hr != VFW_E_NO_ACCEPTABLE_TYPES && firstError == VFW_E_NO_ACCEPTABLE_TYPES) firstError = hr;
  }
  return firstError;
}

// Reads at most kMostMediaTypesRead types and stops at the first Next that is not S_OK. Each
// candidate is copied, and the enumerator's allocation is deleted before the candidate is used.
HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types) {
  if (FAILED(types->Reset())) return VFW_E_NO_ACCEPTABLE_TYPES;
  HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
  for (int read = 0; read < kMostMediaTypesRead; ++read) {
    AM_MEDIA_TYPE* next = nullptr;
    ULONG fetched = 0;
    if (types->Next(1, &next, &fetched) != S_OK || fetched != 1 || next == nullptr) break;
    CMediaType candidate(*next);
    DeleteMediaType(next);
    // With a null major type every candidate is tried; otherwise only those matching the partial
    // type.
    if (partial->majortype != GUID_NULL && !candidate.MatchesPartial(partial)) continue;
    HRESULT hr = AttemptConnection(receivePin, &candidate);
    if (SUCCEEDED(hr)) return S_OK;
    // Plain refusals are not kept; the first other error is, so a more telling cause is reported.
    if (hr != VFW_E_TYPE_NOT_ACCEPTED && hr != E_FAIL && result == VFW_E_NO_ACCEPTABLE_TYPES) result = hr;
  }
  return result;
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* mt) {
  HRESULT hr = CheckConnect(receivePin);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckProposedType(mt);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  // The peer is held before SetMediaType and the peer's ReceiveConnection, so it is already set
  // during those calls and during CompleteConnect.
  m_Connected = receivePin;
  m_Connected->AddRef();
  hr = SetMediaType(mt);
  if (SUCCEEDED(hr)) {
    hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), mt);
    if (SUCCEEDED(hr)) {
      hr = CompleteConnect(receivePin);
      if (SUCCEEDED(hr)) return S_OK;
      // The peer had already accepted, so it is told to disconnect when this side cannot finish.
      receivePin->Disconnect();
    }
  }
  BreakConnect();
  m_Connected->Release();
  m_Connected = nullptr;
  return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
}

// The passive side of a connection. It makes the same checks as Connect and AttemptConnection but
// calls nothing back on the connector; the type is copied first, so a failed copy reports
// E_OUTOFMEMORY.
HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) {
  if (connector == nullptr || mt == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  CMediaType type;
  if (FAILED(type.Set(*mt))) {
    BreakConnect();
    return E_OUTOFMEMORY;
  }
  hr = CheckProposedType(&type);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  m_Connected = connector;
  m_Connected->AddRef();
  hr = SetMediaType(&type);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(connector);
    if (SUCCEEDED(hr)) return S_OK;
  }
  BreakConnect();
  m_Connected->Release();
  m_Connected = nullptr;
  return hr;
}

// Refused unless stopped. DisconnectInternal has no such check and returns S_FALSE when there is
// nothing to disconnect.
HRESULT CBasePin::Disconnect() {
  CAutoLock lock(m_pLock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  return DisconnectInternal();
}

HRESULT CBasePin::DisconnectInternal() {
  CAutoLock lock(m_pLock);
  if (m_Connected == nullptr) return S_FALSE;
  HRESULT hr = BreakConnect();
  // When BreakConnect fails, the peer stays held and the pin stays connected.
  if (FAILED(hr)) return hr;
  m_Connected->Release();
  m_Connected = nullptr;
  return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  *pin = m_Connected;
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  m_Connected->AddRef();
  return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected == nullptr) {
    // Zeroed when not connected; otherwise the caller gets a copy of m_mt.
    std::memset(mt, 0, sizeof *mt);
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(mt, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info) {
  if (info == nullptr) return E_POINTER;
  // The filter reference taken here belongs to the caller. The name is cut to MAX_PIN_NAME - 1
  // characters.
  info->pFilter = m_pFilter;
  m_pFilter->AddRef();
  CopyPinName(m_pName, info->achName, MAX_PIN_NAME);
  info->dir = m_dir;
  return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction) {
  if (direction == nullptr) return E_POINTER;
  *direction = m_dir;
  return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  *id = CoTaskStringCopy(m_pName);
  return *id != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return E_POINTER;
  CMediaType type;
  if (FAILED(type.Set(*mt))) return E_OUTOFMEMORY;
  // Refusal is S_FALSE rather than an error code, unlike Connect.
  return CheckProposedType(&type) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
  if (types == nullptr) return E_POINTER;
  *types = new CEnumMediaTypes(this, nullptr);
  return S_OK;
}

HRESULT CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

HRESULT CBasePin::EndOfStream() { return S_OK; }

// The segment is only recorded; it is not passed to any peer here.
HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  m_tStart = start;
  m_tStop = stop;
  m_dRate = rate;
  return S_OK;
}

HRESULT CBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

HRESULT CBasePin::SetSink(IQualityControl* sink) {
  CAutoLock lock(m_pLock);
  // Kept as a plain pointer; no reference is taken.
  m_pQSink = sink;
  return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* mt) { return m_mt.Set(*mt); }

// Checks only that the peer's direction differs; a failing QueryDirection is passed back as it is.
HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION direction;
  HRESULT hr = pin->QueryDirection(&direction);
  if (FAILED(hr)) return hr;
  return direction == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

// Hooks for subclasses; these defaults do nothing, accept, and offer no types.
HRESULT CBasePin::BreakConnect() { return S_OK; }
HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }
HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

// Clears the run-time error so that the next run does not start failed.
HRESULT CBasePin::Inactive() {
  m_bRunTimeError = FALSE;
  return S_OK;
}

HRESULT CBasePin::Run(REFERENCE_TIME) { return S_OK; }

// ---------------------------------------------------------- CBaseOutputPin

CBaseOutputPin::CBaseOutputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr,
                               LPCWSTR name)
    : CBasePin(objectName, filter, lock, hr, name, PINDIR_OUTPUT) {}

// Releases whatever a connection left held.
CBaseOutputPin::~CBaseOutputPin() {
  if (m_pAllocator != nullptr) m_pAllocator->Release();
  if (m_pInputPin != nullptr) m_pInputPin->Release();
}

// The peer must also expose IMemInputPin. Any earlier input pin is released before the new one
// replaces it, since AttemptConnection calls this once per candidate type.
HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  IMemInputPin* input = nullptr;
  if (FAILED(pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input)))) return E_NOINTERFACE;
  if (m_pInputPin != nullptr) m_pInputPin->Release();
  m_pInputPin = input;
  return S_OK;
}

namespace {

// Lets go of a pin's allocator, decommitted so its buffers are freed.
void DropAllocator(IMemAllocator*& allocator) {
  // Decommit comes before Release so that the allocator's buffers are freed even if other
  // references remain.
  if (allocator == nullptr) return;
  allocator->Decommit();
  allocator->Release();
  allocator = nullptr;
}

}  // namespace

// Called on every failed attempt and on disconnect; it drops both the allocator and the input pin.
HRESULT CBaseOutputPin::BreakConnect() {
  DropAllocator(m_pAllocator);
  if (m_pInputPin != nullptr) {
    m_pInputPin->Release();
    m_pInputPin = nullptr;
  }
  return S_OK;
}

// Runs only after the peer has accepted the type. Its failure makes AttemptConnection disconnect
// the peer.
HRESULT CBaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin, &m_pAllocator); }

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  if (pin == nullptr) return VFW_E_NOT_CONNECTED;
  ALLOCATOR_PROPERTIES request{};
  // A zero alignment becomes 1.
  pin->GetAllocatorRequirements(&request);  // a pin without requirements leaves them zero
  if (request.cbAlign == 0) request.cbAlign = 1;

  // The input pin's allocator first, then our own; one that cannot be sized
  // or is refused is let go.
  auto settle = [&](HRESULT hr) {
    // A call that succeeds but gives no allocator counts as VFW_E_NO_ALLOCATOR. DecideBufferSize,
    // supplied by the subclass, sizes it, and NotifyAllocator is told the buffers are not
    // read-only.
    if (SUCCEEDED(hr) && *allocator == nullptr) hr = VFW_E_NO_ALLOCATOR;
    if (SUCCEEDED(hr)) hr = DecideBufferSize(*allocator, &request);
    if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(*allocator, FALSE);
    if (SUCCEEDED(hr)) return S_OK;
    if (*allocator != nullptr) {
      (*allocator)->Release();
      *allocator = nullptr;
    }
    return hr;
  };
  *allocator = nullptr;
  // The input pin's allocator is tried first; if any step fails, a newly created CMemAllocator
  // goes through the same steps. On success, *allocator holds one reference.
  if (SUCCEEDED(settle(pin->GetAllocator(allocator)))) return S_OK;
  return settle(InitAllocator(allocator));
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator) { return CMemAllocator::Create(allocator); }

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
  // Buffers come from the allocator chosen in DecideAllocator, which Active commits.
  if (m_pAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  if (m_pInputPin == nullptr) return VFW_E_NOT_CONNECTED;
  // Hands the sample straight to the peer's Receive on the caller's thread and returns its result.
  return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  // Stream events go to the connected IPin, not through IMemInputPin.
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  return m_Connected->NewSegment(start, stop, rate);
}

HRESULT CBaseOutputPin::Active() {
  // Fails when no allocator was chosen, meaning no connection completed.
  if (m_pAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
  // The run-time error is cleared even when there is no allocator to decommit.
  m_bRunTimeError = FALSE;
  if (m_pAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Decommit();
}

// ----------------------------------------------------------- CBaseInputPin

CBaseInputPin::CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr,
                             LPCWSTR name)
    : CBasePin(objectName, filter, lock, hr, name, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (m_pAllocator != nullptr) m_pAllocator->Release();
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  // Adds IMemInputPin to the interfaces of CBasePin.
  if (iid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), object);
  return CBasePin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  // Creates an allocator only on first use. Afterwards both the pin and the caller hold a
  // reference.
  if (m_pAllocator == nullptr) {
    HRESULT hr = CMemAllocator::Create(&m_pAllocator);
    if (FAILED(hr)) return hr;
  }
  *allocator = m_pAllocator;
  m_pAllocator->AddRef();
  return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  // The new allocator is AddRef'd before the old one is released, so notifying the same allocator
  // twice keeps it alive. readOnly is recorded for later use.
  allocator->AddRef();
  if (m_pAllocator != nullptr) m_pAllocator->Release();
  m_pAllocator = allocator;
  m_bReadOnly = readOnly;
  return S_OK;
}

// DecideAllocator ignores this result, so the requirements stay zero apart from an alignment of 1.
HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

// Checks in this order: not connected, stopped, flushing, then failed. Flushing gives S_FALSE,
// which Receive and ReceiveMultiple pass back without touching the sample.
HRESULT CBaseInputPin::CheckStreaming() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bFlushing) return S_FALSE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

// The base class only checks state and type changes; subclasses handle the data.
HRESULT CBaseInputPin::Receive(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  AM_MEDIA_TYPE* changed = nullptr;
  if (sample->GetMediaType(&changed) == S_OK && changed != nullptr) {
    CMediaType type(*changed);
    DeleteMediaType(changed);
    // A refused new type sets the run-time error, ends the stream and sends EC_ERRORABORT to the
    // filter. Later samples get VFW_E_RUNTIME_ERROR until EndFlush or Inactive clears it.
    if (CheckProposedType(&type) != S_OK) {
      // A stream whose type turns unacceptable cannot go on.
      m_bRunTimeError = TRUE;
      EndOfStream();
      m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
      return VFW_E_INVALIDMEDIATYPE;
    }
    hr = SetMediaType(&type);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** samples, long count, long* processed) {
  if (samples == nullptr || processed == nullptr) return E_POINTER;
  HRESULT hr = S_OK;
  *processed = 0;
  // Stops at the first result that is not S_OK, for example S_FALSE while flushing. *processed
  // counts the samples accepted before that point, and that result is returned.
  while (count-- > 0) {
    hr = Receive(samples[*processed]);
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

// S_OK reports that Receive may block.
HRESULT CBaseInputPin::ReceiveCanBlock() { return S_OK; }

HRESULT CBaseInputPin::BeginFlush() {
  CAutoLock lock(m_pLock);
  m_bFlushing = TRUE;
  return S_OK;
}

HRESULT CBaseInputPin::EndFlush() {
  CAutoLock lock(m_pLock);
  m_bFlushing = FALSE;
  // Ending a flush also clears a run-time error left by a refused type.
  m_bRunTimeError = FALSE;
  return S_OK;
}

// Gives the allocator back, decommitted, when the connection ends.
HRESULT CBaseInputPin::BreakConnect() {
  DropAllocator(m_pAllocator);
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  m_bRunTimeError = FALSE;
  if (m_pAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
  m_bFlushing = FALSE;
  return m_pAllocator->Decommit();
}

// -------------------------------------------------------------- enumerators

bool PinEnumTraits::Get(CBaseFilter* filter, int index, IPin** pin) {
  // An index at or past the pin count ends the enumeration. A pin that is found is returned with a
  // reference for the caller.
  if (index >= filter->GetPinCount()) return false;
  CBasePin* found = filter->GetPin(index);
  if (found == nullptr) return false;
  found->AddRef();
  *pin = found;
  return true;
}

// Any result other than S_OK from GetMediaType ends the enumeration. The type is made with
// CreateMediaType, so the caller frees it with DeleteMediaType.
bool MediaTypeEnumTraits::Get(CBasePin* pin, int index, AM_MEDIA_TYPE** type) {
  CMediaType mt;
  if (pin->GetMediaType(index, &mt) != S_OK) return false;
  *type = CreateMediaType(&mt);
  return *type != nullptr;
}
