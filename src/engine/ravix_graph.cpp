// The live class's graph: its filters from the filter tables and the "Filter"
// section of the engine's INI file, their connections, the stream-dump
// branch, live-source mode and the reference clock.
#include <utility>

#include "com/class_registry.h"
#include "com/com_ptr.h"
#include "common/tlx_pc_cmn_system.h"
#include "dshow/guids.h"
#include "dshow/media_type.h"
#include "dsound/mixer.h"
#include "engine/codec_choice.h"
#include "engine/engine_ini.h"
#include "engine/filter_tables.h"
#include "engine/quality_presets.h"
#include "engine/tlx_pc_stm_ravix_if.h"

using tlx::com::ComPtr;
using tlx::engine::ReadEngineIniInt;
using tlx::engine::ReadEngineIniString;

namespace {

// Error id recorded when the audio renderer cannot be added or queried, or when the system reports
// no mixer device.
constexpr int kErrAudioOutput = 25;

// A CLSID override of the "Filter" section; the row's class when the text is
// empty or not a braced class text.
GUID ClsidSetting(const char16_t* key, const GUID& rowClsid) {
  // A missing key, or text that CLSIDFromString rejects, keeps the table row's class.
  const std::u16string text = ReadEngineIniString(u"Filter", key, u"");
  CLSID clsid{};
  if (text.empty() || FAILED(CLSIDFromString(text.c_str(), &clsid))) return rowClsid;
  return clsid;
}

}  // namespace

HRESULT CTlxPcStmRavixIf::hAddFilterCom(const CFilterParam& param, IBaseFilter** filter,
                                        CTlxPcStmComLoader** loader) {
  // Forwards the row's class, name and file to the general overload.
  return hAddFilterCom(param.m_clsid, param.m_pszName, param.m_pszFileName, filter, loader);
}

HRESULT CTlxPcStmRavixIf::hAddFilterCom(const GUID& clsid, const WCHAR* name, const WCHAR* file, IBaseFilter** filter,
                                        CTlxPcStmComLoader** loader) {
  // Copies the setting under the lock and tests it outside.
  bool fromFile = false;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    fromFile = m_bFilterDll != 0;
  }
  // Loading from a file needs three things: the FilterDll setting, a non-empty file name, and a
  // loader slot from the caller. A failed load from the file falls back to adding the filter by
  // name, so only the by-name result can be returned as a failure. With FilterDll 0, every filter
  // is added by name.
  if (fromFile && file != nullptr && file[0] != 0 && loader != nullptr) {
    const HRESULT hr = hAddFilterDll(clsid, file, filter, loader);
    if (SUCCEEDED(hr)) return hr;
  }
  return hAddFilter(name, filter);
}

HRESULT CTlxPcStmRavixIf::hAddPostFilter(IBaseFilter** filter) {
  *filter = nullptr;
  // An empty PostFilter key returns S_OK with a null filter; bConnectVideoPath then leaves the
  // post filter out. A name found in the post-filter table goes through hAddFilterCom with its own
  // loader. Any other name is added by name directly. Each path records its own failure value.
  const std::u16string name = ReadEngineIniString(u"Filter", u"PostFilter", u"");
  if (name.empty()) return S_OK;
  for (const CFilterParam* row = tlx::engine::kPostFilterTable; row->m_pszName != nullptr; ++row) {
    if (name != row->m_pszName) continue;
    const HRESULT hr = hAddFilterCom(*row, filter, &m_pPostFilterLoader);
    if (FAILED(hr)) vSetErrInfo(1805, kTlxPcStmErrGraph);
    return hr;
  }
  const HRESULT hr = hAddFilter(name.c_str(), filter);
  if (FAILED(hr)) vSetErrInfo(1813, kTlxPcStmErrGraph);
  return hr;
}

