// The live class's events: the link library's TV, stream-session and
// home-network events, the graph's events read by the graph-event thread, and
// the stream key's hand-over to the two decryptors.
#include <cstring>
#include <utility>

#include "com/com_ptr.h"
#include "engine/graph_event_thread.h"
#include "engine/ravix_event_context.h"
#include "engine/tlx_pc_stm_ravix_if.h"
#include "filters/aes_decryptor/aes_decryptor_key.h"
#include "filters/streaming_client/tlx_stream_source_control.h"
#include "link/tlx_bcf_api.h"

using tlx::com::ComPtr;
using tlx::engine::GraphEventThread;
using tlx::engine::RavixEventContext;

namespace {

// Error ids that failure notifies carry: one when the key hand-over fails at the end of
// authentication, one when the video window cannot be made visible on a ready frame.
constexpr int kErrKeyHandOver = 21;
constexpr int kErrVideoWindow = 12;
// The record a failure notify leaves behind.
constexpr int kNotifyLine = 2533;
// The keep-alive mark of the stream session.
constexpr int kStateAlive = 256;

// Payload word `index` of a link-library event.
uint32_t PayloadWord(const TLX_EVENT_MSG* message, int index) {
  // Payload words are 4 bytes each, read in host byte order. Word 1 is bytes 4 to 7. memcpy reads
  // them without assuming the payload is aligned for uint32_t.
  uint32_t word = 0;
  std::memcpy(&word, message->payload + index * sizeof(word), sizeof(word));
  return word;
}

// The (kind, value) the TV status callback gets for a TV event's state and
// sub-state.
std::pair<int, int> TvStatusOf(uint32_t state, uint32_t sub) {
  // State 0 gives (5, 0). State 2 with sub-state 0, 1 or 2 gives (1, 1), (2, 1) or (3, 1).
  // Anything else, for example state 2 with sub-state 5, gives (0, 0).
  if (state == 0) return {5, 0};
  if (state == 2) {
    switch (sub) {
      case 0: return {1, 1};
      case 1: return {2, 1};
      case 2: return {3, 1};
      default: break;
    }
  }
  return {0, 0};
}

}  // namespace

void CTlxPcStmRavixIf::GraphEventOutcome::Notify(int event, int ok, int errorId) {
  // Keeps at most two notifies, which is as many as any event below queues, for example stop-end
  // queuing 3 and 9. A third call would be dropped.
  if (notifyCount >= 2) return;
  notifies[notifyCount][0] = event;
  notifies[notifyCount][1] = ok;
  notifies[notifyCount][2] = errorId;
  ++notifyCount;
}

// Attaches the three link-library callbacks with this object as their context. If any attach
// fails, the flag is set before vDetachCallbacks, because that method returns early while the flag
// is false. All three callbacks are then detached, whether or not each was attached, and the
// failing attach's own value is recorded.
int CTlxPcStmRavixIf::bInitCallback() {
  const TlxBcfApiTable& link = TlxBcfApi();
  struct Attach {
    TLX_EVENT_CALLBACK callback;
    unsigned mask;
    int line;
  };
  const Attach attaches[] = {
      {vTvEventProc, EVENT_ID_TV, 1826},
      {vRavixEventProc, EVENT_ID_RAVIX, 1833},
      {vNetworkEventProc, EVENT_ID_NETWORK, 1840},
  };
  for (const Attach& attach : attaches) {
    if (link.tlxEventMgrCallbackAttach(attach.callback, this, attach.mask) != 0) {
      m_bCallbacksAttached = true;
      vDetachCallbacks();
      vCleanup();
      vSetErrInfo(attach.line, 1);
      return FALSE;
    }
    m_bCallbacksAttached = true;
  }

  // A graph has one thread: a previous one ends before the next starts.
  vEndThread();
  // Takes its own counted reference to the media event under the lock, so the event object stays
  // alive while the thread starts.
  ComPtr<IMediaEvent> events = ComPtr<IMediaEvent>::Attach(pAddRefUnderLock(m_pMediaEvent));
  TlxPcStmNotifyProc notify = nullptr;
  TlxPcStmRestartProc restart = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    notify = m_pNotify;
    restart = m_pRestart;
    user = m_pUser;
  }
  // The context carries copies of the notify and restart callbacks and the user pointer, taken
  // under the lock.
  m_pEventContext = std::make_shared<RavixEventContext>(this, notify, restart, user);
  std::shared_ptr<RavixEventContext> context = m_pEventContext;
  // Each graph event is handled between Enter and Leave. When Enter gives null, the event is
  // dropped. The notify and restart callbacks run only after Leave, from the outcome that was
  // returned.
  m_pThread = GraphEventThread::Start(events.Get(), [context](long code, LONG_PTR param1, LONG_PTR) {
    CTlxPcStmRavixIf* owner = context->Enter();
    if (owner == nullptr) return;
    const GraphEventOutcome outcome = owner->oHandleGraphEvent(code, param1);
    context->Leave();
    for (int i = 0; i < outcome.notifyCount; ++i) {
      context->Notify(outcome.notifies[i][0], outcome.notifies[i][1], outcome.notifies[i][2]);
    }
    if (outcome.restartReason >= 0) context->Restart(outcome.restartReason);
  });
  // If the thread did not start, the context is released and FALSE is returned. The link-library
  // callbacks attached above stay attached.
  if (!m_pThread) m_pEventContext.reset();
  return m_pThread ? TRUE : FALSE;
}

