/*
 * Decodes an AVC stream in a DirectShow transform filter. Input samples are split into NAL units
 * by the handler chosen when the input connects: the byte-stream handler, or the sample handler
 * whose parameter sets come from the configuration record. FeedUnit passes each unit to the
 * decoder core, which hands finished pictures to the output worker through its PictureReady
 * callback; the worker was given the output pin. Connecting the output creates the worker and the
 * core instance with the current mode, and StartStreaming configures them from the negotiated
 * types. Flush, stop and end of stream all go through FlushCore, while the stop flag and the
 * atomic flags carry Stop, BeginFlush and a refusal across threads into Receive.
 */
#include "avc_dec_filter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "avc_core_binding.h"
#include "com/class_registry.h"
#include "dshow/errors.h"
#include "dshow/property_page.h"
#include "win32/profile.h"
#include "win32/timing.h"

namespace tlx::avc {
namespace {

constexpr uint32_t kCoreFlushRecreate = 0x80000002;
constexpr DWORD kBusyWaitMs = 3;
// The longest wait for a busy core: the output thread gives a picture back
// long before, unless it is held up itself (paused downstream, stopping).
constexpr DWORD kRoomWaitMs = 50;
// RGB565 uses BI_BITFIELDS, so its format block holds the header followed by three DWORD colour
// masks.
constexpr ULONG kRgb565FormatSize = sizeof(VIDEOINFOHEADER2) + 3 * sizeof(DWORD);
// The red, green and blue masks of a 5-6-5 pixel, copied after the header by GetMediaType.
constexpr DWORD kRgb565Masks[3] = {0xF800, 0x07E0, 0x001F};

// Packs the first character into the low byte, so on a little-endian machine the code's bytes read
// a, b, c, d in memory.
constexpr DWORD FourCc(char a, char b, char c, char d) {
  return DWORD(uint8_t(a)) | DWORD(uint8_t(b)) << 8 | DWORD(uint8_t(c)) << 16 | DWORD(uint8_t(d)) << 24;
}

struct OutputType {
  const GUID* subtype;
  DWORD compression;
  WORD bitCount;
};
// The array's order is the order GetMediaType offers the types, so YV12 is proposed first.
const OutputType kOutputTypes[kOutputTypeCount] = {
    {&MEDIASUBTYPE_YV12, FourCc('Y', 'V', '1', '2'), 12}, {&MEDIASUBTYPE_YUY2, FourCc('Y', 'U', 'Y', '2'), 16},
    {&MEDIASUBTYPE_RGB32, BI_RGB, 32},                     {&MEDIASUBTYPE_RGB24, BI_RGB, 24},
    {&MEDIASUBTYPE_RGB565, BI_BITFIELDS, 16}};

const AMOVIESETUP_MEDIATYPE kAnyVideo{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL};
const AMOVIESETUP_PIN kSetupPins[2] = {
    {u"Input", FALSE, FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kAnyVideo},
    {u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kAnyVideo}};
// MERIT_DO_NOT_USE keeps automatic graph building from picking the filter; it connects only when
// added to a graph explicitly.
const AMOVIESETUP_FILTER kSetup{&CLSID_AvcDecFilter, u"Marovi AVC Decoder for TLX", MERIT_DO_NOT_USE, 2, kSetupPins};

// Returns null unless the type carries a VIDEOINFOHEADER2 block of at least that size, so callers
// can test the result alone before reading the header.
const VIDEOINFOHEADER2* VideoInfo(const AM_MEDIA_TYPE* mt) {
  if (mt == nullptr || mt->formattype != FORMAT_VideoInfo2 || mt->pbFormat == nullptr ||
      mt->cbFormat < sizeof(VIDEOINFOHEADER2))
    return nullptr;
  return reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat);
}

bool IsOfferedSubtype(REFGUID subtype) {
  return std::any_of(std::begin(kOutputTypes), std::end(kOutputTypes),
                     [&](const OutputType& type) { return *type.subtype == subtype; });
}

// Bytes of a bitmap with this header: rows padded to 32 bits.
DWORD BitmapSize(const BITMAPINFOHEADER& header) {
  // Round the row's bits up to a multiple of 32, then convert to bytes. Example: width 13 at 24
  // bits gives 312 bits, 343 after adding 31, 320 after masking, so 40 bytes per row instead of
  // 39.
  const int64_t rowBytes = ((int64_t{header.biWidth} * header.biBitCount + 31) & ~int64_t{31}) / 8;
  return static_cast<DWORD>(rowBytes * std::abs(header.biHeight));
}

}  // namespace

