/*
 * A DirectShow transform filter that takes AAC audio on its input pin and delivers 16-bit PCM,
 * decoding each input sample through an aacDec core. The parameter block m_params, guarded by
 * m_csReceive, drives both the core's setup and m_outputFormat, which GetMediaType offers and
 * which the output pin is reconnected to when it changes. Input formats are copied into
 * m_storedFormat and checked in CheckInputType, CheckTransform and SetMediaType. The core is
 * opened on the first sample after a discontinuity or after CloseCore sets m_restart, and it is
 * closed on stop and in the destructor. SetParams and ReadFromStream change the block only to
 * values IsServable accepts.
 */
#include "aac_dec_filter.h"

#include <cstring>
#include <new>

#include "aac_dec_setup.h"
#include "aac_params.h"
#include "com/class_registry.h"
#include "dshow/base_pin.h"
#include "dshow/property_page.h"

using tlx::aac::BuildOutputFormat;
using tlx::aac::FrameBytes;
using tlx::aac::IsServable;
using tlx::aac::kFrameSamples;
using tlx::aac::kOutputBufferBytes;

namespace {

// Both input entries name the same AAC type, so the input pin's count of 2 covers two identical
// types and MatchesEntry accepts either one.
constexpr AMOVIESETUP_MEDIATYPE kInputTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_TlxAAC},
                                                 {&MEDIATYPE_Audio, &MEDIASUBTYPE_TlxAAC}};
constexpr AMOVIESETUP_MEDIATYPE kOutputTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
// The input pin is not rendered and the output pin is marked as output; each pin names the other
// as the pin it connects to.
constexpr AMOVIESETUP_PIN kPins[] = {
    {u"Input", FALSE, FALSE, FALSE, FALSE, &GUID_NULL, u"Output", 2, kInputTypes},
    {u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, u"Input", 1, kOutputTypes},
};

// Only the WAVEFORMATEX format type passes; after that, the major type and subtype must equal one
// of the entries.
bool MatchesEntry(const AM_MEDIA_TYPE& mt, const AMOVIESETUP_MEDIATYPE* entries, size_t count) {
  if (mt.formattype != FORMAT_WaveFormatEx) return false;
  for (size_t i = 0; i < count; ++i) {
    if (mt.majortype == *entries[i].clsMajorType && mt.subtype == *entries[i].clsMinorType) return true;
  }
  return false;
}

bool IsInputEntry(const AM_MEDIA_TYPE& mt) { return MatchesEntry(mt, kInputTypes, std::size(kInputTypes)); }
bool IsOutputEntry(const AM_MEDIA_TYPE& mt) { return MatchesEntry(mt, kOutputTypes, std::size(kOutputTypes)); }

// A format block shorter than WAVEFORMATEX is refused before anything reads it.
bool HasWaveFormat(const AM_MEDIA_TYPE& mt) { return mt.pbFormat != nullptr && mt.cbFormat >= sizeof(WAVEFORMATEX); }

// Copying out of the byte block avoids reading it through a WAVEFORMATEX pointer, so the block
// needs no particular alignment.
WAVEFORMATEX WaveFormatOf(const BYTE* block) {
  WAVEFORMATEX format;
  std::memcpy(&format, block, sizeof format);
  return format;
}

}  // namespace

// With this merit, intelligent connect never picks the filter on its own; it must be added to a
// graph explicitly.
const AMOVIESETUP_FILTER g_AacDecSetup{&CLSID_AacDecFilter, u"Marovi MPEG4 AAC Decoder for TLX", MERIT_DO_NOT_USE,
                                       2, kPins};

CAacDecFilter::CAacDecFilter(IUnknown* outer, HRESULT* hr)
    : CTransformFilter("AAC decoder", outer, CLSID_AacDecFilter),
      CPersistStream(outer, hr),
      m_input(kInputBufferBytes),
      m_params(DefaultAacDecParams()),
      m_outputFormat(BuildOutputFormat(m_params)) {}

CAacDecFilter::~CAacDecFilter() { CloseCore(); }

