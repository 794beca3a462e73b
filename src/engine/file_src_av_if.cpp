// Local file playback: the file class's graph, its run and its events.
#include "engine/tlx_pc_stm_file_src_av_if.h"

#include <atomic>
#include <new>
#include <utility>

#include "com/com_ptr.h"
#include "dshow/errors.h"
#include "dshow/guids.h"
#include "engine/filter_tables.h"
#include "engine/graph_event_thread.h"

using tlx::com::ComPtr;
using tlx::engine::GraphEventThread;

namespace {

// Where the record of a run refused for its graph's error points: the run.
constexpr int kLineGraphError = 305;

// The restart reason of a graph event of the file class; -1 for the others.
// A graph that stopped with an error has ended as one at the end of the file
// has: the panel runs it again, and that run reports the error.
int RestartReasonOf(long code) {
  // EC_ERRORABORT maps to 3, like EC_COMPLETE, so the panel's next run meets the stored error in
  // bRunMovie.
  switch (code) {
    case EC_COMPLETE:
    case EC_ERRORABORT: return 3;
    case EC_NEED_RESTART: return 2;
    case EC_DISPLAY_CHANGED: return 0;
    default: return -1;
  }
}

}  // namespace

// With nothrow, a failed allocation returns null instead of throwing.
CTlxPcStmFileSrcAVIf* CTlxPcStmFileSrcAVIf::pCreate() { return new (std::nothrow) CTlxPcStmFileSrcAVIf(); }

CTlxPcStmFileSrcAVIf::CTlxPcStmFileSrcAVIf() : CTlxPcStmModeIf(kTlxPcStmClassFile) {}

CTlxPcStmFileSrcAVIf::~CTlxPcStmFileSrcAVIf() {
  // The event thread is ended before the graph is released, so no event callback runs against a
  // graph being torn down. The qualified call runs this class's cleanup, which also deletes the
  // loaders.
  std::lock_guard<std::mutex> operation(m_operationLock);
  if (m_pThread) m_pThread->End();
  m_pThread.reset();
  CTlxPcStmFileSrcAVIf::vCleanup();
}

int CTlxPcStmFileSrcAVIf::bInitialize(TlxPcStmNotifyProc notify, TlxPcStmTvStatusProc tvStatus,
                                      TlxPcStmRestartProc restart, CWnd* owner, void* user) {
  std::lock_guard<std::mutex> operation(m_operationLock);
  // The operation lock is always taken before the state lock, never the other way.
  if (!CTlxPcStmModeIf::bInitialize(notify, tvStatus, restart, owner, user)) {
    vCleanup();
    return FALSE;
  }
  std::lock_guard<std::mutex> hold(m_stateLock);
  vClearStreamParameters();
  m_strMovieFile = CString();
  return TRUE;
}

int CTlxPcStmFileSrcAVIf::bCleanup() {
  std::lock_guard<std::mutex> operation(m_operationLock);
  return bCleanupLocked();
}

int CTlxPcStmFileSrcAVIf::bCleanupLocked() {
  // The stop's result is dropped; the thread's ending decides the result.
  bStopMovieLocked();
  const int result = bEndGraphEventThread(m_pThread, 177, 186);
  // The thread's callback keeps its own copy of the flag. Dropping this one lets the next graph
  // start with none.
  m_pGraphError.reset();
  vCleanup();
  return result;
}

int CTlxPcStmFileSrcAVIf::bSetBitrate(int, int*) { return TRUE; }

void CTlxPcStmFileSrcAVIf::vSetMultiSound() {}