const AMOVIESETUP_FILTER* AvcDecFilterSetup() { return &kSetup; }

CUnknown* CAvcDecFilter::CreateInstance(IUnknown* outer, HRESULT* hr) { return new CAvcDecFilter(outer, hr); }

// If the core module or the NAL buffer cannot be created, the failure is reported through hr and
// activeHandler_ keeps its initial null.
CAvcDecFilter::CAvcDecFilter(IUnknown* outer, HRESULT* hr, CAvcOutputWorker::SleepFunction sleep)
    : CTransformFilter("MPEG Video codec filter", outer, CLSID_AvcDecFilter),
      CPersistStream(outer, hr),
      sleep_(sleep) {
  // Read before the core loads, so a settings file can set the mode that CompleteConnect later
  // passes to the core.
  ApplySettingsFile();
  if (!LoadAvcCore(&coreModule_)) {
    if (hr != nullptr) *hr = VFW_E_RUNTIME_ERROR;
    return;
  }
  auto buffer = CNalStreamBuffer::Create();
  if (buffer == nullptr) {
    if (hr != nullptr) *hr = VFW_E_RUNTIME_ERROR;
    return;
  }
  byteStreamHandler_ = std::make_unique<CAvcByteStreamHandler>(std::move(buffer));
  activeHandler_ = byteStreamHandler_.get();
}

CAvcDecFilter::~CAvcDecFilter() {
  // Only a filter that loaded the core can hold a worker or an instance, and both are released
  // while the module is still loaded.
  if (coreModule_ != nullptr) {
    ReleaseWorkerAndInstance();
    FreeLibrary(coreModule_);
  }
}

HRESULT CAvcDecFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // Both interface IDs resolve to the same IAvcDecMode pointer.
  if (iid == IID_IAvcDecMode || iid == IID_IAvcDecModePage) return GetInterface(static_cast<IAvcDecMode*>(this), object);
  if (iid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), object);
  if (iid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), object);
  return CTransformFilter::NonDelegatingQueryInterface(iid, object);
}

// ---------------------------------------------------------------- settings

void CAvcDecFilter::ApplySettingsFile() {
  const std::string folder = OwnModuleFolder();
  // Without the module's folder or the settings file, mode_ stays as it is; a missing Perfmode key
  // also keeps it, since mode_ is passed as the default.
  if (folder.empty()) return;
  const std::string path = folder + kSettingsFileName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  mode_ = static_cast<int>(GetPrivateProfileIntA("TLXAVC", "Perfmode", mode_, path.c_str()));
}

// The filter lock comes before the mode lock, as in the connection paths
// that read the mode.
bool CAvcDecFilter::OutputConnected() {
  CAutoLock lock(&m_csFilter);
  // GetPin(1) can be null before the pins exist, and OutputPin() is not called in that case.
  return GetPin(1) != nullptr && OutputPin()->IsConnected();
}

STDMETHODIMP CAvcDecFilter::GetMode(int* mode, int* connected) {
  // The connection state is read before the mode lock is taken, which keeps the
  // filter-lock-then-mode-lock order.
  if (connected != nullptr) *connected = OutputConnected() ? 1 : 0;
  CAutoLock lock(&modeLock_);
  if (mode != nullptr) *mode = mode_;
  return S_OK;
}

