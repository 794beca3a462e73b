/*
 * Two pins pass their connection, type and streaming calls on to the owning filter, which checks
 * types, sizes the output buffers and turns each received sample into a delivered one. Receive and
 * EndOfStream run under m_csReceive and flushes under m_csFilter, so Stop can shut the input, then
 * take m_csReceive to wait out a sample in progress. The copying filter gets a buffer from the
 * output pin, copies the input sample's flags and times into it, lets Transform fill it and
 * delivers it. The in-place filter transforms the incoming sample itself, copying it only when the
 * allocators differ or read-only data would be changed. Its output pin offers the types upstream
 * accepts and reconnects the input when another one is chosen. The output pin connects only after
 * the input pin.
 */
#include "dshow/transform_filter.h"

#include <algorithm>
#include <cstring>

// ------------------------------------------------------- CTransformInputPin

CTransformInputPin::CTransformInputPin(const char* objectName, CTransformFilter* filter, HRESULT* hr, LPCWSTR name)
    : CBaseInputPin(objectName, filter, &filter->m_csFilter, hr, name), m_pTransformFilter(filter) {}

HRESULT CTransformInputPin::CheckConnect(IPin* pin) {
  // The filter's check runs first; if it fails, the base pin's check is never reached.
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::BreakConnect() {
  // The filter is told before the base pin drops the connection, and the filter's result is not
  // used.
  m_pTransformFilter->BreakConnect(PINDIR_INPUT);
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, receivePin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* mt) {
  HRESULT hr = m_pTransformFilter->CheckInputType(mt);
  // S_FALSE from CheckInputType means the type was refused; any other result that is not S_OK is
  // passed back unchanged.
  if (hr != S_OK) return hr == S_FALSE ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  // With the output connected, the new input must still suit it.
  CTransformOutputPin* out = m_pTransformFilter->m_pOutput;
  if (out != nullptr && out->IsConnected()) return m_pTransformFilter->CheckTransform(mt, &out->CurrentMediaType());
  return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* mt) {
  // The base pin stores the type first, so the filter's SetMediaType can already read it as the
  // pin's current type.
  HRESULT hr = CBaseInputPin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_INPUT, mt);
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample) {
  // Holding m_csReceive across both Receive calls is what lets Stop wait for a sample in progress.
  // A result from the base pin other than S_OK (for instance while stopped or flushing) ends the
  // call before any transform.
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_pTransformFilter->Receive(sample);
}

HRESULT CTransformInputPin::EndOfStream() {
  // Taken under the same lock as samples, so the end of stream cannot overtake a sample still
  // being transformed.
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pTransformFilter->EndOfStream();
}

HRESULT CTransformInputPin::BeginFlush() {
  // Takes m_csFilter, not m_csReceive, so a flush can begin while a Receive is still running.
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush() {
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  // The reverse of BeginFlush: downstream ends its flush before this pin leaves its own flush
  // state.
  HRESULT hr = m_pTransformFilter->EndFlush();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::EndFlush();
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // The base pin records the segment; only the filter's result is returned.
  CBasePin::NewSegment(start, stop, rate);
  return m_pTransformFilter->NewSegment(start, stop, rate);
}

// ------------------------------------------------------ CTransformOutputPin

CTransformOutputPin::CTransformOutputPin(const char* objectName, CTransformFilter* filter, HRESULT* hr,
                                         LPCWSTR name)
    : CBaseOutputPin(objectName, filter, &filter->m_csFilter, hr, name), m_pTransformFilter(filter) {}

CTransformOutputPin::~CTransformOutputPin() {
  // Drops the one reference taken when the pass-through was first made.
  if (m_pPosition != nullptr) m_pPosition->Release();
}

HRESULT CTransformOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
    // Made only on the first query for seeking or position, then kept and reused for every later
    // query.
    if (m_pPosition == nullptr) {
      HRESULT hr = S_OK;
      // Aggregated by the pin, so the pass-through answers as the pin.
      auto* passThru = new CPosPassThru("output pass-through", GetOwner(), &hr, m_pTransformFilter->InputPin());
      m_pPosition = passThru->GetInnerUnknown();
      m_pPosition->AddRef();
    }
    return m_pPosition->QueryInterface(iid, object);
  }
  return CBaseOutputPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  // The output pin's types are all derived from the input's current type, so the output cannot
  // connect first.
  if (!m_pTransformFilter->m_pInput->IsConnected()) return E_UNEXPECTED;
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, receivePin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  return m_pTransformFilter->DecideBufferSize(allocator, request);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* mt) {
  CTransformInputPin* in = m_pTransformFilter->m_pInput;
  if (!in->IsConnected()) return E_INVALIDARG;
  // Valid only as a change from the input's current type to the proposed one.
  return m_pTransformFilter->CheckTransform(&in->CurrentMediaType(), mt);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* mt) {
  HRESULT hr = CBaseOutputPin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, mt);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* mt) {
  // Types are offered only once the input is connected, since they are derived from its type.
  if (!m_pTransformFilter->m_pInput->IsConnected()) return E_UNEXPECTED;
  return m_pTransformFilter->GetMediaType(position, mt);
}

