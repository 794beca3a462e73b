/*
 * Runs the page's capture-driven remote search. Activation opens capture toward this window,
 * replays the stored codes into the finder and starts capture. Each WM_TLXWZD_CAPTURE message then
 * either shows a status or feeds its code to the finder, which can update m_codes, m_found and the
 * result list, blink a frame and restart capture. m_bCaptureOpen is set only once capture opens
 * and is cleared on leaving, so it decides which messages count.
 */
#include "wizard/wizard_rcn_find_page.h"

#include <array>
#include <memory>

#include "messages/tlx_pc_message.h"
#include "remote/rcn_capture_session.h"
#include "remote/tlx_pc_remocon_if.h"
#include "win32/timing.h"
#include "wizard/remote_page_parts.h"
#include "wizard/wizard_remote_rules.h"

namespace {

// One blink shows the strips for 200 ms and hides them for 50 ms, so four blinks hold the thread
// for 1 s.
constexpr DWORD kBlinkOnMs = 200;
constexpr DWORD kBlinkOffMs = 50;
constexpr int kFrameBlinks = 4;
// Passed as the maker argument of every nFindRemote call here.
constexpr int kAnyMaker = -1;

}  // namespace

IMPLEMENT_DYNAMIC(CTlxPcWzdPageRcnFindDlg, CTlxPcWzdPageCmnDlg)

BEGIN_MESSAGE_MAP(CTlxPcWzdPageRcnFindDlg, CTlxPcWzdPageCmnDlg)
  ON_MESSAGE(WM_TLXWZD_CAPTURE, OnCapture)
END_MESSAGE_MAP()

CTlxPcWzdPageRcnFindDlg::CTlxPcWzdPageRcnFindDlg(const SWzdPageRow& row)
    : CTlxPcWzdPageCmnDlg(row), m_sleeper([](DWORD ms) { Sleep(ms); }) {}

CTlxPcWzdPageRcnFindDlg::~CTlxPcWzdPageRcnFindDlg() = default;

BOOL CTlxPcWzdPageRcnFindDlg::OnInitDialog() {
  const BOOL result = CTlxPcWzdPageCmnDlg::OnInitDialog();
  // Attaches m_lstResult to the template's list. Before this its GetSafeHwnd is null, and the list
  // and blink methods return early.
  m_lstResult.SubclassDlgItem(IDC_WZD_RESULT_LIST, this);
  return result;
}

void CTlxPcWzdPageRcnFindDlg::vActivated() {
  CTlxPcWzdPageCmnDlg::vActivated();
  // Without a connection nothing opens and m_bCaptureOpen stays FALSE, so capture messages that
  // still arrive are dropped.
  if (!TlxPcWzdIsConnected()) {
    nMessageBox(IDS_WZD_NOT_CONNECTED, MB_ICONEXCLAMATION, GetSafeHwnd());
    return;
  }
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return;
  int error = 0;
  if (remocon->bOpenCapture(GetSafeHwnd(), WM_TLXWZD_CAPTURE, &error, FALSE)) {
    m_bCaptureOpen = TRUE;
    remocon->vOpenFindRemote();
    // The stored codes are replayed in the order they were captured. m_found is cleared before
    // each call so no earlier result reaches the next one.
    for (const std::vector<BYTE>& code : m_codes) {
      m_found.clear();
      remocon->nFindRemote(&m_found, reinterpret_cast<const char*>(code.data()), static_cast<int>(code.size()),
                           kAnyMaker);
    }
    // Success ends here. A failed open or start falls through, and only a nonzero error code is
    // shown.
    if (remocon->bStartCapture(&error)) return;
  }
  if (error != 0) nShowCaptureError(error);
}

BOOL CTlxPcWzdPageRcnFindDlg::bKillActive() {
  // Cleared before closing, so messages already queued are dropped by OnCapture.
  m_bCaptureOpen = FALSE;
  if (CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance()) {
    remocon->bCloseCapture(nullptr);
    remocon->vCloseFindRemote();
  }
  // The base result is ignored: leaving this page is never refused.
  CTlxPcWzdPageCmnDlg::bKillActive();
  return TRUE;
}

LRESULT CTlxPcWzdPageRcnFindDlg::OnCapture(WPARAM wParam, LPARAM lParam) {
  if (!m_bCaptureOpen) {
    // Posted before the page was left (or the wizard ended) and handled
    // after: capture and the finder are closed, so the code or status is
    // dropped (a code would match nothing and show 22256 over another
    // page); only its copy is freed.
    if (lParam != 0) RcnCaptureSession::FreePostedCode(lParam);
    return 0;
  }
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  // An lParam of 0 marks a status message, and wParam then holds the status instead of a length.
  if (lParam == 0) {
    const int status = static_cast<int>(wParam);
    nShowCaptureError(status);
    // Statuses 4 and 5 restart capture. Statuses 2 and 3 show their message and leave capture
    // stopped.
    if (TlxPcWzdCaptureStatus(status).bRestart) vRestartCapture();
    return 0;
  }
  // The message owns its copy of the code: kept while handled, then freed.
  std::unique_ptr<BYTE[], void (*)(BYTE*)> code(reinterpret_cast<BYTE*>(lParam), [](BYTE* bytes) {
    RcnCaptureSession::FreePostedCode(reinterpret_cast<LPARAM>(bytes));
  });
  const UINT length = static_cast<UINT>(wParam);
  std::vector<int> result;
  // Without the remote interface the count is 0, which takes the not-found branch.
  const int count = remocon == nullptr
                        ? 0
                        : remocon->nFindRemote(&result, reinterpret_cast<const char*>(code.get()),
                                               static_cast<int>(length), kAnyMaker);
  // A positive count whose result differs from m_found stores the code and replaces the list. The
  // same result again only blinks the frame.
  const SWzdCodeOutcome outcome = TlxPcWzdCodeOutcome(count, result, m_found);
  if (outcome.bNotFound) {
    nShowNotFoundMessage();
  } else {
    if (outcome.bStore) {
      m_found = std::move(result);
      vAddCapturedCode(code.get(), length);
      vUpdateResultList();
    }
    vShowFoundFrame();
  }
  // Capture restarts after every code, whatever the outcome.
  vRestartCapture();
  return 0;
}