STDMETHODIMP CAvcDecFilter::SetMode(int mode) {
  CAutoLock filterLock(&m_csFilter);
  CAutoLock lock(&modeLock_);
  // The mode only takes effect when the core instance is created on output connection, so it
  // cannot change while the output is connected.
  if (OutputConnected()) return E_FAIL;
  mode_ = mode;
  // Re-reading the file after the assignment means a Perfmode in the settings file wins over the
  // mode just set.
  ApplySettingsFile();
  return S_OK;
}

STDMETHODIMP CAvcDecFilter::GetModeEx(int* mode, int* connected, int* reserved) {
  // The reserved output is always zero.
  if (reserved != nullptr) *reserved = 0;
  return GetMode(mode, connected);
}

STDMETHODIMP CAvcDecFilter::GetPages(CAUUID* pages) { return OnePropertyPage(pages, CLSID_AvcDecPropertyPage); }

// ------------------------------------------------------------------ types

HRESULT CAvcDecFilter::CheckInputType(const CMediaType* in) {
  if (in == nullptr || in->majortype != MEDIATYPE_Video ||
      (in->subtype != MEDIASUBTYPE_TlxAVCC && in->subtype != MEDIASUBTYPE_TlxAVC) ||
      in->formattype != FORMAT_VideoInfo2)
    return E_INVALIDARG;
  const VIDEOINFOHEADER2* info = VideoInfo(in);
  if (info == nullptr) return E_INVALIDARG;
  // The rectangle's sides may lie anywhere: their distance is taken in 64 bits.
  int64_t width = int64_t{info->rcSource.right} - info->rcSource.left;
  int64_t height = int64_t{info->rcSource.bottom} - info->rcSource.top;
  // An empty source rectangle falls back to the bitmap size. Example: rcSource {0,0,0,0} with
  // biWidth 1280 gives width 1280; a negative biHeight then fails the height check.
  if (width <= 0) width = info->bmiHeader.biWidth;
  if (height <= 0) height = info->bmiHeader.biHeight;
  if (width <= 0 || height <= 0 || width > kMaxInputWidth || height > kMaxInputHeight) return E_INVALIDARG;
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  aspectX_ = info->dwPictAspectRatioX;
  aspectY_ = info->dwPictAspectRatioY;
  // A zero or negative AvgTimePerFrame keeps the previous frame duration.
  if (info->AvgTimePerFrame > 0) frameDuration_ = {info->AvgTimePerFrame, 1};
  // A new input type while the output is connected triggers a reconnect so the output takes the
  // new size; a graph in a state that refuses reconnecting still accepts the input type.
  if (GetPin(1) != nullptr && OutputPin()->IsConnected() && m_pGraph != nullptr) {
    const HRESULT hr = m_pGraph->Reconnect(OutputPin());
    return hr == VFW_E_WRONG_STATE ? S_OK : hr;
  }
  return S_OK;
}

HRESULT CAvcDecFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position >= kOutputTypeCount) return VFW_S_NO_MORE_ITEMS;
  const OutputType& type = kOutputTypes[position];
  *mt = InputPin()->CurrentMediaType();
  if (mt->majortype != MEDIATYPE_Video) return E_OUTOFMEMORY;
  const ULONG size = type.compression == BI_BITFIELDS ? kRgb565FormatSize : sizeof(VIDEOINFOHEADER2);
  BYTE* format = mt->ReallocFormatBuffer(size);
  if (format == nullptr) return E_OUTOFMEMORY;
  auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(format);
  info->rcTarget = RECT{0, 0, 0, 0};
  info->dwBitRate = info->dwBitErrorRate = 0;
  info->dwInterlaceFlags = info->dwCopyProtectFlags = info->dwControlFlags = info->dwReserved2 = 0;
  info->bmiHeader = BITMAPINFOHEADER{};
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width_;
  info->bmiHeader.biHeight = height_;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = type.bitCount;
  info->bmiHeader.biCompression = type.compression;
  info->bmiHeader.biSizeImage = BitmapSize(info->bmiHeader);
  if (type.compression == BI_BITFIELDS) std::memcpy(format + sizeof(VIDEOINFOHEADER2), kRgb565Masks, sizeof kRgb565Masks);
  // Offered types carry no interlace flags, and the interlace value handed to the worker matches
  // that.
  interlace_ = 0;
  mt->SetSubtype(type.subtype);
  mt->SetType(&MEDIATYPE_Video);
  mt->SetFormatType(&FORMAT_VideoInfo2);
  mt->SetTemporalCompression(FALSE);
  // Each output sample has the fixed size biSizeImage, the padded bitmap size from BitmapSize.
  mt->SetSampleSize(info->bmiHeader.biSizeImage);
  return S_OK;
}