CUnknown* CAacDecFilter::CreateInstance(IUnknown* outer, HRESULT* hr) {
  auto* filter = new (std::nothrow) CAacDecFilter(outer, hr);
  // hr is set only when the caller passed one.
  if (filter == nullptr && hr != nullptr) *hr = E_OUTOFMEMORY;
  return filter;
}

HRESULT CAacDecFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), object);
  if (iid == IID_IAacDecParams) return GetInterface(static_cast<IAacDecParams*>(this), object);
  if (iid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), object);
  return CTransformFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CAacDecFilter::GetClassID(CLSID* clsid) { return CTransformFilter::GetClassID(clsid); }

// ------------------------------------------------------------------ formats

bool CAacDecFilter::StoreFormat(const AM_MEDIA_TYPE& mt) {
  if (!HasWaveFormat(mt)) return false;
  // At most kFormatBytes are copied and the rest is zero-filled, so a block of only
  // sizeof(WAVEFORMATEX) bytes leaves the rest of the stored format zero.
  const ULONG length = mt.cbFormat < kFormatBytes ? mt.cbFormat : kFormatBytes;
  std::memset(m_storedFormat, 0, sizeof m_storedFormat);
  std::memcpy(m_storedFormat, mt.pbFormat, length);
  return true;
}

HRESULT CAacDecFilter::CheckInputType(const CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  if (!IsInputEntry(*mt)) return E_INVALIDARG;
  CAutoLock lock(&m_csReceive);
  if (!StoreFormat(*mt)) return E_INVALIDARG;
  // The tag is not checked: the source sends its own, and the AAC tag may
  // come as well.
  const WAVEFORMATEX format = WaveFormatOf(m_storedFormat);
  // Example: 44100 Hz stereo with 0 bits passes, while 4 channels fail at the 1, 2 or 6 test.
  if (format.wBitsPerSample != 0 && format.wBitsPerSample != 16) return E_INVALIDARG;
  if (format.nChannels < 1 || format.nChannels > 8) return E_INVALIDARG;
  if (format.nSamplesPerSec < 8000 || format.nSamplesPerSec > 96000) return E_INVALIDARG;
  if (format.nChannels != 1 && format.nChannels != 2 && format.nChannels != 6) return E_INVALIDARG;
  return S_OK;
}

HRESULT CAacDecFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  if (in == nullptr || out == nullptr) return E_POINTER;
  if (!IsInputEntry(*in) || !IsOutputEntry(*out)) return E_INVALIDARG;
  {
    CAutoLock lock(&m_csReceive);
    if (!StoreFormat(*in)) return E_INVALIDARG;
    WAVEFORMATEX format = WaveFormatOf(m_storedFormat);
    // The stored copy has its bits forced to 16, even when the input gave 0.
    format.wBitsPerSample = 16;
    std::memcpy(m_storedFormat, &format, sizeof format);
    // The checks of the filter's own reconnection see the format it offered.
    if (m_reconnectSuppress != 0) return S_OK;
    // A format that differs from the block replaces it if it is servable.
    if (!UpdateFormat(format, FormatSide::kInput)) return VFW_E_TYPE_NOT_ACCEPTED;
  }
  // This runs after m_csReceive is released, because it takes m_csFilter and then m_csReceive, the
  // same order SetParams uses.
  ReconnectOutputIfChanged();
  return S_OK;
}

bool CAacDecFilter::UpdateFormat(const WAVEFORMATEX& format, FormatSide side) {
  // An input format is compared with the input the block describes, an
  // output format with the output: so a mixed-down input matches too.
  const int channels = side == FormatSide::kInput ? m_params.channels : OutputChannels(m_params);
  // The caller must hold m_csReceive. Example: a block of 6 channels at 48000 Hz and 16 bits
  // matches a 2-channel output format at the same rate and bits when OutputChannels returns 2 for
  // that block.
  if (format.nChannels == channels && static_cast<int>(format.nSamplesPerSec) == m_params.sampleRate &&
      format.wBitsPerSample == m_params.sampleBits) {
    return true;
  }
  AacDecParams params = m_params;
  params.channels = format.nChannels;
  params.sampleRate = static_cast<int32_t>(format.nSamplesPerSec);
  params.sampleBits = format.wBitsPerSample;
  // Six channels force downMix 2 before the servability check.
  if (params.channels == 6) params.downMix = 2;
  // The block changes only to one the decoder can serve, as through SetParams.
  if (!IsServable(params)) return false;
  m_params = params;
  m_outputFormat = BuildOutputFormat(m_params);
  return true;
}