// The filters of the live graph while it is built; each reference is
// released when building ends, the graph keeps its own.
struct CTlxPcStmRavixIf::LiveGraphFilters {
  // All eight pointers are released when the struct leaves bInit; the graph keeps its own
  // references.
  ComPtr<IBaseFilter> source;
  ComPtr<IBaseFilter> decryptorA;
  ComPtr<IBaseFilter> decryptorB;
  ComPtr<IBaseFilter> postFilter;
  ComPtr<IBaseFilter> audioDecoder;
  ComPtr<IBaseFilter> videoDecoder;
  ComPtr<IBaseFilter> audioRenderer;
  ComPtr<IBaseFilter> lastVideo;  // the filter the video renderer connects to
};

// The order is fixed. The settings come first, because the filter rows depend on them. The
// source's quality is set before any pin is connected. The audio path is connected before the
// video path, and the video path before its renderer. The decryptor keys are taken last, and the
// graph is finished after that. The in-use renderer type is set only after every step succeeds, so
// a build that stops early leaves it at none.
int CTlxPcStmRavixIf::bInit(int autoAvailable) {
  vReadFilterSettings();
  LiveGraphFilters filters;
  if (!bAddLiveFilters(filters)) return FALSE;
  if (!bAddAudioRenderer(filters)) return FALSE;
  if (!bSetSourceQuality(filters.source.Get(), autoAvailable)) return FALSE;

  bool dump = false;
  int vmrSetting = 0;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    dump = m_bDumpStream != 0;
    vmrSetting = m_nVMRTypeSetting;
  }
  if (!bConnectAudioPath(filters, dump)) return FALSE;
  if (!bConnectVideoPath(filters, dump)) return FALSE;
  const eVMRType kind = eConnectVideoRenderer(filters.lastVideo.Get(), vmrSetting);
  if (kind == eVMRTypeNone) return FALSE;
  if (!bTakeDecryptorKeys(filters)) return FALSE;
  if (!bFinishLiveGraph(filters.audioRenderer.Get())) return FALSE;
  std::lock_guard<std::mutex> hold(m_stateLock);
  m_eVMRTypeInUse = kind;
  return TRUE;
}

// Records the failure and returns FALSE, so each step can fail with a single return statement.
int CTlxPcStmRavixIf::bInitFailed(int line, int errorId) {
  vSetErrInfo(line, errorId);
  return FALSE;
}

void CTlxPcStmRavixIf::vReadFilterSettings() {
  // Each current value is the default for its key, so a key missing from the INI file keeps the
  // earlier value. The in-use renderer type is reset to none until bInit completes.
  std::lock_guard<std::mutex> hold(m_stateLock);
  m_nBaseCodec = ReadEngineIniInt(u"Filter", u"BaseCodecs", m_nBaseCodec);
  m_bFilterDll = ReadEngineIniInt(u"Filter", u"FilterDll", m_bFilterDll);
  m_nVMRTypeSetting = ReadEngineIniInt(u"Filter", u"VMRType", m_nVMRTypeSetting);
  m_bDumpStream = ReadEngineIniInt(u"Filter", u"DumpStream", m_bDumpStream);
  m_eVMRTypeInUse = eVMRTypeNone;
}

