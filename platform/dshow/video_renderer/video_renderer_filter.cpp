/*
 * CVideoRenderer is a DirectShow renderer filter built on CBaseRenderer: it converts each sample
 * to RGB32 and hands it to surface_, and answers IVideoWindow, IBasicVideo and VMR aspect-ratio
 * calls by reading or updating SurfaceState through surface_. While a pin connects, CheckConnect
 * records it, CheckMediaType refuses a type when that pin offers a cheaper layout it accepts, and
 * SetMediaType stores format_ under formatLock_ and gives the surface the picture size.
 * BreakConnect clears both. Receive converts a sample before the base's Receive schedules it, and
 * DoRenderSample presents that picture or converts again. The image the surface gives back becomes
 * spare_, the storage for the next conversion, and an optional hook set under hookLock_ is told of
 * each presented frame.
 */
#include "video_renderer_filter.h"

#include <utility>

namespace tlx::dshow::video {

// The clsid is kept as m_clsid, and decides which VMR aspect-ratio interface
// NonDelegatingQueryInterface hands out.
CVideoRenderer::CVideoRenderer(REFCLSID clsid, IUnknown* outer, HRESULT* hr)
    : CBaseRenderer(clsid, "video renderer", outer, hr) {}

CVideoRenderer::~CVideoRenderer() { surface_->Close(); }

// The three factories make the same class, differing only in the CLSID it reports and the aspect
// interface that goes with it.
CUnknown* CVideoRenderer::CreateMixingRenderer9(IUnknown* outer, HRESULT* hr) {
  return new CVideoRenderer(CLSID_VideoMixingRenderer9, outer, hr);
}

CUnknown* CVideoRenderer::CreateMixingRenderer(IUnknown* outer, HRESULT* hr) {
  return new CVideoRenderer(CLSID_VideoMixingRenderer, outer, hr);
}

CUnknown* CVideoRenderer::CreateVideoRenderer(IUnknown* outer, HRESULT* hr) {
  return new CVideoRenderer(CLSID_VideoRenderer, outer, hr);
}

// IVMRAspectRatioControl9 is offered only under the VMR9 CLSID, and IVMRAspectRatioControl only
// under the VMR CLSID; any other interface goes to the base.
HRESULT CVideoRenderer::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), object);
  if (iid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo*>(this), object);
  if (iid == IID_IVMRAspectRatioControl9 && m_clsid == CLSID_VideoMixingRenderer9) {
    return GetInterface(static_cast<IVMRAspectRatioControl9*>(this), object);
  }
  if (iid == IID_IVMRAspectRatioControl && m_clsid == CLSID_VideoMixingRenderer) {
    return GetInterface(static_cast<IVMRAspectRatioControl*>(this), object);
  }
  if (iid == IID_IVideoRendererProbe) return GetInterface(static_cast<IVideoRendererProbe*>(this), object);
  return CBaseRenderer::NonDelegatingQueryInterface(iid, object);
}

// ------------------------------------------------------------ state changes

HRESULT CVideoRenderer::Pause() {
  // After a successful pause, the video is shown when autoShow is set; an already visible video
  // stays visible.
  HRESULT hr = CBaseRenderer::Pause();
  if (SUCCEEDED(hr)) {
    surface_->Update([](SurfaceState& s) { s.visible = s.visible || s.autoShow; });
  }
  return hr;
}

HRESULT CVideoRenderer::Run(REFERENCE_TIME start) {
  // Same as Pause: a successful run shows the video when autoShow is set.
  HRESULT hr = CBaseRenderer::Run(start);
  if (SUCCEEDED(hr)) {
    surface_->Update([](SurfaceState& s) { s.visible = s.visible || s.autoShow; });
  }
  return hr;
}

HRESULT CVideoRenderer::GetState(DWORD milliseconds, FILTER_STATE* state) {
  // CBaseFilter's form reports m_State at once instead of waiting, while paused, for a first
  // sample.
  return CBaseFilter::GetState(milliseconds, state);
}

// ---------------------------------------------------------------- the type