int CTlxPcStmFileSrcAVIf::bRunMovie(int, int, int rebuild, int&, int&, int, int, int, int, int, int) {
  std::lock_guard<std::mutex> operation(m_operationLock);
  if (rebuild != 0) {
    // A failed cleanup returns at once. A failed rebuild is cleaned up again so that no half-built
    // graph remains.
    if (!bCleanupLocked()) return FALSE;
    if (!bResetLocked()) {
      bCleanupLocked();
      return FALSE;
    }
  }
  // The flag is set only by the event thread, and only once.
  if (m_pGraphError && FAILED(m_pGraphError->load())) {
    // What still plays of it (the sound) ends with it.
    bStopMovieLocked();
    vSetFailure(kLineGraphError, kTlxPcStmErrGraph, m_pGraphError->load());
    return FALSE;
  }
  // The interface is taken with an added reference under the state lock and adopted by Attach, so
  // it stays alive while it is used outside the lock.
  ComPtr<IVideoWindow> window = ComPtr<IVideoWindow>::Attach(pAddRefUnderLock(m_pVideoWindow));
  if (window) window->put_Visible(OATRUE);
  ComPtr<IMediaPosition> position = ComPtr<IMediaPosition>::Attach(pAddRefUnderLock(m_pMediaPosition));
  if (position) position->put_CurrentPosition(0);
  return CTlxPcStmModeIf::bRunMovie();
}

int CTlxPcStmFileSrcAVIf::bStopMovie() {
  std::lock_guard<std::mutex> operation(m_operationLock);
  return bStopMovieLocked();
}

int CTlxPcStmFileSrcAVIf::bStopMovieLocked() {
  // The hide runs first, and the stop runs even when the hide fails.
  const HRESULT hideFailure = hHideVideoAndInvalidateOwner();
  const int stopped = CTlxPcStmModeIf::bStopMovie();
  if (FAILED(hideFailure)) {
    // The hide's failure is what the caller hears of, after the stop.
    vSetFailure(244, 12, hideFailure);
    return FALSE;
  }
  return stopped;
}

int CTlxPcStmFileSrcAVIf::bSetMoviePosition(int x, int y, int width, int height) {
  bool hasWindow = false;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_nMovieX = x;
    m_nMovieY = y;
    m_nMovieWidth = width;
    m_nMovieHeight = height;
    // The area is kept under the state lock so that bResetLocked can place a rebuilt graph's
    // window there. The base class is called outside the lock.
    hasWindow = m_pVideoWindow != nullptr;
  }
  return hasWindow ? CTlxPcStmModeIf::bSetMoviePosition(x, y, width, height) : TRUE;
}

int CTlxPcStmFileSrcAVIf::bSetVolume(long volume) {
  bool hasAudio = false;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    hasAudio = m_pBasicAudio != nullptr;
    // Without an audio interface the volume is only stored.
    if (!hasAudio) m_lVolume = volume;
  }
  return hasAudio ? CTlxPcStmModeIf::bSetVolume(volume) : TRUE;
}

int CTlxPcStmFileSrcAVIf::bSetSelectChannel(int, int, int, int) { return TRUE; }

int CTlxPcStmFileSrcAVIf::bGetVideoIn(int&) { return TRUE; }

int CTlxPcStmFileSrcAVIf::bSetPictureCtrl(int, int, int, int, int) { return TRUE; }

int CTlxPcStmFileSrcAVIf::bGetActualBitrate(DWORD&, DWORD&) { return TRUE; }

int CTlxPcStmFileSrcAVIf::bSetMovieFile(CString path) {
  std::lock_guard<std::mutex> hold(m_stateLock);
  // The path is read when the graph is built, so a new path takes effect on the next build.
  m_strMovieFile = path;
  return TRUE;
}

void CTlxPcStmFileSrcAVIf::vAbortConnectionAsync() {}

void CTlxPcStmFileSrcAVIf::vAbortConnection() {}

int CTlxPcStmFileSrcAVIf::GetChangeStateError() { return m_nChangeStateError; }

void CTlxPcStmFileSrcAVIf::vCleanup() {
  CTlxPcStmModeIf::vCleanup();
  // The loaders go after the base cleanup has released the graph, so their modules outlive the
  // filters they made. std::exchange nulls each pointer, so a second cleanup deletes nothing
  // twice.
  delete std::exchange(m_pFileSrcLoader, nullptr);
  delete std::exchange(m_pADecLoader, nullptr);
  delete std::exchange(m_pVDecLoader, nullptr);
}