void CTlxPcWzdPageRcnFindDlg::vRestartCapture() {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return;
  int error = 0;
  if (!remocon->bStartCapture(&error)) nShowCaptureError(error);
}

void CTlxPcWzdPageRcnFindDlg::vUpdateResultList() {
  if (m_lstResult.GetSafeHwnd() == nullptr) return;
  m_lstResult.ResetContent();
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  // m_found holds (maker, model) pairs, so the loop steps by two and skips an odd trailing id. For
  // example, {901,1,901,2} gives two rows.
  for (size_t pair = 0; pair + 1 < m_found.size(); pair += 2) {
    CString maker;
    CString model;
    // Without the interface, both names stay empty and the row is a single space.
    if (remocon != nullptr) {
      remocon->bGetMakeNameFromId(m_found[pair], maker);
      remocon->bGetModelNameFromId(m_found[pair], m_found[pair + 1], model, nullptr);
    }
    CExtItem item(maker + u" " + model, 0, 0);
    m_lstResult.SetListItem(m_lstResult.AddListItem(), &item);
  }
  m_lstResult.SetCurSel(0);
}

void CTlxPcWzdPageRcnFindDlg::vShowFoundFrame() {
  vBlinkFrame(kFrameBlinks, IDB_WZD_FOUND_FRAME[0], IDB_WZD_FOUND_FRAME[1], IDB_WZD_FOUND_FRAME[2],
              IDB_WZD_FOUND_FRAME[3]);
}

int CTlxPcWzdPageRcnFindDlg::nShowNotFoundMessage() {
  return nMessageBox(IDS_WZD_NO_REMOTE_MATCH, MB_ICONEXCLAMATION, GetSafeHwnd());
}

int CTlxPcWzdPageRcnFindDlg::nShowCaptureError(int status) {
  const SWzdCaptureStatus shown = TlxPcWzdCaptureStatus(status);
  // A status with a message returns the box's result. Otherwise 0 is returned, whether the error
  // frame blinked or not.
  if (shown.nMessage != 0) return nMessageBox(shown.nMessage, MB_ICONEXCLAMATION, GetSafeHwnd());
  if (shown.bBlinkError) {
    vBlinkFrame(kFrameBlinks, IDB_WZD_ERROR_FRAME[0], IDB_WZD_ERROR_FRAME[1], IDB_WZD_ERROR_FRAME[2],
                IDB_WZD_ERROR_FRAME[3]);
  }
  return 0;
}

void CTlxPcWzdPageRcnFindDlg::vBlinkFrame(int count, UINT topBitmap, UINT bottomBitmap, UINT leftBitmap,
                                          UINT rightBitmap) {
  // Without the list window there is no rectangle to frame, so nothing blinks and nothing waits.
  if (m_lstResult.GetSafeHwnd() == nullptr) return;
  RECT list;
  m_lstResult.GetWindowRect(&list);
  // The list's screen rectangle is converted to page client coordinates, the space the strip
  // rectangles are placed in.
  ScreenToClient(&list);
  const std::array<RECT, 4> strips = TlxPcWzdFrameStrips(list);
  const UINT bitmaps[4] = {topBitmap, bottomBitmap, leftBitmap, rightBitmap};
  const auto showAll = [this](int show) {
    for (UINT n = 0; n < 4; ++n) {
      // Strip controls are looked up in m_slots by consecutive ids from IDC_WZD_FRAME_TOP, and a
      // missing one is skipped.
      const auto strip = m_slots.find(IDC_WZD_FRAME_TOP + n);
      if (strip == m_slots.end()) continue;
      strip->second->ShowWindow(show);
      // The strips are drawn now: the thread waits next and paints nothing.
      strip->second->UpdateWindow();
    }
  };
  for (int n = 0; n < count; ++n) {
    // The images are set again before each show, in the order top, bottom, left, right, matching
    // the strips and the bitmaps.
    for (UINT strip = 0; strip < 4; ++strip) vSetImageAt(IDC_WZD_FRAME_TOP + strip, strips[strip], bitmaps[strip]);
    showAll(SW_SHOW);
    m_sleeper(kBlinkOnMs);
    showAll(SW_HIDE);
    m_sleeper(kBlinkOffMs);
  }
}

void CTlxPcWzdPageRcnFindDlg::vAddCapturedCode(const BYTE* code, UINT length) {
  // The length bytes are copied, so the caller may free its buffer afterwards, as OnCapture's
  // disposer does.
  m_codes.emplace_back(code, code + length);
}

void CTlxPcWzdPageRcnFindDlg::vClearCapturedCodes() { m_codes.clear(); }

void CTlxPcWzdPageRcnFindDlg::vResetFind() {
  // The finder, the stored codes and m_found are emptied together, so the next activation replays
  // nothing.
  if (CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance()) remocon->vClearFindRemote();
  vClearCapturedCodes();
  m_found.clear();
  if (m_lstResult.GetSafeHwnd() != nullptr) m_lstResult.ResetContent();
}