HRESULT CAvcDecFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  if ((out->majortype != MEDIATYPE_Video && in->majortype != MEDIATYPE_Video) || VideoInfo(out) == nullptr)
    return E_INVALIDARG;
  // Only what the worker can produce connects.
  if (!IsOfferedSubtype(out->subtype)) return VFW_E_TYPE_NOT_ACCEPTED;
  // The worker writes every row into one sample: rows that no sample holds
  // (or none at all) cannot be written.
  const BITMAPINFOHEADER& header = VideoInfo(out)->bmiHeader;
  // Absolute values are used so both top-down and bottom-up types are checked, and the product
  // must fit the LONG that becomes the allocator's buffer size.
  const int64_t rows = std::llabs(int64_t{header.biHeight});
  const int64_t rowBytes = OutputRowBytes(out->subtype, std::llabs(int64_t{header.biWidth}));
  return rows > 0 && rowBytes > 0 && rows * rowBytes <= 0x7FFFFFFF ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAvcDecFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) {
  if (direction == PINDIR_OUTPUT) {
    outputSubtype_ = mt->subtype;
    // The stride handed to the worker is the absolute biWidth of the accepted type, which can
    // differ from the picture width width_.
    if (const VIDEOINFOHEADER2* info = VideoInfo(mt)) outputStride_ = std::abs(info->bmiHeader.biWidth);
  }
  return S_OK;
}

HRESULT CAvcDecFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  const CMediaType& mt = OutputPin()->CurrentMediaType();
  const VIDEOINFOHEADER2* info = VideoInfo(&mt);
  if (allocator == nullptr || request == nullptr || info == nullptr) return E_INVALIDARG;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const int64_t height = std::abs(header.biHeight);
  // Rows are rounded up to a multiple of four before sizing. Example: 1081 rows become 1084, so
  // YV12 at 1920 wide asks 1084*12*1920/8 = 3,122,880 bytes.
  const int64_t asked = ((height + 3) & ~int64_t{3}) * header.biBitCount * header.biWidth / 8;
  // The worker writes whole rows of 4-byte-aligned length.
  const int64_t rowBytes = OutputRowBytes(mt.subtype, std::abs(header.biWidth));
  const int64_t written = mt.subtype == MEDIASUBTYPE_YV12 ? height * rowBytes / 2 : height * rowBytes;
  // The largest of the three sizes is used, so the buffer holds whatever the worker writes as well
  // as the size the type declares.
  const int64_t size = std::max({asked, written, int64_t{header.biSizeImage}});
  if (size <= 0 || size > 0x7FFFFFFF) return E_INVALIDARG;
  if (request->cbAlign <= 0) request->cbAlign = 1;
  // The filter asks for exactly one output buffer.
  request->cBuffers = 1;
  request->cbBuffer = static_cast<LONG>(size);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  // The allocator may return less than requested; a smaller buffer or no buffer fails the
  // connection.
  if (actual.cbBuffer < size || actual.cBuffers < 1) return E_INVALIDARG;
  return S_OK;
}

