/*
 * Implements a base renderer filter with one input pin. The pin sends each connection, flush,
 * stream-end and sample call on to the filter. The filter holds at most one pending sample,
 * schedules it on the reference clock and makes the receiving thread wait for either the render
 * event or the thread signal before it renders. Stop, Pause and Run switch streaming, the thread
 * signal and the clock advise in a fixed order. m_InterfaceLock guards state changes and pin
 * checks, and m_RendererLock guards the held sample and advise; a thread holding both takes them
 * in that order.
 */
#include "dshow/base_renderer.h"

#include "win32/timing.h"

// -------------------------------------------------------- CRendererInputPin

CRendererInputPin::CRendererInputPin(CBaseRenderer* renderer, HRESULT* hr, LPCWSTR name)
    : CBaseInputPin("renderer input", renderer, renderer->InterfaceLock(), hr, name), m_pRenderer(renderer) {}

// No lock is taken here: the renderer's Receive may block until render time and locks only around
// its own checks.
HRESULT CRendererInputPin::Receive(IMediaSample* sample) { return m_pRenderer->Receive(sample); }

HRESULT CRendererInputPin::EndOfStream() {
  CAutoLock lock(m_pRenderer->InterfaceLock());
  // A stream end that arrives while the pin cannot stream is refused with the base pin's result.
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pRenderer->EndOfStream();
}

HRESULT CRendererInputPin::BeginFlush() {
  CAutoLock lock(m_pRenderer->InterfaceLock());
  // The base pin starts flushing first, so its Receive check turns new samples away before the
  // renderer drops the held one.
  CBaseInputPin::BeginFlush();
  return m_pRenderer->BeginFlush();
}

HRESULT CRendererInputPin::EndFlush() {
  CAutoLock lock(m_pRenderer->InterfaceLock());
  // Clearing the stream end lets the next segment send EC_COMPLETE again.
  m_pRenderer->ResetEndOfStream();
  HRESULT hr = m_pRenderer->EndFlush();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::EndFlush();
}

HRESULT CRendererInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBaseInputPin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  return m_pRenderer->CheckConnect(pin);
}

HRESULT CRendererInputPin::BreakConnect() {
  HRESULT hr = m_pRenderer->BreakConnect();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::BreakConnect();
}

HRESULT CRendererInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = m_pRenderer->CompleteConnect(receivePin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CRendererInputPin::SetMediaType(const CMediaType* mt) {
  HRESULT hr = CBaseInputPin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return m_pRenderer->SetMediaType(mt);
}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType* mt) { return m_pRenderer->CheckMediaType(mt); }

HRESULT CRendererInputPin::Active() { return m_pRenderer->Active(); }

HRESULT CRendererInputPin::Inactive() {
  // The renderer's result is ignored; only the base pin's result is returned.
  m_pRenderer->Inactive();
  return CBaseInputPin::Inactive();
}

// ------------------------------------------------------------ CBaseRenderer

CBaseRenderer::CBaseRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT*)
    : CBaseFilter(name, outer, &m_InterfaceLock, clsid) {
  Ready();
}

CBaseRenderer::~CBaseRenderer() {
  // The held sample goes first, then the pass-through reference taken in
  // NonDelegatingQueryInterface, then the pin.
  ClearPendingSample();
  if (m_pPosition != nullptr) m_pPosition->Release();
  delete m_pInputPin;
}

HRESULT CBaseRenderer::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
    {
      CAutoLock lock(&m_InterfaceLock);
      // Made once, under the lock, on the first seeking or position query; the reference taken
      // here is released in the destructor.
      if (m_pPosition == nullptr) {
        HRESULT hr = S_OK;
        m_pPositionObject = new CRendererPosPassThru("renderer pass-through", GetOwner(), &hr, GetPinInternal());
        m_pPosition = m_pPositionObject->GetInnerUnknown();
        m_pPosition->AddRef();
      }
    }
    return m_pPosition->QueryInterface(iid, object);
  }
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

CBasePin* CBaseRenderer::GetPinInternal() {
  CAutoLock lock(&m_InterfaceLock);
  // The pin is created on first use; its constructor's result is not checked.
  if (m_pInputPin == nullptr) {
    HRESULT hr = S_OK;
    m_pInputPin = new CRendererInputPin(this, &hr, u"In");
  }
  return m_pInputPin;
}

int CBaseRenderer::GetPinCount() { return 1; }

CBasePin* CBaseRenderer::GetPin(int index) { return index == 0 ? GetPinInternal() : nullptr; }