HRESULT CTlxPcStmFileSrcAVIf::hAddFilterCom(const CFilterParam& param, IBaseFilter** filter,
                                            CTlxPcStmComLoader** loader) {
  return hAddFilterCom(param.m_clsid, param.m_pszName, param.m_pszFileName, filter, loader);
}

HRESULT CTlxPcStmFileSrcAVIf::hAddFilterCom(const GUID& clsid, const WCHAR* name, const WCHAR* file,
                                            IBaseFilter** filter, CTlxPcStmComLoader** loader) {
  if (file != nullptr && file[0] != 0 && loader != nullptr) {
    // A module load that fails falls back to the registered name, and its HRESULT is dropped.
    const HRESULT hr = hAddFilterDll(clsid, file, filter, loader);
    if (SUCCEEDED(hr)) return hr;
  }
  return hAddFilter(name, filter);
}

void CTlxPcStmFileSrcAVIf::vAddFilterSteps(bool& hasAudioRenderer) {
  // Each step that fails writes its line and ends the filter steps; the
  // pointers release themselves.
  hasAudioRenderer = false;
  ComPtr<IBaseFilter> source;
  // Steps run in order: source, video decoder, video renderer, audio decoder, audio renderer. The
  // first failure records its code and returns.
  HRESULT hr = hAddFilterCom(tlx::engine::kFileSourceRow, source.Receive(), &m_pFileSrcLoader);
  if (bCheckFailed(hr)) return vSetErrInfo(451, kTlxPcStmErrGraph);
  ComPtr<IFileSourceFilter> fileSource = source.As<IFileSourceFilter>(IID_IFileSourceFilter);
  CString path;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    // The path is copied under the state lock; the load then runs outside it.
    path = m_strMovieFile;
  }
  // A file that does not load skips the filter steps without a line.
  if (!fileSource || FAILED(fileSource->Load(path, nullptr))) return;

  ComPtr<IBaseFilter> videoDecoder;
  hr = hAddFilterCom(tlx::engine::kFileVideoDecoderRow, videoDecoder.Receive(), &m_pVDecLoader);
  if (bCheckFailed(hr)) return vSetErrInfo(471, kTlxPcStmErrGraph);
  ComPtr<IAvcDecMode> mode;
  hr = videoDecoder->QueryInterface(IID_IAvcDecMode, mode.ReceiveVoid());
  if (bCheckFailed(hr)) return vSetErrInfo(480, kTlxPcStmErrGraph);
  mode->SetMode(0);
  hr = hConnectFilters(source.Get(), videoDecoder.Get());
  if (bCheckFailed(hr)) return vSetErrInfo(492, kTlxPcStmErrGraph);

  ComPtr<IBaseFilter> renderer;
  // Starting from eVMRTypeNone picks the first renderer type. The loop below steps through the
  // next types until one connects or none is left.
  eVMRType kind = eAddProperVideoRenderer(*renderer.Receive(), eVMRTypeNone);
  if (kind == eVMRTypeNone) return vSetErrInfo(500, kTlxPcStmErrGraph);
  for (;;) {
    hr = hConnectFilters(videoDecoder.Get(), renderer.Get());
    if (!bCheckFailed(hr)) break;
    // The renderer that did not connect stays in the graph, unconnected.
    kind = eGetNextProperVMRType(kind);
    if (kind != eVMRTypeNone) kind = eAddProperVideoRenderer(*renderer.Receive(), kind);
    if (kind == eVMRTypeNone) return vSetErrInfo(512, kTlxPcStmErrGraph);
  }
  vSetAspectRatioModeNone(renderer.Get(), kind);

  ComPtr<IBaseFilter> audioDecoder;
  hr = hAddFilterCom(tlx::engine::kFileAudioDecoderRow, audioDecoder.Receive(), &m_pADecLoader);
  if (bCheckFailed(hr)) return vSetErrInfo(545, kTlxPcStmErrGraph);
  hr = hConnectFilters(source.Get(), audioDecoder.Get());
  if (bCheckFailed(hr)) return vSetErrInfo(552, kTlxPcStmErrGraph);
  ComPtr<IBaseFilter> audioRenderer;
  hr = hAddFilter(CLSID_DSoundRender, u"Audio Renderer", audioRenderer.Receive());
  if (bCheckFailed(hr)) return vSetErrInfo(562, kTlxPcStmErrGraph);
  // The flag is set once the renderer is added, before it is connected, so a failed audio
  // connection still counts as having the renderer.
  hasAudioRenderer = true;
  hr = hConnectFilters(audioDecoder.Get(), audioRenderer.Get());
  if (bCheckFailed(hr)) return vSetErrInfo(569, kTlxPcStmErrGraph);
}