// The flag makes a second call do nothing. Detaching is by callback, which is how the three were
// attached.
void CTlxPcStmRavixIf::vDetachCallbacks() {
  if (!m_bCallbacksAttached) return;
  const TlxBcfApiTable& link = TlxBcfApi();
  link.tlxEventMgrCallbackDetach(vTvEventProc);
  link.tlxEventMgrCallbackDetach(vRavixEventProc);
  link.tlxEventMgrCallbackDetach(vNetworkEventProc);
  m_bCallbacksAttached = false;
}

// The callback and user pointer are read under the lock, and the callback runs outside it. A
// missing TV status callback ends the event quietly.
void CTlxPcStmRavixIf::vTvEventProc(void* context, const TLX_EVENT_MSG* message) {
  auto* self = static_cast<CTlxPcStmRavixIf*>(context);
  if (self == nullptr || message == nullptr) return;
  TlxPcStmTvStatusProc tvStatus = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> hold(self->m_stateLock);
    tvStatus = self->m_pTvStatus;
    user = self->m_pUser;
  }
  if (tvStatus == nullptr) return;
  const auto [kind, value] = TvStatusOf(PayloadWord(message, 0), PayloadWord(message, 1));
  tvStatus(kind, value, user);
}

void CTlxPcStmRavixIf::vRavixEventProc(void* context, const TLX_EVENT_MSG* message) {
  auto* self = static_cast<CTlxPcStmRavixIf*>(context);
  if (self == nullptr || message == nullptr) return;
  // Only payload words (6, 3) ask for a restart, with reason 0. Every other stream-session event
  // is ignored.
  if (PayloadWord(message, 0) != 6 || PayloadWord(message, 1) != 3) return;
  TlxPcStmRestartProc restart = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> hold(self->m_stateLock);
    restart = self->m_pRestart;
    user = self->m_pUser;
  }
  if (restart != nullptr) restart(0, user);
}

void CTlxPcStmRavixIf::vNetworkEventProc(void* context, const TLX_EVENT_MSG* message) {
  auto* self = static_cast<CTlxPcStmRavixIf*>(context);
  if (self == nullptr || message == nullptr) return;
  // Only payload words (0, 2, 2) ask for a restart, with reason 1.
  if (PayloadWord(message, 0) != 0 || PayloadWord(message, 1) != 2 || PayloadWord(message, 2) != 2) return;
  TlxPcStmRestartProc restart = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> hold(self->m_stateLock);
    restart = self->m_pRestart;
    user = self->m_pUser;
  }
  if (restart != nullptr) restart(1, user);
}