void CAacDecFilter::ReconnectOutputIfChanged() {
  // Only a stopped graph reconnects, and the filter's own reconnection does
  // not ask again.
  if (m_reconnectSuppress != 0 || !IsStopped()) return;
  CTransformOutputPin* out = OutputPin();
  if (out == nullptr || !out->IsConnected()) return;
  CMediaType type;
  WAVEFORMATEXTENSIBLE format;
  {
    CAutoLock lock(&m_csFilter);
    type = out->CurrentMediaType();
    format = OutputFormat();
  }
  // An output type of the same length and bytes needs no reconnection.
  if (type.FormatLength() == kFormatBytes && std::memcmp(type.Format(), &format, kFormatBytes) == 0) return;
  if (!type.SetFormat(reinterpret_cast<const BYTE*>(&format), kFormatBytes)) return;
  // The flag is set around ReconnectPin, so the CheckTransform calls that reconnection triggers
  // accept at once and do not reconnect again.
  m_reconnectSuppress = 1;
  ReconnectPin(out, &type);
  m_reconnectSuppress = 0;
}

WAVEFORMATEXTENSIBLE CAacDecFilter::OutputFormat() {
  // A copy is made under m_csReceive, so a caller holding only m_csFilter still gets a whole
  // format.
  CAutoLock lock(&m_csReceive);
  return m_outputFormat;
}

HRESULT CAacDecFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  if (direction == PINDIR_INPUT) {
    if (!IsInputEntry(*mt)) return E_INVALIDARG;
    CAutoLock lock(&m_csReceive);
    if (!StoreFormat(*mt)) return E_INVALIDARG;
    WAVEFORMATEX format = WaveFormatOf(m_storedFormat);
    format.wBitsPerSample = 16;
    std::memcpy(m_storedFormat, &format, sizeof format);
    // On the input side the block takes the input's channels and rate directly, with bits fixed at
    // 16.
    m_params.channels = format.nChannels;
    m_params.sampleRate = static_cast<int32_t>(format.nSamplesPerSec);
    m_params.sampleBits = 16;
    if (m_params.channels == 6) m_params.downMix = 2;
    m_outputFormat = BuildOutputFormat(m_params);
    return S_OK;
  }
  if (!IsOutputEntry(*mt)) return E_INVALIDARG;
  {
    CAutoLock lock(&m_csReceive);
    if (!StoreFormat(*mt)) return E_INVALIDARG;
    // On the output side the block is adapted to the output format, and the pin is then
    // reconnected if the format changed.
    if (!UpdateFormat(WaveFormatOf(m_storedFormat), FormatSide::kOutput)) return E_INVALIDARG;
  }
  ReconnectOutputIfChanged();
  return S_OK;
}

HRESULT CAacDecFilter::GetMediaType(int position, CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  // Only position 0 exists, and it is built from the current output format.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  const WAVEFORMATEXTENSIBLE format = OutputFormat();
  mt->SetType(&MEDIATYPE_Audio);
  mt->SetSubtype(&MEDIASUBTYPE_PCM);
  mt->SetFormatType(&FORMAT_WaveFormatEx);
  if (!mt->SetFormat(reinterpret_cast<const BYTE*>(&format), kFormatBytes)) return E_OUTOFMEMORY;
  mt->SetTemporalCompression(FALSE);
  mt->SetSampleSize(1024);
  return S_OK;
}