HRESULT CTransformOutputPin::Notify(IBaseFilter*, Quality q) {
  HRESULT hr = m_pTransformFilter->AlterQuality(q);
  // S_FALSE from AlterQuality means the filter did not handle the message; any other result is
  // final.
  if (hr != S_FALSE) return hr;
  // Passed to whoever asked for quality messages, else upstream.
  if (m_pQSink != nullptr) return m_pQSink->Notify(m_pTransformFilter, q);
  IPin* upstream = m_pTransformFilter->m_pInput->GetConnected();
  if (upstream == nullptr) return VFW_E_NOT_FOUND;
  IQualityControl* control = nullptr;
  if (FAILED(upstream->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&control)))) {
    return VFW_E_NOT_FOUND;
  }
  hr = control->Notify(m_pTransformFilter, q);
  // Releases the reference taken by QueryInterface before the result is returned.
  control->Release();
  return hr;
}

// --------------------------------------------------------- CTransformFilter

CTransformFilter::CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() {
  // The filter owns both pins and deletes them with itself.
  delete m_pInput;
  delete m_pOutput;
}

void CTransformFilter::CreatePins() {
  HRESULT hr = S_OK;
  // Only a missing pin is made, so pins that already exist are kept.
  if (m_pInput == nullptr) m_pInput = new CTransformInputPin("transform input", this, &hr, u"XForm In");
  if (m_pOutput == nullptr) m_pOutput = new CTransformOutputPin("transform output", this, &hr, u"XForm Out");
}

CBasePin* CTransformFilter::GetPin(int index) {
  {
    CAutoLock lock(&m_csFilter);
    // Pins are made lazily under m_csFilter; index 0 is the input, 1 the output, and any other
    // index gives null.
    if (m_pInput == nullptr || m_pOutput == nullptr) CreatePins();
  }
  if (index == 0) return m_pInput;
  if (index == 1) return m_pOutput;
  return nullptr;
}

HRESULT CTransformFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (pin == nullptr || id == nullptr) return E_POINTER;
  // The fixed identifiers, whatever the pins are called.
  std::u16string name(id);
  // Only exact "In" or "Out" match here; every other identifier goes to the base lookup.
  CBasePin* found = name == u"In" ? GetPin(0) : name == u"Out" ? GetPin(1) : nullptr;
  if (found == nullptr) return CBaseFilter::FindPin(id, pin);
  *pin = found;
  // The caller receives its own reference.
  found->AddRef();
  return S_OK;
}

HRESULT CTransformFilter::Stop() {
  CAutoLock lock(&m_csFilter);
  if (m_State == State_Stopped) return S_OK;
  // Without both connections nothing was started, so the state is set without StopStreaming.
  if (m_pInput == nullptr || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    m_bEOSDelivered = FALSE;
    return S_OK;
  }
  // Stop taking samples first, then wait for the one in progress.
  m_pInput->Inactive();
  CAutoLock receive(&m_csReceive);
  m_pOutput->Inactive();
  HRESULT hr = StopStreaming();
  // If StopStreaming fails, the state stays as it was, so Stop can be called again. Clearing
  // m_bEOSDelivered lets a later Pause send end of stream again.
  if (SUCCEEDED(hr)) {
    m_State = State_Stopped;
    m_bEOSDelivered = FALSE;
  }
  return hr;
}