HRESULT CBaseRenderer::FindPin(LPCWSTR id, IPin** pin) {
  if (pin == nullptr || id == nullptr) return E_POINTER;
  // Only the id "In" matches; every other id gives a null pin.
  if (std::u16string(id) != u"In") {
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
  }
  *pin = GetPinInternal();
  (*pin)->AddRef();
  return S_OK;
}

BOOL CBaseRenderer::HaveCurrentSample() {
  CAutoLock lock(&m_RendererLock);
  return m_pMediaSample != nullptr;
}

IMediaSample* CBaseRenderer::GetCurrentSample() {
  CAutoLock lock(&m_RendererLock);
  // The caller gets its own reference and must release it; with no sample it gets null.
  if (m_pMediaSample != nullptr) m_pMediaSample->AddRef();
  return m_pMediaSample;
}

void CBaseRenderer::ClearPendingSample() {
  CAutoLock lock(&m_RendererLock);
  if (m_pMediaSample != nullptr) {
    m_pMediaSample->Release();
    m_pMediaSample = nullptr;
  }
}

HRESULT CBaseRenderer::CancelNotification(DWORD_PTR fired) {
  CAutoLock lock(&m_RendererLock);
  // fired is an advise the caller knows has signalled; with no advise pending the result is
  // S_FALSE.
  DWORD_PTR advise = m_dwAdvise;
  // A one-shot advise that has signalled is gone from its clock. Asking the
  // clock again would only wait on its lock, which its thread may still hold
  // while it signals: one more sleep and wake of this thread a picture.
  if (advise != 0 && advise != fired && m_pClock != nullptr) m_pClock->Unadvise(advise);
  m_dwAdvise = 0;
  m_RenderEvent.Reset();
  return advise != 0 ? S_OK : S_FALSE;
}

void CBaseRenderer::SourceThreadCanWait(BOOL canWait) {
  if (canWait) {
    // Reset lets WaitForRenderTime block on the render event; set, it ends any such wait with
    // VFW_E_STATE_CHANGED.
    m_ThreadSignal.Reset();
  } else {
    m_ThreadSignal.Set();
  }
}

// Polls every millisecond. Callers set the thread signal first, and Receive clears the flag before
// it takes the interface lock, so the loop can end while the caller holds that lock.
void CBaseRenderer::WaitForReceiveToComplete() {
  while (m_bInReceive) Sleep(1);
}

HRESULT CBaseRenderer::StartStreaming() {
  CAutoLock lock(&m_RendererLock);
  if (m_bStreaming) return S_OK;
  m_bStreaming = TRUE;
  OnStartStreaming();
  // A sample held while paused is scheduled now; without one, a stream end that already arrived is
  // sent.
  if (m_pMediaSample != nullptr) {
    // The sample held while paused now waits for its time.
    if (!ScheduleSample(m_pMediaSample)) m_RenderEvent.Set();
    return S_OK;
  }
  return SendEndOfStream();
}

HRESULT CBaseRenderer::StopStreaming() {
  CAutoLock lock(&m_RendererLock);
  if (m_bStreaming) {
    m_bStreaming = FALSE;
    OnStopStreaming();
  }
  return S_OK;
}

void CBaseRenderer::CompleteStateChange(FILTER_STATE) {
  // The pause counts as complete when nothing can arrive, the stream has ended or a sample is
  // held; otherwise it waits for Receive to call Ready.
  if (!m_pInputPin->IsConnected() || m_bEOS || HaveCurrentSample()) {
    Ready();
  } else {
    NotReady();
  }
}

HRESULT CBaseRenderer::Stop() {
  CAutoLock lock(&m_InterfaceLock);
  if (m_State == State_Stopped) return S_OK;
  GetPinInternal();
  HRESULT hr = CBaseFilter::Stop();
  // Streaming stops and a waiting Receive is woken before the advise is dropped. The held sample
  // is released only after Receive has left.
  StopStreaming();
  SourceThreadCanWait(FALSE);
  ResetEndOfStream();
  CancelNotification();
  Ready();
  WaitForReceiveToComplete();
  m_bAbort = FALSE;
  ClearPendingSample();
  return hr;
}

HRESULT CBaseRenderer::Pause() {
  CAutoLock lock(&m_InterfaceLock);
  FILTER_STATE old = m_State;
  if (old == State_Paused) return S_OK;
  GetPinInternal();
  if (old == State_Stopped) {
    // Leaving Stopped: waits are allowed again and any stale sample is dropped.
    m_bAbort = FALSE;
    SourceThreadCanWait(TRUE);
    ClearPendingSample();
  }
  if (old == State_Running) {
    // Leaving Running: scheduling stops, but the held sample stays as the paused frame.
    StopStreaming();
    CancelNotification();
  }
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr)) return hr;
  CompleteStateChange(old);
  return S_OK;
}