int CTlxPcStmFileSrcAVIf::bInit(int) {
  HRESULT hr = hCreateFilterGraph();
  if (FAILED(hr)) {
    vSetErrInfo(436, kTlxPcStmErrGraph);
    return FALSE;
  }
  bool hasAudioRenderer = false;
  // The filter steps report no result; their failures are left in the error record, and the
  // interfaces are fetched regardless.
  vAddFilterSteps(hasAudioRenderer);
  hr = hGetInterface();
  if (bCheckFailed(hr)) {
    vSetErrInfo(582, kTlxPcStmErrGraph);
    return FALSE;
  }
  if (!hasAudioRenderer) {
    // The graph answers IBasicAudio whatever it holds, but without an audio
    // renderer nothing takes a volume: the file plays without sound, and a
    // volume is only remembered.
    IBasicAudio* audio = nullptr;
    {
      std::lock_guard<std::mutex> hold(m_stateLock);
      // The pointer is taken under the lock and released outside it.
      audio = std::exchange(m_pBasicAudio, nullptr);
    }
    if (audio != nullptr) audio->Release();
  }
  CWnd* owner = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    owner = m_pOwnerWnd;
  }
  // The owner window is read under the lock and passed on outside it.
  if (!bSetOwnerWnd(owner)) {
    vSetErrInfo(586, kTlxPcStmErrGraph);
    return FALSE;
  }
  return TRUE;
}

int CTlxPcStmFileSrcAVIf::bInitCallback() {
  // The restart callback and user value are copied under the state lock. The thread then never
  // reads this object's members.
  ComPtr<IMediaEvent> events = ComPtr<IMediaEvent>::Attach(pAddRefUnderLock(m_pMediaEvent));
  TlxPcStmRestartProc restart = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    restart = m_pRestart;
    user = m_pUser;
  }
  // The thread keeps its own copies: it may outlive this object.
  auto graphError = std::make_shared<std::atomic<HRESULT>>(S_OK);
  m_pThread = GraphEventThread::Start(events.Get(), [restart, user, graphError](long code, LONG_PTR param1, LONG_PTR) {
    // After its error the graph's later events (its renderers' completion)
    // tell of nothing that played.
    if (FAILED(graphError->load())) return;
    if (code == EC_ERRORABORT) {
      const HRESULT hr = static_cast<HRESULT>(param1);
      // An abort whose parameter is not a failure is stored as E_FAIL, so the flag always reads as
      // failed. The abort event itself still reaches the restart callback with reason 3.
      graphError->store(FAILED(hr) ? hr : E_FAIL);
    }
    const int reason = RestartReasonOf(code);
    if (reason >= 0 && restart != nullptr) restart(reason, user);
  });
  // The flag is kept only when the thread started; with none, bRunMovie skips the error check.
  m_pGraphError = m_pThread ? std::move(graphError) : nullptr;
  return m_pThread ? TRUE : FALSE;
}

int CTlxPcStmFileSrcAVIf::bReset(int) {
  std::lock_guard<std::mutex> operation(m_operationLock);
  return bResetLocked();
}

int CTlxPcStmFileSrcAVIf::bResetLocked() {
  if (!bInit(1)) return FALSE;
  if (!bInitCallback()) return FALSE;
  // The graph comes first, then its event thread, then the stored area and volume. The callers of
  // this method already hold the operation lock.
  return bPlaceAndSoundAgain(m_nMovieX, m_nMovieY, m_nMovieWidth, m_nMovieHeight);
}