// ------------------------------------------------------------- connection

HRESULT CAvcDecFilter::CheckConnect(PIN_DIRECTION, IPin* pin) { return pin != nullptr ? S_OK : E_FAIL; }

HRESULT CAvcDecFilter::CompleteConnect(PIN_DIRECTION direction, IPin* pin) {
  CAutoLock lock(&m_csFilter);
  if (direction == PINDIR_INPUT) {
    const GUID& subtype = InputPin()->CurrentMediaType().subtype;
    // The input subtype decides which handler splits samples into units from here on.
    if (subtype == MEDIASUBTYPE_TlxAVC) {
      activeHandler_ = byteStreamHandler_.get();
    } else if (subtype == MEDIASUBTYPE_TlxAVCC) {
      activeHandler_ = &sampleHandler_;
    } else {
      return E_FAIL;
    }
    return S_OK;
  }
  PIN_INFO pinInfo{};
  // QueryPinInfo adds a reference to pFilter, which is released below on every path after this
  // check.
  if (pin == nullptr || FAILED(pin->QueryPinInfo(&pinInfo)) || pinInfo.pFilter == nullptr) return E_FAIL;
  IBaseFilter* downstream = pinInfo.pFilter;
  CLSID clsid{};
  const bool refused = SUCCEEDED(downstream->GetClassID(&clsid)) && clsid == CLSID_AvcRefusedRenderer;
  // Downstream receives the input's source rectangle as its source position when it exposes
  // IBasicVideo.
  if (!refused && InputPin()->IsConnected()) {
    IBasicVideo* video = nullptr;
    const VIDEOINFOHEADER2* info = VideoInfo(&InputPin()->CurrentMediaType());
    if (info != nullptr && SUCCEEDED(downstream->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video)))) {
      const RECT& source = info->rcSource;
      video->SetSourcePosition(source.left, source.top, std::abs(int64_t{source.right} - source.left),
                               std::abs(int64_t{source.bottom} - source.top));
      video->Release();
    }
  }
  downstream->Release();
  if (refused) return E_FAIL;
  // Any earlier worker and instance are released first, so a reconnect never leaves two of each.
  ReleaseWorkerAndInstance();
  worker_ = std::make_unique<CAvcOutputWorker>(sleep_);
  int mode;
  GetMode(&mode, nullptr);
  if (core::CreateInstanceEx2(&handle_, mode, &CAvcOutputWorker::PictureReady, worker_.get()) != 0) {
    handle_ = nullptr;
    // S_FALSE keeps the connection without a core instance; with handle_ null, Receive accepts and
    // drops the data.
    return S_FALSE;
  }
  return S_OK;
}

HRESULT CAvcDecFilter::BreakConnect(PIN_DIRECTION direction) {
  // Only a running or paused filter has core data to flush; the worker and instance are released
  // on either pin.
  if (direction == PINDIR_OUTPUT && !IsStopped()) {
    FlushCore();
    activeHandler_->Reset();
  }
  ReleaseWorkerAndInstance();
  return S_OK;
}

void CAvcDecFilter::ReleaseWorkerAndInstance() {
  // The worker is stopped before the instance that calls into it is released, and destroyed last.
  if (worker_ != nullptr) worker_->Stop();
  if (handle_ != nullptr) core::ReleaseInstance(&handle_);
  handle_ = nullptr;
  worker_.reset();
}

// -------------------------------------------------------------- streaming

bool CAvcDecFilter::StopRequested() {
  // Stop and StopStreaming set the flag on other threads than Receive, hence the lock.
  CAutoLock lock(&stopLock_);
  return stopRequested_;
}

void CAvcDecFilter::WaitForRoom() const {
  // A test's wait function stands in for the whole wait.
  if (sleep_ != nullptr) return sleep_(kBusyWaitMs);
  // Every picture the core holds waits for the output thread: the next try
  // is worth making once the thread gives one back, not on a tick. A core's
  // instance always has its worker.
  worker_->WaitForRoom(kRoomWaitMs);
}