int CTlxPcStmRavixIf::bAddLiveFilters(LiveGraphFilters& filters) {
  using namespace tlx::engine;
  HRESULT hr = hCreateFilterGraph();
  if (FAILED(hr)) return bInitFailed(1078, kTlxPcStmErrGraph);
  // One row index, from the favourable codec, selects matching rows in the source, audio decoder
  // and video decoder tables. A negative index means no row fits, and the build stops.
  const int row = nFindProperVideoFilter();
  if (row < 0) return bInitFailed(1089, kTlxPcStmErrGraph);

  hr = hAddFilterCom(kStreamSourceTable[row], filters.source.Receive(), &m_pSourceLoader);
  if (bCheckFailed(hr)) return bInitFailed(1096, kTlxPcStmErrGraph);
  // The same decryptor row is added twice: instance A for the audio pin and instance B for the
  // video pin.
  hr = hAddFilterCom(kDecryptorRow, filters.decryptorA.Receive(), &m_pDecryptorALoader);
  if (bCheckFailed(hr)) return bInitFailed(1102, kTlxPcStmErrGraph);
  hr = hAddFilterCom(kDecryptorRow, filters.decryptorB.Receive(), &m_pDecryptorBLoader);
  if (bCheckFailed(hr)) return bInitFailed(1108, kTlxPcStmErrGraph);
  hr = hAddPostFilter(filters.postFilter.Receive());
  if (bCheckFailed(hr)) return bInitFailed(1115, kTlxPcStmErrGraph);

  const CFilterParam& audioRow = kAudioDecoderTable[row];
  // The decoder's name, file and class can each be overridden from the INI file on its own; a
  // missing key keeps the table row's value.
  const std::u16string audioName = ReadEngineIniString(u"Filter", u"ADecFilterName", audioRow.m_pszName);
  const std::u16string audioFile = ReadEngineIniString(u"Filter", u"ADecFileName", audioRow.m_pszFileName);
  hr = hAddFilterCom(ClsidSetting(u"ADecCLSID", audioRow.m_clsid), audioName.c_str(), audioFile.c_str(),
                     filters.audioDecoder.Receive(), &m_pADecLoader);
  if (bCheckFailed(hr)) return bInitFailed(1127, kTlxPcStmErrGraph);

  const CFilterParam& videoRow = kVideoDecoderTable[row];
  const std::u16string videoName = ReadEngineIniString(u"Filter", u"VDec", videoRow.m_pszName);
  const std::u16string videoFile = ReadEngineIniString(u"Filter", u"VDecFileName", videoRow.m_pszFileName);
  const GUID videoClsid = ClsidSetting(u"VDecCLSID", videoRow.m_clsid);
  hr = hAddFilterCom(videoClsid, videoName.c_str(), videoFile.c_str(), filters.videoDecoder.Receive(),
                     &m_pVDecLoader);
  if (bCheckFailed(hr)) return bInitFailed(1141, kTlxPcStmErrGraph);
  // The class compared is the one after the override, so configuring the class of row 2 through
  // the INI file also sets mode 0.
  if (videoClsid == kVideoDecoderTable[2].m_clsid) {
    ComPtr<IAvcDecMode> mode;
    hr = filters.videoDecoder->QueryInterface(IID_IAvcDecMode, mode.ReceiveVoid());
    if (bCheckFailed(hr)) return bInitFailed(1149, kTlxPcStmErrGraph);
    mode->SetMode(0);
  }
  return TRUE;
}

// The renderer is added before the mixer count is checked, so with no mixer device the build still
// fails with the audio-output error.
int CTlxPcStmRavixIf::bAddAudioRenderer(LiveGraphFilters& filters) {
  HRESULT hr =
      hAddFilterCom(tlx::engine::kAudioRendererRow, filters.audioRenderer.Receive(), &m_pAudioRendererLoader);
  if (bCheckFailed(hr)) return bInitFailed(1163, kErrAudioOutput);
  if (mixerGetNumDevs() == 0) return bInitFailed(1170, kErrAudioOutput);
  IRavixAudioRendererControl* rendererControl = nullptr;
  hr = filters.audioRenderer->QueryInterface(IID_IRavixAudioRendererControl,
                                             reinterpret_cast<void**>(&rendererControl));
  if (bCheckFailed(hr)) return bInitFailed(1182, kErrAudioOutput);
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    // The reference from QueryInterface moves into the member. The member's previous control comes
    // out in the swap and is released outside the lock.
    std::swap(m_pRendererControl, rendererControl);
  }
  if (rendererControl != nullptr) rendererControl->Release();
  return TRUE;
}