HRESULT CTransformFilter::Pause() {
  CAutoLock lock(&m_csFilter);
  if (m_State == State_Paused) return S_OK;
  // Makes sure both pins exist before they are used below.
  GetPin(0);
  HRESULT hr = S_OK;
  if (!m_pInput->IsConnected()) {
    // Nothing will come: the stream downstream ends at once.
    if (m_pOutput->IsConnected() && !m_bEOSDelivered) {
      m_pOutput->DeliverEndOfStream();
      m_bEOSDelivered = TRUE;
    }
    m_State = State_Paused;
  } else if (!m_pOutput->IsConnected()) {
    m_State = State_Paused;
  } else {
    const bool starting = m_State == State_Stopped;
    if (starting) {
      CAutoLock receive(&m_csReceive);
      // StartStreaming runs only when leaving Stopped, never from Running to Paused.
      hr = StartStreaming();
    }
    if (SUCCEEDED(hr)) {
      hr = CBaseFilter::Pause();
      // Still stopped, so no Stop will come to undo the start.
      if (FAILED(hr) && starting) {
        CAutoLock receive(&m_csReceive);
        StopStreaming();
      }
    }
  }
  // Reset on every path, failures included.
  m_bSampleSkipped = FALSE;
  m_bQualityChanged = FALSE;
  return hr;
}

// Returns E_UNEXPECTED, which Receive passes back without delivering anything.
HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }

HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* sample, IMediaSample** out) {
  DWORD flags = 0;
  // Delivery-buffer flags carry the sample's sync state and whether the previous sample was
  // skipped.
  if (sample->IsSyncPoint() != S_OK) flags |= AM_GBF_NOTASYNCPOINT;
  if (m_bSampleSkipped) flags |= AM_GBF_PREVFRAMESKIPPED;
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT timeResult = sample->GetTime(&start, &stop);
  bool timed = SUCCEEDED(timeResult);
  HRESULT hr = m_pOutput->GetDeliveryBuffer(out, timed ? &start : nullptr, timed ? &stop : nullptr, flags);
  if (FAILED(hr)) return hr;
  IMediaSample* o = *out;
  // A GetTime success other than S_OK carries a start time only. For example, a sample with start
  // 0 and stop 400000 and S_OK gets both times; one with only a start gets only the start.
  if (timed) o->SetTime(&start, timeResult == S_OK ? &stop : nullptr);
  o->SetSyncPoint(sample->IsSyncPoint() == S_OK);
  // A skipped previous sample makes this output a discontinuity even when the input is not one.
  o->SetDiscontinuity(sample->IsDiscontinuity() == S_OK || m_bSampleSkipped);
  o->SetPreroll(sample->IsPreroll() == S_OK);
  LONGLONG mediaStart, mediaStop;
  if (sample->GetMediaTime(&mediaStart, &mediaStop) == S_OK) o->SetMediaTime(&mediaStart, &mediaStop);
  return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample) {
  IMediaSample* out = nullptr;
  // On failure no buffer is held, so nothing is released.
  HRESULT hr = InitializeOutputSample(sample, &out);
  if (FAILED(hr)) return hr;
  hr = Transform(sample, out);
  // S_OK delivers and clears the skip flag; S_FALSE skips the sample; any other result is returned
  // undelivered and leaves the skip flag as it was.
  if (hr == S_OK) {
    hr = m_pOutput->Deliver(out);
    m_bSampleSkipped = FALSE;
  } else if (hr == S_FALSE) {
    // Skipped on purpose: the next delivered sample is a discontinuity.
    m_bSampleSkipped = TRUE;
    hr = S_OK;
  }
  // The output buffer is released on every path once it has been obtained.
  out->Release();
  return hr;
}

HRESULT CTransformFilter::EndOfStream() { return m_pOutput->DeliverEndOfStream(); }
HRESULT CTransformFilter::BeginFlush() { return m_pOutput->DeliverBeginFlush(); }
HRESULT CTransformFilter::EndFlush() { return m_pOutput->DeliverEndFlush(); }

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // With nothing downstream, the segment is dropped and S_OK returned.
  if (m_pOutput->IsConnected()) return m_pOutput->DeliverNewSegment(start, stop, rate);
  return S_OK;
}

// ------------------------------------------------------ CTransInPlaceFilter

CTransInPlaceFilter::CTransInPlaceFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT*,
                                         bool modifiesData)
    : CTransformFilter(name, outer, clsid), m_bModifiesData(modifiesData) {}