HRESULT CVideoRenderer::CheckMediaType(const CMediaType* mt) {
  // A type is read fully first, so any type ReadVideoFormat refuses is refused here with the same
  // code.
  if (mt == nullptr) return E_POINTER;
  VideoFormat format;
  HRESULT hr = ReadVideoFormat(*mt, &format);
  if (FAILED(hr)) return hr;
  // The pin is copied out under formatLock_ and queried after the lock is released.
  com::ComPtr<IPin> connecting;
  {
    std::lock_guard lock(formatLock_);
    connecting = connecting_;
  }
  // Refusing a type the pin could beat sends it on to a cheaper one: a decoder offering RGB24 that
  // also accepts RGB32 has RGB24 refused.
  return connecting && OffersCheaperType(connecting.Get(), format.layout) ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
}

// Walks at most kMostMediaTypesRead of the pin's types and stops at the first one that reads as
// video, ranks lower than layout and that the pin's QueryAccept returns S_OK for. Each fetched
// type is freed. A pin that cannot enumerate counts as offering nothing cheaper.
bool CVideoRenderer::OffersCheaperType(IPin* pin, PixelLayout layout) {
  IEnumMediaTypes* types = nullptr;
  if (FAILED(pin->EnumMediaTypes(&types)) || types == nullptr) return false;
  bool found = false;
  for (int read = 0; !found && read < kMostMediaTypesRead; ++read) {
    AM_MEDIA_TYPE* next = nullptr;
    ULONG fetched = 0;
    if (types->Next(1, &next, &fetched) != S_OK || fetched != 1 || next == nullptr) break;
    VideoFormat offered;
    found = SUCCEEDED(ReadVideoFormat(*next, &offered)) &&
            PresentationRank(offered.layout) < PresentationRank(layout) && pin->QueryAccept(next) == S_OK;
    DeleteMediaType(next);
  }
  types->Release();
  return found;
}

HRESULT CVideoRenderer::CheckConnect(IPin* pin) {
  std::lock_guard lock(formatLock_);
  // The pin is held only while the connection is being made; CompleteConnect and BreakConnect
  // release it.
  connecting_ = com::ComPtr<IPin>(pin);
  return S_OK;
}

HRESULT CVideoRenderer::CompleteConnect(IPin*) {
  std::lock_guard lock(formatLock_);
  connecting_.Reset();
  return S_OK;
}

HRESULT CVideoRenderer::SetMediaType(const CMediaType* mt) {
  VideoFormat format;
  HRESULT hr = ReadVideoFormat(*mt, &format);
  if (FAILED(hr)) return hr;
  {
    std::lock_guard lock(formatLock_);
    // The format and connected_ change together under the lock, so ConnectedFormat never sees one
    // without the other.
    format_ = format;
    connected_ = true;
  }
  surface_->Update([&](SurfaceState& s) {
    s.picture = QSize(format.width, format.height);
    // A source that the new picture no longer holds goes back to the whole.
    if (s.sourceSet && (s.source.right > format.width || s.source.bottom > format.height)) s.sourceSet = false;
  });
  return S_OK;
}

HRESULT CVideoRenderer::BreakConnect() {
  {
    std::lock_guard lock(formatLock_);
    connected_ = false;
    connecting_.Reset();
  }
  // An empty picture size makes GetVideoSize and the source calls return VFW_E_NOT_CONNECTED.
  surface_->Update([](SurfaceState& s) { s.picture = QSize(); });
  return CBaseRenderer::BreakConnect();
}

// Copies the format under the lock; before SetMediaType or after BreakConnect it returns
// VFW_E_NOT_CONNECTED and leaves format untouched.
HRESULT CVideoRenderer::ConnectedFormat(VideoFormat* format) {
  std::lock_guard lock(formatLock_);
  if (!connected_) return VFW_E_NOT_CONNECTED;
  *format = format_;
  return S_OK;
}

// ------------------------------------------------------------ presentation

HRESULT CVideoRenderer::Convert(IMediaSample* sample, const VideoFormat& format, QImage storage, QImage* picture) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data))) {
    *picture = QImage();
    return E_POINTER;
  }
  // A negative length counts as 0, so ConvertToRgb32 gives a null image and Convert returns
  // E_INVALIDARG.
  const LONG length = sample->GetActualDataLength();
  *picture = ConvertToRgb32(format, data, length > 0 ? static_cast<size_t>(length) : 0, rows_, std::move(storage));
  return picture->isNull() ? E_INVALIDARG : S_OK;
}