int CTlxPcStmRavixIf::bSetSourceQuality(IBaseFilter* source, int autoAvailable) {
  ComPtr<ITlxStreamSourceControl> sourceControl;
  HRESULT hr = source->QueryInterface(IID_ITlxStreamSourceControl, sourceControl.ReceiveVoid());
  if (bCheckFailed(hr)) return bInitFailed(1192, kTlxPcStmErrGraph);
  {
    ITlxStreamSourceControl* previous = nullptr;
    {
      std::lock_guard<std::mutex> hold(m_stateLock);
      // The member takes its own reference, and the local ComPtr drops its own at scope end. The
      // previous control is released outside the lock.
      previous = std::exchange(m_pStreamControl, sourceControl.Get());
      m_pStreamControl->AddRef();
    }
    if (previous != nullptr) previous->Release();
  }
  std::string quality;
  // The quality string is built from the stream parameters and the INI file before it is handed to
  // the source.
  vGetBitrate(autoAvailable, quality);
  hr = sourceControl->SetQuality(quality.c_str());
  if (bCheckFailed(hr)) return bInitFailed(1224, kTlxPcStmErrGraph);
  return TRUE;
}

int CTlxPcStmRavixIf::bConnectAudioPath(const LiveGraphFilters& filters, bool dump) {
  ComPtr<IPin> audioPin;
  // Source pin "1" carries audio. It passes through decryptor A, optionally a tee that dumps to
  // "rawaudio.aac", then the audio decoder, then the renderer.
  HRESULT hr = filters.source->FindPin(u"1", audioPin.Receive());
  if (bCheckFailed(hr)) return bInitFailed(1237, kTlxPcStmErrGraph);
  hr = hConnectPinToFilter(audioPin.Get(), filters.decryptorA.Get());
  if (bCheckFailed(hr)) return bInitFailed(1244, kTlxPcStmErrGraph);
  if (dump) {
    if (!bConnectDumpFilter(filters.decryptorA.Get(), filters.audioDecoder.Get(), true)) {
      return bInitFailed(1251, kTlxPcStmErrGraph);
    }
  } else {
    hr = hConnectFilters(filters.decryptorA.Get(), filters.audioDecoder.Get());
    if (bCheckFailed(hr)) return bInitFailed(1257, kTlxPcStmErrGraph);
  }
  hr = hConnectFilters(filters.audioDecoder.Get(), filters.audioRenderer.Get());
  if (bCheckFailed(hr)) return bInitFailed(1265, kTlxPcStmErrGraph);
  return TRUE;
}

int CTlxPcStmRavixIf::bConnectVideoPath(LiveGraphFilters& filters, bool dump) {
  ComPtr<IPin> videoPin;
  // Source pin "2" carries video. It passes through decryptor B, optionally a tee that dumps to
  // "rawvideo.m4v", then the decoder and, when present, the post filter.
  HRESULT hr = filters.source->FindPin(u"2", videoPin.Receive());
  if (bCheckFailed(hr)) return bInitFailed(1277, kTlxPcStmErrGraph);
  hr = hConnectPinToFilter(videoPin.Get(), filters.decryptorB.Get());
  if (bCheckFailed(hr)) return bInitFailed(1284, kTlxPcStmErrGraph);
  if (dump) {
    if (!bConnectDumpFilter(filters.decryptorB.Get(), filters.videoDecoder.Get(), false)) {
      return bInitFailed(1291, kTlxPcStmErrGraph);
    }
  } else {
    hr = hConnectFilters(filters.decryptorB.Get(), filters.videoDecoder.Get());
    if (bCheckFailed(hr)) return bInitFailed(1297, kTlxPcStmErrGraph);
  }
  // lastVideo marks the end of the chain, either the decoder or the post filter, and
  // eConnectVideoRenderer attaches the renderer there.
  filters.lastVideo = filters.videoDecoder;
  if (filters.postFilter) {
    hr = hConnectFilters(filters.videoDecoder.Get(), filters.postFilter.Get());
    if (bCheckFailed(hr)) return bInitFailed(1309, kTlxPcStmErrGraph);
    filters.lastVideo = filters.postFilter;
  }
  return TRUE;
}

