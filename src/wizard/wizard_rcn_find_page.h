// CTlxPcWzdPageRcnFindDlg: the wizard page that finds the remote control of
// the equipment on a video input by listening to it. While the page is shown
// the base station captures the infra-red codes of the equipment's own
// remote; each code goes to the remote finder, and the page lists the
// (maker, model) pairs still possible. Pages 09 and 11 derive from it.
//
// The codes that narrowed the search and the last result survive leaving the
// page; capture and the finder do not: they close when the page is left and
// are rebuilt from the stored codes on the next visit. Each capture message
// carries an owned copy of its code, freed here once handled; a message
// still queued when the page was left (its capture closed) is dropped when
// it comes (its copy freed), and one still queued when the page's window
// goes is freed by the window layer's disposer.
//
// User-interface thread.
#pragma once

#include <functional>
#include <vector>

#include "common/tlx_pc_cmn_img_btn.h"
#include "common/tlx_pc_cmn_img_list_box.h"
#include "wizard/remote_page_parts.h"
#include "wizard/wizard_common_page.h"

// The message the capture session posts to the page: (length, owned code)
// or (status, 0).
inline constexpr UINT WM_TLXWZD_CAPTURE = 0x0B01;
// The result list of pages 09 and 11.
inline constexpr UINT IDC_WZD_RESULT_LIST = 35029;
// The controls of the blinking frame around the result list.
inline constexpr UINT IDC_WZD_FRAME_TOP = 1;
// The strips of the found frame and of the error frame (top, bottom, left,
// right).
inline constexpr UINT IDB_WZD_FOUND_FRAME[4] = {31088, 31085, 31086, 31087};
inline constexpr UINT IDB_WZD_ERROR_FRAME[4] = {31092, 31089, 31090, 31091};
inline constexpr UINT IDS_WZD_NO_REMOTE_MATCH = 22256;

class CTlxPcWzdPageRcnFindDlg : public CTlxPcWzdPageCmnDlg {
  DECLARE_DYNAMIC(CTlxPcWzdPageRcnFindDlg)

 public:
  using Sleeper = std::function<void(DWORD milliseconds)>;

  explicit CTlxPcWzdPageRcnFindDlg(const SWzdPageRow& row);
  ~CTlxPcWzdPageRcnFindDlg() override;

  // Without a connected base station: the not-connected message only.
  // Otherwise capture opens, the finder is rebuilt from the stored codes
  // and capture starts; a failure with an error code is shown.
  void vActivated() override;
  // Capture and the finder closed, the page timer killed. TRUE. Capture
  // messages still queued are dropped from now on.
  BOOL bKillActive() override;

  // The found list as "maker model" rows, the first selected.
  virtual void vUpdateResultList();
  // The found frame blinks four times.
  virtual void vShowFoundFrame();
  virtual int nShowNotFoundMessage();
  // 2 and 3: the message 22264; 4: the error frame blinks; else nothing.
  virtual int nShowCaptureError(int status);
  // Shows the four strips around the result list `count` times, 200 ms on
  // and 50 ms off, the user-interface thread waiting.
  virtual void vBlinkFrame(int count, UINT topBitmap, UINT bottomBitmap, UINT leftBitmap, UINT rightBitmap);
  // Keeps a copy of the code.
  virtual void vAddCapturedCode(const BYTE* code, UINT length);
  virtual void vClearCapturedCodes();
  // The search starts over: the finder, the stored codes, the found list
  // and the result list emptied.
  virtual void vResetFind();

  // The waits of the blinking frame go through `sleeper` (tests record
  // them); Sleep otherwise.
  void vSetSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
  // The (maker id, model id) pairs found, one after the other.
  const std::vector<int>& Found() const { return m_found; }
  int nCapturedCodes() const { return static_cast<int>(m_codes.size()); }

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnCapture(WPARAM wParam, LPARAM lParam);
  // Capture starts again; a failure is shown.
  void vRestartCapture();

  CTlxPcCmnImgListBox m_lstResult;
  CTlxPcCmnImgBtn m_btnImage;
  std::vector<std::vector<BYTE>> m_codes;
  std::vector<int> m_found;
  // Capture opened by this visit and not closed since: capture messages
  // count only then.
  BOOL m_bCaptureOpen = FALSE;

  DECLARE_MESSAGE_MAP()

 private:
  Sleeper m_sleeper;
};