HRESULT CVideoRenderer::Receive(IMediaSample* sample) {
  // A sample that brings a new type is converted again once the base has
  // taken the type.
  if (sample != nullptr && SUCCEEDED(ConnectedFormat(&arrivedFormat_))) {
    arrived_ = sample;
    // spare_ is passed as storage, so its pixels are reused when it matches the picture.
    Convert(sample, arrivedFormat_, std::move(spare_), &arrivedPicture_);
  }
  // The base's Receive waits for the sample's time and calls DoRenderSample, which takes
  // arrivedPicture_ when the sample and format still match.
  const HRESULT hr = CBaseRenderer::Receive(sample);
  // A picture not shown (dropped, stopped, flushed) keeps its pixels for
  // the next.
  if (!arrivedPicture_.isNull()) spare_ = std::exchange(arrivedPicture_, QImage());
  // arrived_ is only compared by address in DoRenderSample; clearing it keeps a later sample at
  // the same address from matching.
  arrived_ = nullptr;
  return hr;
}

HRESULT CVideoRenderer::DoRenderSample(IMediaSample* sample) {
  VideoFormat format;
  HRESULT hr = ConnectedFormat(&format);
  if (FAILED(hr)) return hr;
  QImage picture;
  // A type that changed during the base's Receive no longer equals arrivedFormat_, so the picture
  // is converted again under the new format.
  if (sample == arrived_ && format == arrivedFormat_) picture = std::move(arrivedPicture_);
  if (picture.isNull()) {
    hr = Convert(sample, format, std::move(spare_), &picture);
    if (FAILED(hr)) return hr;
  }
  // The surface returns an image, which becomes the storage for the next conversion.
  spare_ = surface_->Present(std::move(picture));
  ++presented_;

  PresentHook hook;
  {
    std::lock_guard lock(hookLock_);
    // The hook is copied under hookLock_ and called outside it, so SetPresentHook can run during
    // the call.
    hook = hook_;
  }
  if (!hook) return S_OK;
  PresentedFrame frame{false, 0, 0, 0};
  REFERENCE_TIME stop = 0;
  frame.timed = SUCCEEDED(sample->GetTime(&frame.sampleStart, &stop));
  // A sample without times reports timed false and sampleStart 0.
  if (!frame.timed) frame.sampleStart = 0;
  // runStart and clockTime stay 0 when there is no clock or it gives no time.
  if (m_pClock != nullptr && SUCCEEDED(m_pClock->GetTime(&frame.clockTime))) frame.runStart = m_tStart;
  hook(frame);
  return S_OK;
}

// An empty hook stops the calls from DoRenderSample.
void CVideoRenderer::SetPresentHook(PresentHook hook) {
  std::lock_guard lock(hookLock_);
  hook_ = std::move(hook);
}

QImage CVideoRenderer::CurrentFrame() { return surface_->Frame(); }

QWidget* CVideoRenderer::VideoWidget() { return surface_->Widget(); }

// ------------------------------------------------------------ IVideoWindow

namespace {

// OAHWND and HWND carry the same handle; these convert between them, and OaBool gives the
// automation true and false.
HWND HandleOf(OAHWND window) { return reinterpret_cast<HWND>(window); }
OAHWND OaOf(HWND window) { return reinterpret_cast<OAHWND>(window); }
long OaBool(bool value) { return value ? OATRUE : OAFALSE; }

}  // namespace

// Calls without support here return E_NOTIMPL.
HRESULT CVideoRenderer::put_Caption(BSTR) { return E_NOTIMPL; }
HRESULT CVideoRenderer::get_Caption(BSTR*) { return E_NOTIMPL; }

HRESULT CVideoRenderer::put_WindowStyle(long style) {
  surface_->Update([&](SurfaceState& s) { s.style = style; });
  return S_OK;
}

HRESULT CVideoRenderer::get_WindowStyle(long* style) {
  if (style == nullptr) return E_POINTER;
  *style = surface_->State().style;
  return S_OK;
}

HRESULT CVideoRenderer::put_WindowStyleEx(long) { return E_NOTIMPL; }
HRESULT CVideoRenderer::get_WindowStyleEx(long*) { return E_NOTIMPL; }

HRESULT CVideoRenderer::put_AutoShow(long autoShow) {
  surface_->Update([&](SurfaceState& s) { s.autoShow = autoShow != OAFALSE; });
  return S_OK;
}

HRESULT CVideoRenderer::get_AutoShow(long* autoShow) {
  if (autoShow == nullptr) return E_POINTER;
  *autoShow = OaBool(surface_->State().autoShow);
  return S_OK;
}