eVMRType CTlxPcStmRavixIf::eConnectVideoRenderer(IBaseFilter* lastVideo, int vmrSetting) {
  // Only the low four bits of the VMRType setting choose the first renderer type. For example,
  // 0x12 gives 2. Values other than 1 to 3 pass none as the start.
  const int preferred = vmrSetting & 15;
  const eVMRType start = (preferred >= 1 && preferred <= 3) ? static_cast<eVMRType>(preferred) : eVMRTypeNone;
  ComPtr<IBaseFilter> videoRenderer;
  eVMRType kind = eAddProperVideoRenderer(*videoRenderer.Receive(), start);
  if (kind == eVMRTypeNone) {
    bInitFailed(1339, kTlxPcStmErrGraph);
    return eVMRTypeNone;
  }
  // Tries renderer types in eGetNextProperVMRType's order until one connects. When no type is
  // left, a failure is recorded and none is returned.
  for (;;) {
    HRESULT hr = hConnectFilters(lastVideo, videoRenderer.Get());
    if (!bCheckFailed(hr)) break;
    // The renderer that did not connect stays in the graph, unconnected.
    kind = eGetNextProperVMRType(kind);
    if (kind != eVMRTypeNone) kind = eAddProperVideoRenderer(*videoRenderer.Receive(), kind);
    if (kind == eVMRTypeNone) {
      bInitFailed(1356, kTlxPcStmErrGraph);
      return eVMRTypeNone;
    }
  }
  vSetAspectRatioModeNone(videoRenderer.Get(), kind);
  return kind;
}

int CTlxPcStmRavixIf::bTakeDecryptorKeys(const LiveGraphFilters& filters) {
  ComPtr<IAESDecryptorKey> keyA;
  HRESULT hr = filters.decryptorA->QueryInterface(IID_IAESDecryptorKey, keyA.ReceiveVoid());
  if (bCheckFailed(hr)) return bInitFailed(1403, kTlxPcStmErrGraph);
  ComPtr<IAESDecryptorKey> keyB;
  hr = filters.decryptorB->QueryInterface(IID_IAESDecryptorKey, keyB.ReceiveVoid());
  if (bCheckFailed(hr)) return bInitFailed(1408, kTlxPcStmErrGraph);
  IAESDecryptorKey* previousA = nullptr;
  IAESDecryptorKey* previousB = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    // Detach moves each reference into its member for bHandOverKey. A belongs to the audio path
    // and B to the video path. The members' previous references are released outside the lock.
    previousA = std::exchange(m_pAudioKey, keyA.Detach());
    previousB = std::exchange(m_pVideoKey, keyB.Detach());
  }
  if (previousA != nullptr) previousA->Release();
  if (previousB != nullptr) previousB->Release();
  return TRUE;
}

int CTlxPcStmRavixIf::bFinishLiveGraph(IBaseFilter* audioRenderer) {
  // Gets the mode interface, then sets the owner window, copied under the lock. Live-source mode
  // comes next; its failures record their own values, so FALSE is returned here without recording
  // another. The audio renderer's clock is set last.
  HRESULT hr = CTlxPcStmModeIf::hGetInterface();
  if (bCheckFailed(hr)) return bInitFailed(1429, kTlxPcStmErrGraph);
  CWnd* owner = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    owner = m_pOwnerWnd;
  }
  if (!bSetOwnerWnd(owner)) return bInitFailed(1433, kTlxPcStmErrGraph);
  if (!bEnableLiveSourceMode()) return FALSE;
  return bSetReferenceClock(audioRenderer);
}