// Turns one graph event into up to two (event, ok, errorId) notifies and, for some events, a
// restart reason of 0 or more. The thread acts on both after Leave. The restart reasons are: 0 for
// an error abort, a display change or a loop end, and 2 for a requested restart.
CTlxPcStmRavixIf::GraphEventOutcome CTlxPcStmRavixIf::oHandleGraphEvent(long code, LONG_PTR param1) {
  GraphEventOutcome outcome;
  switch (code) {
    case EC_ERRORABORT: {
      // The graph stopped with an error (a stream the video decoder cannot
      // show): it plays nothing more. While connecting, the failed notify
      // ends the connection as a graph that could not be built does; once
      // playing, the stream has ended.
      HRESULT hr = static_cast<HRESULT>(param1);
      bCheckFailed(hr);
      outcome.Notify(8, FALSE, kTlxPcStmErrGraph);
      outcome.restartReason = 0;
      break;
    }
    case EC_NEED_RESTART: outcome.restartReason = 2; break;
    case EC_DISPLAY_CHANGED: outcome.restartReason = 0; break;
    // Re-applies the stored movie rectangle, copied under the lock, only when the mixer-9 renderer
    // is in use. The call is made outside the lock.
    case EC_VMR_RENDERDEVICE_SET: {
      int x = 0, y = 0, width = 0, height = 0;
      bool mixer9 = false;
      {
        std::lock_guard<std::mutex> hold(m_stateLock);
        mixer9 = m_eVMRTypeInUse == eVMRType9;
        x = m_nMovieX;
        y = m_nMovieY;
        width = m_nMovieWidth;
        height = m_nMovieHeight;
      }
      if (mixer9) bSetMoviePosition(x, y, width, height);
      break;
    }
    case EC_TLX_CONNECT_BEGIN: outcome.Notify(0); break;
    case EC_TLX_CONNECT_END: outcome.Notify(1); break;
    case EC_TLX_STOP_BEGIN: outcome.Notify(2); break;
    case EC_TLX_STOP_END:
      outcome.Notify(3);
      outcome.Notify(9);
      break;
    case EC_TLX_FRAME_WAIT: outcome.Notify(4); break;
    case EC_TLX_FRAME_READY: {
      // With no video window the success path runs. A window that refuses to become visible gives
      // one failed 8 instead of 5 followed by 8.
      ComPtr<IVideoWindow> window = ComPtr<IVideoWindow>::Attach(pAddRefUnderLock(m_pVideoWindow));
      if (window && FAILED(window->put_Visible(OATRUE))) {
        outcome.Notify(8, FALSE, kErrVideoWindow);
      } else {
        outcome.Notify(5);
        outcome.Notify(8);
      }
      break;
    }
    case EC_TLX_AUTH_BEGIN: outcome.Notify(6); break;
    case EC_TLX_AUTH_END:
      if (bHandOverKey()) {
        outcome.Notify(7);
      } else {
        outcome.Notify(7, FALSE, kErrKeyHandOver);
      }
      break;
    // Each statistics event sends the keep-alive state to the link library.
    case EC_TLX_STATISTICS: TlxBcfApi().tlxRavixMgr_ChangeState(kStateAlive); break;
    case EC_TLX_LOOP_ENDED: outcome.restartReason = 0; break;
    default: break;
  }
  // A failure notify leaves its record; a success one leaves the record as
  // it is, so a failure recorded meanwhile stays readable.
  for (int i = 0; i < outcome.notifyCount; ++i) {
    if (!outcome.notifies[i][1]) vSetErrInfo(kNotifyLine, outcome.notifies[i][2]);
  }
  return outcome;
}

// Takes counted references to both key interfaces under the lock. The buffer has one extra byte
// for a terminator. Evaluation stops at the first failure: if fetching the key fails, neither
// decryptor gets it, and if the audio-side decryptor fails, the video side is not set.
int CTlxPcStmRavixIf::bHandOverKey() {
  ComPtr<IAESDecryptorKey> keyA = ComPtr<IAESDecryptorKey>::Attach(pAddRefUnderLock(m_pAudioKey));
  ComPtr<IAESDecryptorKey> keyB = ComPtr<IAESDecryptorKey>::Attach(pAddRefUnderLock(m_pVideoKey));
  char key[kAESDecryptorKeyDigits + 1] = {};
  bool handed = TlxBcfApi().tlxRavixMgr_GetKeyKK(key, sizeof(key)) == 0;
  handed = handed && keyA && SUCCEEDED(keyA->SetKey(key));
  handed = handed && keyB && SUCCEEDED(keyB->SetKey(key));
  // The key lives only for the hand-over.
  volatile char* wipe = key;
  for (size_t i = 0; i < sizeof(key); ++i) wipe[i] = 0;
  return handed ? TRUE : FALSE;
}

// Reads the callback and user pointer under the lock and calls outside it, always with ok TRUE and
// error 0.
void CTlxPcStmRavixIf::vNotifySuccess(int event) {
  TlxPcStmNotifyProc notify = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    notify = m_pNotify;
    user = m_pUser;
  }
  if (notify != nullptr) notify(event, user, TRUE, 0);
}