HRESULT CVideoRenderer::put_WindowState(long) { return E_NOTIMPL; }
HRESULT CVideoRenderer::get_WindowState(long*) { return E_NOTIMPL; }
HRESULT CVideoRenderer::put_BackgroundPalette(long) { return E_NOTIMPL; }
HRESULT CVideoRenderer::get_BackgroundPalette(long*) { return E_NOTIMPL; }

HRESULT CVideoRenderer::put_Visible(long visible) {
  surface_->Update([&](SurfaceState& s) { s.visible = visible != OAFALSE; });
  return S_OK;
}

HRESULT CVideoRenderer::get_Visible(long* visible) {
  if (visible == nullptr) return E_POINTER;
  *visible = OaBool(surface_->State().visible);
  return S_OK;
}

// Right and bottom are left + width and top + height, computed in 64 bits. With left 2147483640
// and width 20, right exceeds INT32_MAX and this returns false. Negative widths pass here; callers
// check them.
bool CVideoRenderer::RectOf(const Box& b, RECT* rect) {
  // The calls take 64-bit longs; a rectangle keeps 32-bit sides.
  auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  const int64_t right = int64_t{b.left} + b.width, bottom = int64_t{b.top} + b.height;
  if (!fits(b.left) || !fits(b.top) || !fits(b.width) || !fits(b.height) || !fits(right) || !fits(bottom)) {
    return false;
  }
  *rect = RECT{static_cast<LONG>(b.left), static_cast<LONG>(b.top), static_cast<LONG>(right),
               static_cast<LONG>(bottom)};
  return true;
}

// which names the SurfaceState member that yields the rectangle; with needsConnection, an empty
// picture gives VFW_E_NOT_CONNECTED.
HRESULT CVideoRenderer::GetBox(RectOfState which, Box* box, bool needsConnection) {
  SurfaceState state = surface_->State();
  if (needsConnection && state.picture.isEmpty()) return VFW_E_NOT_CONNECTED;
  *box = BoxOf((state.*which)());
  return S_OK;
}

// The parts of the window, source and destination rectangles, each read from
// the rectangle and written back through the call that sets all of it.
#define TLX_BOX_PART(getter, setter, member, which, setAll, needsConnection) \
  HRESULT CVideoRenderer::getter(long* value) {                             \
    if (value == nullptr) return E_POINTER;                                 \
    Box box;                                                                \
    HRESULT hr = GetBox(which, &box, needsConnection);                      \
    if (SUCCEEDED(hr)) *value = box.member;                                 \
    return hr;                                                              \
  }                                                                         \
  HRESULT CVideoRenderer::setter(long value) {                              \
    Box box;                                                                \
    HRESULT hr = GetBox(which, &box, needsConnection);                      \
    if (FAILED(hr)) return hr;                                              \
    box.member = value;                                                     \
    return setAll(box.left, box.top, box.width, box.height);                \
  }

// Each setter reads the whole rectangle, changes one part and sets all four through the full call,
// which validates them: put_Width(-1) gets E_INVALIDARG from SetWindowPosition. The source parts
// need a connection; the window and destination parts do not.
TLX_BOX_PART(get_Left, put_Left, left, &SurfaceState::WindowRect, SetWindowPosition, false)
TLX_BOX_PART(get_Top, put_Top, top, &SurfaceState::WindowRect, SetWindowPosition, false)
TLX_BOX_PART(get_Width, put_Width, width, &SurfaceState::WindowRect, SetWindowPosition, false)
TLX_BOX_PART(get_Height, put_Height, height, &SurfaceState::WindowRect, SetWindowPosition, false)
TLX_BOX_PART(get_SourceLeft, put_SourceLeft, left, &SurfaceState::SourceRect, SetSourcePosition, true)
TLX_BOX_PART(get_SourceTop, put_SourceTop, top, &SurfaceState::SourceRect, SetSourcePosition, true)
TLX_BOX_PART(get_SourceWidth, put_SourceWidth, width, &SurfaceState::SourceRect, SetSourcePosition, true)
TLX_BOX_PART(get_SourceHeight, put_SourceHeight, height, &SurfaceState::SourceRect, SetSourcePosition, true)
TLX_BOX_PART(get_DestinationLeft, put_DestinationLeft, left, &SurfaceState::DestRect, SetDestinationPosition, false)
TLX_BOX_PART(get_DestinationTop, put_DestinationTop, top, &SurfaceState::DestRect, SetDestinationPosition, false)
TLX_BOX_PART(get_DestinationWidth, put_DestinationWidth, width, &SurfaceState::DestRect, SetDestinationPosition,
             false)