int CTlxPcStmRavixIf::bReset(int autoAvailable) {
  // Holds the operation lock for the whole rebuild; bResetLocked does the work under it.
  std::lock_guard<std::mutex> operation(m_operationLock);
  return bResetLocked(autoAvailable);
}

int CTlxPcStmRavixIf::bResetLocked(int autoAvailable) {
  if (!bInit(autoAvailable)) return FALSE;
  if (!bInitCallback()) return FALSE;
  // After the rebuild and the new event thread, the stored movie rectangle is applied again.
  return bPlaceAndSoundAgain(m_nMovieX, m_nMovieY, m_nMovieWidth, m_nMovieHeight);
}

// Puts an infinite tee between from and to. Output1 feeds the decoder and Output2 feeds a dump
// writer. The writer is created in-process as a server first, then as a handler. Its file name
// depends on audio, and it is given the first media type Output2 enumerates; that type is freed
// after SetFileName.
int CTlxPcStmRavixIf::bConnectDumpFilter(IBaseFilter* from, IBaseFilter* to, bool audio) {
  if (from == nullptr || to == nullptr) return FALSE;
  ComPtr<IGraphBuilder> graph = ComPtr<IGraphBuilder>::Attach(pAddRefUnderLock(m_pGraph));
  if (!graph) return FALSE;
  ComPtr<IBaseFilter> tee;
  if (FAILED(CoCreateInstance(CLSID_InfTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, tee.ReceiveVoid())) ||
      FAILED(graph->AddFilter(tee.Get(), nullptr)) || FAILED(hConnectFilters(from, tee.Get()))) {
    return FALSE;
  }
  ComPtr<IPin> toDecoder;
  if (FAILED(tee->FindPin(u"Output1", toDecoder.Receive())) || FAILED(hConnectPinToFilter(toDecoder.Get(), to))) {
    return FALSE;
  }
  ComPtr<IFileSinkFilter> sink;
  HRESULT hr = CoCreateInstance(CLSID_Dump, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSinkFilter, sink.ReceiveVoid());
  if (FAILED(hr)) {
    hr = CoCreateInstance(CLSID_Dump, nullptr, CLSCTX_INPROC_HANDLER, IID_IFileSinkFilter, sink.ReceiveVoid());
  }
  if (FAILED(hr)) return FALSE;
  ComPtr<IBaseFilter> writer = sink.As<IBaseFilter>(IID_IBaseFilter);
  if (!writer || FAILED(graph->AddFilter(writer.Get(), nullptr))) return FALSE;
  ComPtr<IPin> toWriter;
  ComPtr<IPin> writerInput;
  if (FAILED(tee->FindPin(u"Output2", toWriter.Receive())) || FAILED(writer->FindPin(u"Input", writerInput.Receive())) ||
      FAILED(graph->Connect(toWriter.Get(), writerInput.Get()))) {
    return FALSE;
  }
  ComPtr<IEnumMediaTypes> types;
  AM_MEDIA_TYPE* type = nullptr;
  ULONG fetched = 0;
  if (FAILED(toWriter->EnumMediaTypes(types.Receive())) || types->Next(1, &type, &fetched) != S_OK ||
      type == nullptr) {
    return FALSE;
  }
  hr = sink->SetFileName(audio ? u"rawaudio.aac" : u"rawvideo.m4v", type);
  DeleteMediaType(type);
  return SUCCEEDED(hr) ? TRUE : FALSE;
}