HRESULT CBaseRenderer::Run(REFERENCE_TIME start) {
  CAutoLock lock(&m_InterfaceLock);
  if (m_State == State_Running) return S_OK;
  GetPinInternal();
  HRESULT hr = CBaseFilter::Run(start);
  if (FAILED(hr)) return hr;
  // An unconnected pin never receives, so the run completes at once.
  if (!m_pInputPin->IsConnected()) {
    // Nothing will ever arrive.
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
  }
  Ready();
  return StartStreaming();
}

HRESULT CBaseRenderer::GetState(DWORD milliseconds, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_State;
  // Only a pause can be intermediate: it is reported when completion does not come within the
  // timeout.
  if (*state == State_Paused && !m_evComplete.Wait(milliseconds)) return VFW_S_STATE_INTERMEDIATE;
  return S_OK;
}

HRESULT CBaseRenderer::BreakConnect() {
  ClearPendingSample();
  return S_OK;
}

HRESULT CBaseRenderer::GetSampleTimes(IMediaSample* sample, REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  // S_OK means draw now: the sample has no time, or no clock is set.
  if (FAILED(sample->GetTime(start, stop))) return S_OK;  // no time: show it now
  if (*stop < *start) return VFW_E_START_TIME_AFTER_END;
  if (m_pClock == nullptr) return S_OK;
  return ShouldDrawSampleNow(sample, start, stop);
}

// S_FALSE sends every timed sample to the clock.
HRESULT CBaseRenderer::ShouldDrawSampleNow(IMediaSample*, REFERENCE_TIME*, REFERENCE_TIME*) { return S_FALSE; }

BOOL CBaseRenderer::ScheduleSample(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = GetSampleTimes(sample, &start, &stop);
  if (FAILED(hr)) return FALSE;
  if (hr == S_OK) {
    m_RenderEvent.Set();
    return TRUE;
  }
  m_SignalTime = stop;
  // A time at or before the clock's zero has passed, and no advise takes it.
  const REFERENCE_TIME runStart = m_tStart;
  REFERENCE_TIME due;
  // Example: m_tStart -5000000 and start 2000000 give due -3000000, so the event is set at once.
  // On overflow the clock is asked instead.
  if (!__builtin_add_overflow(runStart, start, &due) && due <= 0) {
    m_RenderEvent.Set();
    return TRUE;
  }
  // The clock sets m_RenderEvent at runStart + start; the advise id is kept in m_dwAdvise for
  // cancelling.
  hr = m_pClock->AdviseTime(runStart, start, static_cast<HEVENT>(m_RenderEvent), &m_dwAdvise);
  return SUCCEEDED(hr);
}

HRESULT CBaseRenderer::WaitForRenderTime() {
  HANDLE events[2] = {m_ThreadSignal, m_RenderEvent};
  OnWaitStart();
  DWORD result = WaitForMultipleObjects(2, events, FALSE, INFINITE);
  OnWaitEnd();
  // Index 0 is the thread signal (stop or flush), index 1 the render event.
  return result == WAIT_OBJECT_0 + 1 ? S_OK : VFW_E_STATE_CHANGED;
}

HRESULT CBaseRenderer::PrepareReceive(IMediaSample* sample) {
  CAutoLock lock(&m_InterfaceLock);
  m_bInReceive = TRUE;
  // The base pin's checks are called directly so the call does not come back to this renderer's
  // Receive.
  HRESULT hr = m_pInputPin->CBaseInputPin::Receive(sample);
  if (hr != S_OK) {
    m_bInReceive = FALSE;
    return hr;
  }
  CAutoLock sampleLock(&m_RendererLock);
  // A second sample, one after the stream end or one after an abort is refused. Ready keeps a
  // pause from waiting on it.
  if (m_pMediaSample != nullptr || m_bEOS || m_bAbort) {
    Ready();
    m_bInReceive = FALSE;
    return E_UNEXPECTED;
  }
  // While paused, the sample is held without scheduling; StartStreaming schedules it later.
  if (m_bStreaming && !ScheduleSample(sample)) {
    m_bInReceive = FALSE;
    return VFW_E_SAMPLE_REJECTED;
  }
  // The renderer keeps its own reference until ClearPendingSample.
  m_pMediaSample = sample;
  m_pMediaSample->AddRef();
  return S_OK;
}