STDMETHODIMP CAvcDecFilter::Stop() {
  // Before the base takes the receive lock, so a Receive waiting on a busy
  // core lets go of it.
  {
    CAutoLock lock(&stopLock_);
    // If the flag were set only after the base Stop, a Receive looping on a busy core would hold
    // the receive lock the base waits for.
    stopRequested_ = true;
  }
  return CTransformFilter::Stop();
}

void CAvcDecFilter::ReconfigureWorker() {
  // Without an instance (its entry missing or failed) nothing is decoded.
  if (worker_ == nullptr || handle_ == nullptr) return;
  AvcWorkerSettings settings;
  settings.subtype = outputSubtype_;
  settings.handle = handle_;
  settings.pin = OutputPin();
  settings.width = width_;
  settings.height = height_;
  settings.stride = outputStride_;
  settings.aspectX = aspectX_;
  settings.aspectY = aspectY_;
  settings.interlace = interlace_;
  settings.frameDuration = frameDuration_;
  worker_->Configure(settings);
  // The core is initialised only after the worker has the settings its pictures need.
  core::Initialize(handle_);
}

void CAvcDecFilter::FlushCore() {
  if (worker_ == nullptr || handle_ == nullptr) return;
  // A zeroed scratch buffer for the core's finalize and flush calls.
  uint8_t buffer[32] = {};
  NoteCoreStatus(core::FinalizePicture(handle_, buffer));
  const int32_t status = core::FlushPicture(handle_, buffer);
  NoteCoreStatus(status);
  // When the flush status carries these bits, the instance is replaced rather than drained. If
  // re-creation fails, handle_ stays null and ReconfigureWorker returns early.
  if (static_cast<uint32_t>(status) & kCoreFlushRecreate) {
    worker_->Stop();
    core::ReleaseInstance(&handle_);
    int mode;
    GetMode(&mode, nullptr);
    if (core::CreateInstanceEx2(&handle_, mode, &CAvcOutputWorker::PictureReady, worker_.get()) != 0)
      handle_ = nullptr;
    ReconfigureWorker();
  } else {
    // Otherwise the worker delivers the pictures it still holds before the core is marked
    // discontinuous.
    worker_->WaitForEnd();
    core::Discontinue(handle_);
  }
}

void CAvcDecFilter::NoteCoreStatus(int32_t status) {
  // Negative statuses are errors, so their bits are not read as flags.
  if (status >= 0 && (status & TLXAVC_STATUS_NOT_SHOWN)) notShown_ = true;
}

HRESULT CAvcDecFilter::EndStream() {
  FlushCore();
  activeHandler_->Reset();
  // The refusal goes to the graph before the end of the stream does: the
  // renderer reports its completion when the end reaches it, and the graph
  // must not hear a clean end first.
  if (notShown_ && !refused_.exchange(true)) NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
  return OutputPin()->DeliverEndOfStream();
}