// Makes the graph sync on stream offsets with a maximum latency of 0. A missing graph counts as a
// failed query, and each of the three steps records its own value.
int CTlxPcStmRavixIf::bEnableLiveSourceMode() {
  ComPtr<IGraphBuilder> graph = ComPtr<IGraphBuilder>::Attach(pAddRefUnderLock(m_pGraph));
  ComPtr<IAMGraphStreams> streams;
  HRESULT hr = graph ? graph->QueryInterface(IID_IAMGraphStreams, streams.ReceiveVoid()) : E_FAIL;
  if (bCheckFailed(hr)) {
    vSetErrInfo(1891, kTlxPcStmErrGraph);
    return FALSE;
  }
  hr = streams->SyncUsingStreamOffset(TRUE);
  if (bCheckFailed(hr)) {
    vSetErrInfo(1900, kTlxPcStmErrGraph);
    return FALSE;
  }
  hr = streams->SetMaxGraphLatency(0);
  if (bCheckFailed(hr)) {
    vSetErrInfo(1910, kTlxPcStmErrGraph);
    return FALSE;
  }
  return TRUE;
}

// The audio renderer becomes the graph's reference clock. A null renderer gives E_POINTER, and the
// failure is recorded like a failed query.
int CTlxPcStmRavixIf::bSetReferenceClock(IBaseFilter* audioRenderer) {
  ComPtr<IGraphBuilder> graph = ComPtr<IGraphBuilder>::Attach(pAddRefUnderLock(m_pGraph));
  ComPtr<IMediaFilter> mediaFilter;
  HRESULT hr = graph ? graph->QueryInterface(IID_IMediaFilter, mediaFilter.ReceiveVoid()) : E_FAIL;
  if (bCheckFailed(hr)) {
    vSetErrInfo(1941, kTlxPcStmErrGraph);
    return FALSE;
  }
  ComPtr<IReferenceClock> clock;
  hr = audioRenderer != nullptr ? audioRenderer->QueryInterface(IID_IReferenceClock, clock.ReceiveVoid()) : E_POINTER;
  if (bCheckFailed(hr)) {
    vSetErrInfo(1950, kTlxPcStmErrGraph);
    return FALSE;
  }
  hr = mediaFilter->SetSyncSource(clock.Get());
  if (bCheckFailed(hr)) {
    vSetErrInfo(1959, kTlxPcStmErrGraph);
    return FALSE;
  }
  return TRUE;
}

int CTlxPcStmRavixIf::GetFavorableCodec() const {
  // The codec is derived from the BaseCodecs setting, the engine's codec and whether AVC is
  // allowed, all read under one lock.
  std::lock_guard<std::mutex> hold(m_stateLock);
  return tlx::engine::FavorableCodec(m_nBaseCodec, m_nEngineCodec, m_bAvcAllowed != 0);
}

int CTlxPcStmRavixIf::bIsCodecAvail(eCodec codec) const {
  std::lock_guard<std::mutex> hold(m_stateLock);
  return tlx::engine::IsCodecAvail(codec, m_nBaseCodec, m_nEngineCodec, m_bAvcAllowed != 0) ? TRUE : FALSE;
}

int CTlxPcStmRavixIf::nFindProperVideoFilter() const {
  // The filter-table row follows from the favourable codec; a negative row means no suitable
  // filters.
  return tlx::engine::FindProperVideoFilter(GetFavorableCodec());
}

void CTlxPcStmRavixIf::vGetBitrate(int autoAvailable, std::string& quality) {
  tlx::engine::QualityRequest request;
  // GetFavorableCodec takes m_stateLock itself. The lock is not recursive, so these calls are made
  // before the block below takes it.
  request.favourableCodec = GetFavorableCodec();
  request.tvTuner = GetTVTunerEnabled();
  request.autoAvailable = autoAvailable;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    request.code = m_nBitrateCode;
    request.autoBitrate = m_nAutoBitrate;
    request.colourSystem = m_nColorSystem;
    request.audioBitrate = m_nAudioBitrate;
    request.audioSampleRate = m_nAudioSampleRate;
    request.width = m_nVideoWidth;
    request.height = m_nVideoHeight;
    request.frameRate = m_nFrameRate;
  }
  // Builds the string outside the lock, because it reads the INI file.
  quality = tlx::engine::BuildQualityString(request);
}