HRESULT CAacDecFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  // The input must already be connected.
  if (!InputPin()->IsConnected()) return E_UNEXPECTED;
  request->cBuffers = 1;
  request->cbBuffer = kOutputBufferBytes;
  request->cbAlign = 4;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  // An allocator that grants fewer buffers or smaller ones fails the connection.
  if (actual.cBuffers < request->cBuffers || actual.cbBuffer < request->cbBuffer) return E_INVALIDARG;
  return S_OK;
}

// ------------------------------------------------------------------- stream

bool CAacDecFilter::OpenCore() {
  // These are passed by address, and whatever the core writes back into them is discarded.
  int channels = m_params.channels;
  int bits = m_params.sampleBits;
  int rate = m_params.sampleRate;
  int unused1 = 0;
  int unused2 = 0;
  // The reorder count is the output channel count only when channelReorder is set; otherwise it is
  // 0.
  const int reorderCount = m_params.channelReorder != 0 ? OutputChannels(m_params) : 0;
  AacDecHandle core = nullptr;
  if (aacDecCreateInstance(&core) < 0) return false;
  if (aacDecInit(core, &channels, &bits, &rate, &unused1, &unused2, 0, 0, 0, 1, m_params.downMix, reorderCount,
                 m_params.channelOrder) < 0) {
    // Not kept: the next start makes a new instance.
    aacDecReleaseInstance(&core);
    return false;
  }
  m_core = core;
  m_coreOpen = 1;
  return true;
}

bool CAacDecFilter::CloseCore() {
  // A failed exit or release returns early and leaves m_coreOpen, m_core and m_restart as they
  // were; otherwise the stream is always marked for a reopen, even when no core was open.
  if (m_coreOpen != 0) {
    if (aacDecExit(m_core) < 0) return false;
    if (aacDecReleaseInstance(&m_core) < 0) return false;
  }
  m_coreOpen = 0;
  m_core = nullptr;
  m_restart = 1;
  return true;
}

// A failed close reports S_FALSE, not an error.
HRESULT CAacDecFilter::StopStreaming() { return CloseCore() ? S_OK : S_FALSE; }

HRESULT CAacDecFilter::EndFlush() {
  // Holding m_csReceive keeps the end of a flush from running during a Receive call.
  CAutoLock lock(&m_csReceive);
  return CTransformFilter::EndFlush();
}

HRESULT CAacDecFilter::Receive(IMediaSample* sample) {
  CAutoLock lock(&m_csReceive);
  if (sample->IsDiscontinuity() == S_OK || m_restart != 0) {
    // A core that will not close is not replaced.
    if (!CloseCore()) return S_FALSE;
    // The format is stored again from the input pin's current type before a new core is built.
    StoreFormat(InputPin()->CurrentMediaType());
    if (!OpenCore()) return S_FALSE;
  }
  m_restart = 0;

  BYTE* data = nullptr;
  HRESULT hr = sample->GetPointer(&data);
  if (FAILED(hr)) return hr;
  const LONG length = sample->GetActualDataLength();
  // The sample's times feed m_start and m_stop for DeliverFrame; a sample without times fails.
  hr = sample->GetTime(&m_start, &m_stop);
  if (FAILED(hr)) return hr;
  const bool hasMediaTime = sample->GetMediaTime(&m_mediaStart, &m_mediaStop) == S_OK;
  // Empty samples are accepted but produce no output.
  if (length <= 0) return S_OK;
  // Longer than any access unit and than the input buffer: dropped whole.
  if (static_cast<ULONG>(length) > kInputBufferBytes) return S_OK;
  std::memcpy(m_input.data(), data, static_cast<size_t>(length));
  return DeliverFrame(sample, static_cast<ULONG>(length), hasMediaTime);
}