TLX_BOX_PART(get_DestinationHeight, put_DestinationHeight, height, &SurfaceState::DestRect, SetDestinationPosition,
             false)
#undef TLX_BOX_PART

HRESULT CVideoRenderer::put_Owner(OAHWND owner) {
  surface_->Update([&](SurfaceState& s) {
    s.owner = HandleOf(owner);
    // Detached from its owner, the video is hidden.
    if (owner == 0) s.visible = false;
  });
  return S_OK;
}

HRESULT CVideoRenderer::get_Owner(OAHWND* owner) {
  if (owner == nullptr) return E_POINTER;
  *owner = OaOf(surface_->State().owner);
  return S_OK;
}

HRESULT CVideoRenderer::put_MessageDrain(OAHWND drain) {
  surface_->Update([&](SurfaceState& s) { s.drain = HandleOf(drain); });
  return S_OK;
}

HRESULT CVideoRenderer::get_MessageDrain(OAHWND* drain) {
  if (drain == nullptr) return E_POINTER;
  *drain = OaOf(surface_->State().drain);
  return S_OK;
}

HRESULT CVideoRenderer::get_BorderColor(long*) { return E_NOTIMPL; }
HRESULT CVideoRenderer::put_BorderColor(long) { return E_NOTIMPL; }
HRESULT CVideoRenderer::get_FullScreenMode(long*) { return E_NOTIMPL; }
HRESULT CVideoRenderer::put_FullScreenMode(long) { return E_NOTIMPL; }
HRESULT CVideoRenderer::SetWindowForeground(long) { return E_NOTIMPL; }
// The video widget is a Qt child of its owner: nothing to relay.
HRESULT CVideoRenderer::NotifyOwnerMessage(OAHWND, long, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT CVideoRenderer::SetWindowPosition(long left, long top, long width, long height) {
  RECT window;
  // A window may have zero width or height, unlike a destination, which must have a positive size.
  if (width < 0 || height < 0 || !RectOf(Box{left, top, width, height}, &window)) return E_INVALIDARG;
  surface_->Update([&](SurfaceState& s) {
    s.windowSet = true;
    s.window = window;
  });
  return S_OK;
}

HRESULT CVideoRenderer::GetWindowPosition(long* left, long* top, long* width, long* height) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  // The window position needs no connection.
  Box box = BoxOf(surface_->State().WindowRect());
  *left = box.left;
  *top = box.top;
  *width = box.width;
  *height = box.height;
  return S_OK;
}

HRESULT CVideoRenderer::GetMinIdealImageSize(long*, long*) { return E_NOTIMPL; }
HRESULT CVideoRenderer::GetMaxIdealImageSize(long*, long*) { return E_NOTIMPL; }
HRESULT CVideoRenderer::GetRestorePosition(long*, long*, long*, long*) { return E_NOTIMPL; }
HRESULT CVideoRenderer::HideCursor(long) { return E_NOTIMPL; }
HRESULT CVideoRenderer::IsCursorHidden(long*) { return E_NOTIMPL; }

// ------------------------------------------------------------- IBasicVideo

HRESULT CVideoRenderer::get_AvgTimePerFrame(REFTIME* time) {
  if (time == nullptr) return E_POINTER;
  VideoFormat format;
  HRESULT hr = ConnectedFormat(&format);
  // avgTimePerFrame is in 100-ns units; dividing by UNITS gives seconds, 333667 to 0.0333667.
  if (SUCCEEDED(hr)) *time = static_cast<REFTIME>(format.avgTimePerFrame) / UNITS;
  return hr;
}

HRESULT CVideoRenderer::get_BitRate(long* rate) {
  if (rate == nullptr) return E_POINTER;
  VideoFormat format;
  HRESULT hr = ConnectedFormat(&format);
  // The DWORD fields are cast to long, as the interface returns.
  if (SUCCEEDED(hr)) *rate = static_cast<long>(format.bitRate);
  return hr;
}

HRESULT CVideoRenderer::get_BitErrorRate(long* rate) {
  if (rate == nullptr) return E_POINTER;
  VideoFormat format;
  HRESULT hr = ConnectedFormat(&format);
  if (SUCCEEDED(hr)) *rate = static_cast<long>(format.bitErrorRate);
  return hr;
}