void CTransInPlaceFilter::CreatePins() {
  HRESULT hr = S_OK;
  // Same lazy creation as the copying filter, with in-place pins and other names.
  if (m_pInput == nullptr) m_pInput = new CTransInPlaceInputPin("in-place input", this, &hr, u"Input");
  if (m_pOutput == nullptr) m_pOutput = new CTransInPlaceOutputPin("in-place output", this, &hr, u"Output");
}

HRESULT CTransInPlaceFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  // Exactly one type: the input's current type at position 0, and VFW_S_NO_MORE_ITEMS from
  // position 1 on.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return mt->Set(m_pInput->CurrentMediaType());
}

HRESULT CTransInPlaceFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  // Our own buffers are only used for copies: the same shape as upstream's.
  ALLOCATOR_PROPERTIES wanted = *request;
  if (IMemAllocator* upstream = m_pInput->Allocator()) {
    ALLOCATOR_PROPERTIES props;
    if (SUCCEEDED(upstream->GetProperties(&props))) {
      // Each field takes the larger of the request and upstream. For example, a request of 1
      // buffer of 0 bytes against upstream's 4 of 614400 gives 4 of 614400, with alignment raised
      // to 1.
      if (props.cBuffers > wanted.cBuffers) wanted.cBuffers = props.cBuffers;
      if (props.cbBuffer > wanted.cbBuffer) wanted.cbBuffer = props.cbBuffer;
    }
  }
  if (wanted.cBuffers < 1) wanted.cBuffers = 1;
  if (wanted.cbBuffer < 1) wanted.cbBuffer = 1;
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  ALLOCATOR_PROPERTIES actual;
  HRESULT hr = allocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  // Fails if the allocator settled on buffers smaller than wanted, since a copy might not fit.
  return actual.cbBuffer >= wanted.cbBuffer ? S_OK : E_FAIL;
}

bool CTransInPlaceFilter::UsingDifferentAllocators() {
  // With one shared allocator, upstream's buffers can go downstream as they are.
  return m_pInput->Allocator() != m_pOutput->Allocator();
}

IMediaSample* CTransInPlaceFilter::Copy(IMediaSample* source) {
  IMediaSample* copy = nullptr;
  // Built with InitializeOutputSample, so the copy gets the source's times and flags as well as
  // its data.
  if (FAILED(InitializeOutputSample(source, &copy))) return nullptr;
  LONG length = source->GetActualDataLength();
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  // The data must fit in the copy's buffer; on any failure here the copy is released and null
  // returned.
  if (length > copy->GetSize() || FAILED(source->GetPointer(&from)) || FAILED(copy->GetPointer(&to))) {
    copy->Release();
    return nullptr;
  }
  std::memcpy(to, from, static_cast<size_t>(length));
  copy->SetActualDataLength(length);
  AM_MEDIA_TYPE* type = nullptr;
  if (source->GetMediaType(&type) == S_OK) {
    copy->SetMediaType(type);
    DeleteMediaType(type);
  }
  return copy;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* sample) {
  IMediaSample* target = sample;
  // A copy is needed when the sample is not from downstream's allocator, or when a read-only
  // buffer would be modified.
  bool copied = UsingDifferentAllocators() || (m_bModifiesData && m_pInput->IsReadOnly());
  if (copied) {
    target = Copy(sample);
    if (target == nullptr) return E_UNEXPECTED;
  }
  HRESULT hr = Transform(target);
  if (hr == S_OK) {
    hr = m_pOutput->Deliver(target);
  } else if (hr == S_FALSE) {
    m_bSampleSkipped = TRUE;
    hr = S_OK;
  }
  // Only the copy is released here; the caller still owns the incoming sample.
  if (copied) target->Release();
  return hr;
}

CTransInPlaceInputPin::CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* hr,
                                             LPCWSTR name)
    : CTransformInputPin(objectName, filter, hr, name) {}

HRESULT CTransInPlaceInputPin::GetAllocator(IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  // Held under the pin's lock while downstream's allocator is looked up.
  CAutoLock lock(m_pLock);
  CTransformOutputPin* out = m_pTransformFilter->OutputPin();
  if (out->IsConnected() && out->InputPin() != nullptr) {
    // Upstream then fills the buffers that go on downstream untouched.
    return out->InputPin()->GetAllocator(allocator);
  }
  return CTransformInputPin::GetAllocator(allocator);
}

HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* mt) {
  HRESULT hr = m_pTransformFilter->CheckInputType(mt);
  if (hr != S_OK) return hr == S_FALSE ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  CTransformOutputPin* out = m_pTransformFilter->OutputPin();
  // The same type passes straight through, so the downstream peer must accept it too.
  if (out->IsConnected() && out->GetConnected()->QueryAccept(mt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

CTransInPlaceOutputPin::CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* hr,
                                               LPCWSTR name)
    : CTransformOutputPin(objectName, filter, hr, name) {}

HRESULT CTransInPlaceOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  if (pin == nullptr) return VFW_E_NOT_CONNECTED;
  IMemAllocator* upstream = m_pTransformFilter->InputPin()->Allocator();
  if (upstream != nullptr) {
    auto* input = static_cast<CTransInPlaceInputPin*>(m_pTransformFilter->InputPin());
    // Downstream gets upstream's allocator together with the input's read-only state; if it
    // refuses, the base pin chooses an allocator.
    if (SUCCEEDED(pin->NotifyAllocator(upstream, input->IsReadOnly()))) {
      *allocator = upstream;
      // The caller receives its own reference.
      upstream->AddRef();
      return S_OK;
    }
  }
  return CTransformOutputPin::DecideAllocator(pin, allocator);
}

STDMETHODIMP CTransInPlaceOutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
  // The offered list is refreshed once here; connecting_ stops GetMediaType from asking upstream
  // again during the base Connect.
  AskUpstream();
  connecting_ = true;
  HRESULT hr = CTransformOutputPin::Connect(receivePin, mt);
  connecting_ = false;
  if (FAILED(hr)) return hr;
  CTransformInputPin* input = m_pTransformFilter->InputPin();
  const CMediaType chosen = CurrentMediaType();
  if (chosen == input->CurrentMediaType()) return hr;
  // A type other than the input's can only pass through if the input is reconnected with it.
  HRESULT reconnected = m_pTransformFilter->ReconnectPin(input, &chosen);
  if (SUCCEEDED(reconnected)) return hr;
  // If the input cannot be reconnected, both ends of the new connection are dropped and the
  // reconnect error is returned.
  receivePin->Disconnect();
  Disconnect();
  return reconnected;
}

HRESULT CTransInPlaceOutputPin::CheckMediaType(const CMediaType* mt) {
  HRESULT hr = m_pTransformFilter->CheckInputType(mt);
  if (hr != S_OK) return hr == S_FALSE ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  CTransformInputPin* input = m_pTransformFilter->InputPin();
  if (!input->IsConnected()) return E_UNEXPECTED;
  // The input's own type is always accepted; any other must be in the list last read from
  // upstream.
  if (*mt == input->CurrentMediaType()) return S_OK;
  std::lock_guard lock(offeredLock_);
  return std::find(offered_.begin(), offered_.end(), *mt) != offered_.end() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTransInPlaceOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (!m_pTransformFilter->InputPin()->IsConnected()) return E_UNEXPECTED;
  // Outside Connect every call asks upstream again, so positions refer to the newest list.
  if (!connecting_) AskUpstream();
  std::lock_guard lock(offeredLock_);
  if (static_cast<size_t>(position) >= offered_.size()) return VFW_S_NO_MORE_ITEMS;
  return mt->Set(offered_[static_cast<size_t>(position)]);
}

void CTransInPlaceOutputPin::AskUpstream() {
  std::vector<CMediaType> offered;
  IPin* upstream = m_pTransformFilter->InputPin()->GetConnected();
  IEnumMediaTypes* list = nullptr;
  // Not connected or no enumerator leaves an empty list, so GetMediaType then reports no types.
  if (upstream != nullptr && SUCCEEDED(upstream->EnumMediaTypes(&list)) && list != nullptr) {
    AM_MEDIA_TYPE* next = nullptr;
    ULONG fetched = 0;
    // At most kMostMediaTypesRead types are read, and only those upstream also accepts are kept.
    for (int read = 0;
         read < kMostMediaTypesRead && list->Next(1, &next, &fetched) == S_OK && fetched == 1 && next != nullptr;
         ++read) {
      CMediaType type(*next);
      DeleteMediaType(next);
      if (upstream->QueryAccept(&type) == S_OK) offered.push_back(std::move(type));
    }
    list->Release();
  }
  // The list is built outside the lock and swapped in whole, so readers never see it half built.
  std::lock_guard lock(offeredLock_);
  offered_ = std::move(offered);
}