int32_t CAvcDecFilter::FeedUnit(const uint8_t* data, size_t length, bool hasTime, int64_t time,
                                bool discontinuity) {
  TlxAvcNalResult result{};
  // Lengths over the int32 range are clamped for the core.
  const TlxAvcNalData unit{data, static_cast<int32_t>(std::min<size_t>(length, 0x7FFFFFFF))};
  const int32_t status = core::NALUnit(handle_, &result, &unit);
  NoteCoreStatus(status);
  // After a core error, the core and the handler are reset and the worker reconfigured; the
  // negative status ends the caller's loop.
  if (status < 0) {
    FlushCore();
    activeHandler_->Reset();
    ReconfigureWorker();
    return status;
  }
  // Time and discontinuity flags latch and are passed to the core with each unit until word[4] is
  // 1, which clears them.
  if (discontinuity) auxDiscontinuity_ = 1;
  if (hasTime) {
    const TlxAvcExtTimeStamp stamp{time, 1};
    core::AttachExtTimeStamp(handle_, &stamp);
    auxTime_ = 1;
  }
  if (status & TLXAVC_STATUS_BUSY) {
    WaitForRoom();
    // Taking and releasing the delivery lock waits out any delivery the worker is in the middle
    // of. The unit is not consumed, so it is offered again.
    CAutoLock delivery(worker_->DeliveryLock());
  } else {
    // A unit the core took nothing of counts as taken up to the next start
    // code, or it would be offered for ever; nor does the core take more,
    // which would drop the units after it that are still counted as held.
    const size_t unitLength = UnitLengthToNextStartCode(data, length);
    size_t taken = static_cast<size_t>(result.word[1]);
    // Example: a unit of 100 bytes to the next start code is consumed as 100 when word[1] is 0 or
    // 150, and as 40 when it is 40.
    if (taken == 0 || taken > unitLength) taken = unitLength;
    activeHandler_->Consume(taken);
  }
  if (result.word[5] & TLXAVC_RESULT_NEW_TIMING) {
    const TlxAvcSideInfoQuery query{-1, TLXAVC_SIDE_TIMING, sizeof(TlxAvcTimingInfo)};
    TlxAvcTimingInfo timing{};
    if (core::GetSideInfo(handle_, &query, &timing) == 0) {
      // The new duration reaches the worker at once, so following pictures are stamped with it.
      if (const auto duration = FrameDurationOfTiming(timing)) {
        frameDuration_ = *duration;
        worker_->SetFrameDuration(frameDuration_);
      }
    }
  }
  if (result.word[4] == 1) {
    auxTime_ = auxDiscontinuity_ = 0;
  } else {
    const TlxAvcAuxData aux{auxTime_, auxDiscontinuity_};
    core::SetAuxData(handle_, &aux);
  }
  return status;
}

HRESULT CAvcDecFilter::Receive(IMediaSample* sample) {
  if (sample == nullptr) return S_FALSE;
  // The discontinuity and time are handed to the handler before the flush and refusal checks, so
  // they reach the next unit fed.
  if (sample->IsDiscontinuity() == S_OK) activeHandler_->SetDiscontinuity();
  const LONG length = sample->GetActualDataLength();
  // An empty sample is no reason for the source to stop delivering.
  if (length <= 0) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(sample->GetTime(&start, &stop))) activeHandler_->SetTime(start);
  // S_FALSE during a flush tells upstream to stop sending.
  if (!accepting_) return S_FALSE;
  if (refused_) return VFW_E_TYPE_NOT_ACCEPTED;
  if (handle_ == nullptr) return S_OK;
  BYTE* data = nullptr;
  const HRESULT hr = sample->GetPointer(&data);
  if (FAILED(hr)) return hr;
  if (data == nullptr) return S_OK;
  activeHandler_->Append(data, static_cast<size_t>(length));
  int32_t status = 0;
  const uint8_t* unit;
  size_t unitLength;
  // Every unit the handler can cut from the data goes to the core; an error status stops the loop.
  while (status >= 0 && activeHandler_->NextNal(&unit, &unitLength)) {
    int64_t time = 0;
    const bool hasTime = activeHandler_->GetTime(&time);
    const bool discontinuity = activeHandler_->GetDiscontinuity();
    // A status that is exactly BUSY re-offers the same unit, and a stop request breaks out with
    // the unit still held by the handler.
    do {
      if (StopRequested()) return S_OK;
      status = FeedUnit(unit, unitLength, hasTime, time, discontinuity);
    } while (status == TLXAVC_STATUS_BUSY);
  }
  // Pictures the core could not show end the stream downstream at once, and upstream gets the
  // refusal code.
  if (notShown_) {
    EndStream();
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  return S_OK;
}