HRESULT CAacDecFilter::DeliverFrame(IMediaSample* in, ULONG length, bool hasMediaTime) {
  IMediaSample* out = nullptr;
  if (FAILED(OutputPin()->GetDeliveryBuffer(&out, nullptr, nullptr, 0))) return E_POINTER;
  BYTE* pcm = nullptr;
  if (FAILED(out->GetPointer(&pcm))) {
    out->Release();
    return E_POINTER;
  }
  int inputBytes = 0, outputBytes = 0, consumed = 0, written = 0;
  // The buffer sizes passed to aacDecMain come from the core, and the sample length goes as the
  // last argument.
  aacDecGetInfo(m_core, &inputBytes, &outputBytes, &consumed, &written);
  const int frameBytes = FrameBytes(m_params);
  // The core writes outputBytes, the frame is frameBytes: both must fit.
  if (outputBytes > out->GetSize() || frameBytes > out->GetSize()) {
    out->Release();
    return VFW_E_BUFFER_OVERFLOW;
  }
  if (aacDecMain(m_core, m_input.data(), inputBytes, &consumed, pcm, outputBytes, &written,
                 static_cast<int>(length)) < 0) {
    out->Release();
    return S_FALSE;
  }
  // The delivered length is frameBytes, whatever the core reports as written.
  out->SetActualDataLength(frameBytes);
  out->SetSyncPoint(in->IsSyncPoint() == S_OK);
  out->SetPreroll(in->IsPreroll() == S_OK);
  out->SetDiscontinuity(in->IsDiscontinuity() == S_OK);
  REFERENCE_TIME start = m_start;
  REFERENCE_TIME stop = m_stop;
  out->SetTime(&start, &stop);
  if (hasMediaTime) {
    // The output's media stop is the start plus one frame of samples, not the input's own stop.
    m_mediaStop = m_mediaStart + kFrameSamples;
    out->SetMediaTime(&m_mediaStart, &m_mediaStop);
    m_mediaStart = m_mediaStop;
  }
  m_start = m_stop;
  HRESULT hr = OutputPin()->Deliver(out);
  out->Release();
  return hr;
}

// -------------------------------------------------------------- parameters

HRESULT CAacDecFilter::GetParams(int* block, int, int) {
  // The caller's buffer must hold sizeof(AacDecParams); the two int arguments are ignored.
  if (block == nullptr) return E_POINTER;
  CAutoLock lock(&m_csReceive);
  std::memcpy(block, &m_params, sizeof m_params);
  return S_OK;
}

HRESULT CAacDecFilter::SetParams(const int* block, int, int) {
  if (block == nullptr) return E_POINTER;
  AacDecParams params;
  std::memcpy(&params, block, sizeof params);
  {
    // m_csFilter is taken before m_csReceive, the same order as in ReconnectOutputIfChanged.
    CAutoLock filterLock(&m_csFilter);
    CAutoLock lock(&m_csReceive);
    // The block changes only while the decoder is not running, and only to
    // one it can serve.
    if (m_coreOpen != 0 || !IsStopped() || !IsServable(params)) return E_INVALIDARG;
    m_params = params;
    m_outputFormat = BuildOutputFormat(m_params);
    // Marks the persisted state as changed.
    SetDirty(TRUE);
  }
  // The reconnection runs after both locks are released.
  ReconnectOutputIfChanged();
  return S_OK;
}

HRESULT CAacDecFilter::GetPages(CAUUID* pages) { return OnePropertyPage(pages, CLSID_AacDecPropertyPage); }

// ------------------------------------------------------------- persistence

HRESULT CAacDecFilter::WriteToStream(IStream* stream) {
  AacDecParams params;
  {
    CAutoLock lock(&m_csReceive);
    params = m_params;
  }
  // The block is written raw, in the same layout and size ReadFromStream reads.
  return WriteStreamBytes(stream, &params, sizeof params);
}

HRESULT CAacDecFilter::ReadFromStream(IStream* stream) {
  AacDecParams params;
  HRESULT hr = ReadStreamBytes(stream, &params, sizeof params);
  if (FAILED(hr)) return hr;
  // A damaged block is refused like one SetParams would refuse.
  if (!IsServable(params)) return E_INVALIDARG;
  // Only m_csReceive is taken here, and the output pin is not reconnected.
  CAutoLock lock(&m_csReceive);
  m_params = params;
  m_outputFormat = BuildOutputFormat(m_params);
  return S_OK;
}