HRESULT CBaseRenderer::Receive(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  HRESULT hr = PrepareReceive(sample);
  // Upstream sees a sample the scheduler refused as delivered.
  if (hr == VFW_E_SAMPLE_REJECTED) return S_OK;  // dropped by the scheduler
  if (hr != S_OK) return hr;

  if (m_State == State_Paused) {
    PrepareRender();
    // The flag is cleared before the interface lock is taken, so a Stop holding that lock can
    // finish its wait.
    m_bInReceive = FALSE;
    {
      CAutoLock lock(&m_InterfaceLock);
      if (m_State == State_Stopped) return S_OK;
      m_bInReceive = TRUE;
      CAutoLock sampleLock(&m_RendererLock);
      OnReceiveFirstSample(sample);
    }
    Ready();
  }

  // The advise this wait is for. Any cancel or new schedule meanwhile
  // changes the renderer's advise, so a render event that ends the wait with
  // this one still in place can only be its signal: it has fired.
  DWORD_PTR scheduled;
  {
    CAutoLock lock(&m_RendererLock);
    scheduled = m_dwAdvise;
  }
  hr = WaitForRenderTime();
  if (FAILED(hr)) {
    // Stopped or flushed meanwhile; whoever did it dropped the sample.
    m_bInReceive = FALSE;
    return S_OK;
  }
  PrepareRender();
  m_bInReceive = FALSE;

  CAutoLock lock(&m_InterfaceLock);
  // A Stop between the wait and this lock has already dropped the sample.
  if (m_State == State_Stopped) return S_OK;
  CAutoLock sampleLock(&m_RendererLock);
  if (m_pMediaSample != nullptr) {
    Render(m_pMediaSample);
    ClearPendingSample();
  }
  // Sends a stream end that EndOfStream held back for this sample.
  SendEndOfStream();
  // The advise that ended the wait has fired and is not unadvised again.
  CancelNotification(scheduled);
  return S_OK;
}

HRESULT CBaseRenderer::Render(IMediaSample* sample) {
  if (sample == nullptr) return S_FALSE;
  // The sample's media time is registered for position reporting before drawing.
  if (m_pPositionObject != nullptr) m_pPositionObject->RegisterMediaTime(sample);
  OnRenderStart(sample);
  HRESULT hr = DoRenderSample(sample);
  OnRenderEnd(sample);
  return hr;
}

HRESULT CBaseRenderer::EndOfStream() {
  if (m_State == State_Stopped) return S_OK;
  m_bEOS = TRUE;
  if (HaveCurrentSample()) return S_OK;  // sent once that sample is shown
  Ready();
  if (m_bStreaming) SendEndOfStream();
  return S_OK;
}

HRESULT CBaseRenderer::SendEndOfStream() {
  // EC_COMPLETE goes out once per stream, until ResetEndOfStream.
  if (!m_bEOS || m_bEOSDelivered) return S_OK;
  m_bEOSDelivered = TRUE;
  if (m_pPositionObject != nullptr) m_pPositionObject->EOS();
  return NotifyEvent(EC_COMPLETE, S_OK, 0);
}

HRESULT CBaseRenderer::ResetEndOfStream() {
  m_bEOS = FALSE;
  m_bEOSDelivered = FALSE;
  m_SignalTime = 0;
  return S_OK;
}

HRESULT CBaseRenderer::BeginFlush() {
  // A paused flush makes the pause wait for a new sample.
  if (m_State == State_Paused) NotReady();
  SourceThreadCanWait(FALSE);
  CancelNotification();
  ClearPendingSample();
  // Runs after the wake and the sample drop, so a waiting Receive can return.
  WaitForReceiveToComplete();
  return S_OK;
}

HRESULT CBaseRenderer::EndFlush() {
  if (m_pPositionObject != nullptr) m_pPositionObject->ResetMediaTime();
  // Waits block again for the samples after the flush.
  SourceThreadCanWait(TRUE);
  return S_OK;
}

HRESULT CBaseRenderer::SendNotify(REFERENCE_TIME late) {
  IPin* upstream = m_pInputPin != nullptr ? m_pInputPin->GetConnected() : nullptr;
  if (upstream == nullptr) return VFW_E_NOT_CONNECTED;
  IQualityControl* control = nullptr;
  if (FAILED(upstream->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&control)))) return E_NOTIMPL;
  CRefTime now;
  StreamTime(now);
  // Example: late 400000 gives Famine with proportion 500; late 0 or less gives Flood with 1000.
  Quality q{late > 0 ? Famine : Flood, late > 0 ? 500 : 1000, late, now};
  HRESULT hr = control->Notify(this, q);
  control->Release();
  return hr;
}