HRESULT CAvcDecFilter::EndOfStream() {
  // A refused stream's end went downstream with the refusal.
  if (refused_) return S_OK;
  int32_t status = 0;
  const uint8_t* unit;
  size_t unitLength;
  // At the end of the stream the handler also gives out its last unit, which has no start code
  // after it.
  while (handle_ != nullptr && status >= 0 && !StopRequested() && activeHandler_->NextNalAtEnd(&unit, &unitLength)) {
    int64_t time = 0;
    const bool hasTime = activeHandler_->GetTime(&time);
    status = FeedUnit(unit, unitLength, hasTime, time, activeHandler_->GetDiscontinuity());
  }
  return EndStream();
}

HRESULT CAvcDecFilter::BeginFlush() {
  // Cleared before the flush goes downstream, so Receive turns away samples from now on.
  accepting_ = false;
  return OutputPin()->DeliverBeginFlush();
}

HRESULT CAvcDecFilter::EndFlush() {
  FlushCore();
  notShown_ = false;
  refused_ = false;
  // The re-create path of FlushCore stops the worker, so its thread is started again here.
  if (worker_ != nullptr && !worker_->HasThread()) worker_->StartThread();
  activeHandler_->Reset();
  accepting_ = true;
  return OutputPin()->DeliverEndFlush();
}

HRESULT CAvcDecFilter::StartStreaming() {
  {
    CAutoLock lock(&stopLock_);
    // Cleared before streaming starts, or Receive would return at once from a stop requested
    // earlier.
    stopRequested_ = false;
  }
  notShown_ = false;
  refused_ = false;
  ReconfigureWorker();
  if (InputPin() == nullptr) return E_FAIL;
  // With AVCC input the parameter sets come only from the configuration record, so they go to the
  // core before any sample arrives.
  if (InputPin()->CurrentMediaType().subtype == MEDIASUBTYPE_TlxAVCC) return HandOverConfigurationRecord();
  return S_OK;
}

HRESULT CAvcDecFilter::StopStreaming() {
  {
    CAutoLock lock(&stopLock_);
    stopRequested_ = true;
  }
  FlushCore();
  activeHandler_->Reset();
  return S_OK;
}

HRESULT CAvcDecFilter::HandOverConfigurationRecord() {
  const CMediaType& mt = InputPin()->CurrentMediaType();
  if (!mt.IsValid()) return E_FAIL;
  if (handle_ == nullptr) return S_OK;
  AvcCfgContext* context = nullptr;
  // If the parser context cannot be created, streaming starts without handing anything over.
  if (avcCfgCreate(&context) != kAvcCfgOk) return S_OK;
  // The record fills the format block after the header; a source that adds
  // bytes after it gives a length error with both lists complete.
  if (mt.pbFormat != nullptr && mt.cbFormat > sizeof(VIDEOINFOHEADER2))
    avcCfgParse(context, mt.pbFormat + sizeof(VIDEOINFOHEADER2), static_cast<int>(mt.cbFormat - sizeof(VIDEOINFOHEADER2)));
  HRESULT result = S_OK;
  // Sequence sets go to the core before picture sets, and parameter-set indices start at 1.
  for (const int kind : {kAvcCfgSequence, kAvcCfgPicture}) {
    int count = 0;
    if (avcCfgGetCount(context, kind, &count) != kAvcCfgOk) continue;
    for (int i = 1; i <= count && result == S_OK; ++i) {
      const uint8_t* data = nullptr;
      int length = 0;
      if (avcCfgGetParamSet(context, kind, i, &data, &length) != kAvcCfgOk) break;
      TlxAvcNalResult nalResult{};
      const TlxAvcNalData unit{data, length};
      // After the first failed unit, the result check stops the remaining units of both kinds, and
      // S_FALSE is returned.
      if (core::NALUnit(handle_, &nalResult, &unit) < 0) result = S_FALSE;
    }
  }
  avcCfgDestroy(&context);
  return result;
}

}  // namespace tlx::avc