HRESULT CVideoRenderer::get_VideoWidth(long* width) {
  long height;
  // GetVideoSize needs both pointers, so each single getter passes a local for the other; a null
  // argument still gives E_POINTER.
  return GetVideoSize(width, &height);
}

HRESULT CVideoRenderer::get_VideoHeight(long* height) {
  long width;
  return GetVideoSize(&width, height);
}

HRESULT CVideoRenderer::GetVideoSize(long* width, long* height) {
  if (width == nullptr || height == nullptr) return E_POINTER;
  QSize picture = surface_->State().picture;
  if (picture.isEmpty()) return VFW_E_NOT_CONNECTED;
  *width = picture.width();
  *height = picture.height();
  return S_OK;
}

HRESULT CVideoRenderer::SetSourcePosition(long left, long top, long width, long height) {
  HRESULT hr = S_OK;
  // The check runs inside Update, so it sees the same picture size that it stores the source
  // against.
  surface_->Update([&](SurfaceState& s) {
    RECT source;
    if (s.picture.isEmpty()) {
      hr = VFW_E_NOT_CONNECTED;
    } else if (left < 0 || top < 0 || width <= 0 || height <= 0 || !RectOf(Box{left, top, width, height}, &source) ||
               source.right > s.picture.width() || source.bottom > s.picture.height()) {
      hr = E_INVALIDARG;  // not inside the picture, or without a size
    } else {
      s.sourceSet = true;
      s.source = source;
    }
  });
  return hr;
}

HRESULT CVideoRenderer::GetSourcePosition(long* left, long* top, long* width, long* height) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  Box box;
  HRESULT hr = GetBox(&SurfaceState::SourceRect, &box, true);
  if (FAILED(hr)) return hr;
  *left = box.left;
  *top = box.top;
  *width = box.width;
  *height = box.height;
  return S_OK;
}

HRESULT CVideoRenderer::SetDefaultSourcePosition() {
  // Only the flag is cleared; IsUsingDefaultSource then returns S_OK.
  surface_->Update([](SurfaceState& s) { s.sourceSet = false; });
  return S_OK;
}

HRESULT CVideoRenderer::SetDestinationPosition(long left, long top, long width, long height) {
  RECT dest;
  // A destination needs a positive size, but its left and top may be negative.
  if (width <= 0 || height <= 0 || !RectOf(Box{left, top, width, height}, &dest)) return E_INVALIDARG;
  surface_->Update([&](SurfaceState& s) {
    s.destSet = true;
    s.dest = dest;
  });
  return S_OK;
}

HRESULT CVideoRenderer::GetDestinationPosition(long* left, long* top, long* width, long* height) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  Box box = BoxOf(surface_->State().DestRect());
  *left = box.left;
  *top = box.top;
  *width = box.width;
  *height = box.height;
  return S_OK;
}

HRESULT CVideoRenderer::SetDefaultDestinationPosition() {
  surface_->Update([](SurfaceState& s) { s.destSet = false; });
  return S_OK;
}

HRESULT CVideoRenderer::GetVideoPaletteEntries(long, long, long*, long*) { return E_NOTIMPL; }
HRESULT CVideoRenderer::GetCurrentImage(long*, long*) { return E_NOTIMPL; }

// S_OK when the default is in use, S_FALSE once a rectangle has been set.
HRESULT CVideoRenderer::IsUsingDefaultSource() { return surface_->State().sourceSet ? S_FALSE : S_OK; }
HRESULT CVideoRenderer::IsUsingDefaultDestination() { return surface_->State().destSet ? S_FALSE : S_OK; }

// --------------------------------------------------------- aspect controls

HRESULT CVideoRenderer::GetAspectRatioMode(DWORD* mode) {
  if (mode == nullptr) return E_POINTER;
  *mode = surface_->State().aspectMode;
  return S_OK;
}

HRESULT CVideoRenderer::SetAspectRatioMode(DWORD mode) {
  // Any other mode is refused without changing the state.
  if (mode != VMR_ARMODE_NONE && mode != VMR_ARMODE_LETTER_BOX) return E_INVALIDARG;
  surface_->Update([&](SurfaceState& s) { s.aspectMode = mode; });
  return S_OK;
}

}  // namespace tlx::dshow::video
