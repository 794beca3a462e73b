// What the preset remote window's send buttons do, apart from the window: a
// button's identifier names a command of the remote's layout; a press sends
// that command's code through the base station's transmitter (phase 1, again
// at every repeat of a held button) and a release stops it (phase 2), each
// followed by its notice to the main window, (1, 1) and (0, 0).
//
// A command may have several codes in the remote's code list; each release
// moves the code its press sent to the end of the list, so the next press of
// that command sends the next code, in turn. Codes written as fixed codes
// (the mode texts of strings 21078 and 21346) are not rotated. The window
// keeps its own copy of the list: what it rotates is its own.
//
// The record key of kind 1 (command 21031) asks first (message 20937, OK and
// Cancel): its button's press ends before the question, so the release
// comes while the question is up; on OK the code is sent and released at
// once, and nothing is left outstanding.
//
// A release comes only for an outstanding press: the button may report one
// more (its own button-up after the record question ended its press), which
// sends nothing. The window ends an outstanding press itself when it closes.
//
// User-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "remote/data/rcn_layout_tables.h"
#include "remote/data/rcn_records.h"

class RcnButtonDispatcher {
 public:
  // The command that asks before it records, on kind 1, and its question.
  static constexpr int kRecordCommand = 21031;
  static constexpr int kRecordKind = 1;
  static constexpr UINT kRecordQuestion = 20937;

  struct Hooks {
    // The notice to the main window (CTlxPcRemoconIf::bNotifyRemoteButton).
    std::function<void(int wParam, int lParam)> notify;
    // Ends the press of the held button `identifier` before the record
    // question: the button stops repeating and reports its release.
    std::function<void(int identifier)> endPress;
  };

  explicit RcnButtonDispatcher(Hooks hooks);
  ~RcnButtonDispatcher();
  RcnButtonDispatcher(const RcnButtonDispatcher&) = delete;
  RcnButtonDispatcher& operator=(const RcnButtonDispatcher&) = delete;

  // The window that owns the record question.
  void vSetOwner(HWND owner) { m_hOwner = owner; }
  // The remote's code list, copied.
  void vSetCodes(std::vector<RcnButtonItem> codes);
  // What the identifiers map through: the displayed kind, the current page
  // and the window's copy of the kind's button rows (kept by reference).
  void vSetLayout(int kind, int page, const RcnButtonRow (&rows)[kRcnButtonBufferRows]);

  // The command string id of a button: the fixed buttons' own, the
  // function-row row of the kind, the page-5 row or the current page's row
  // with that control id; -1 when there is none.
  int nCommandOf(int identifier) const;
  // WM_TLXCMN_SENDCMD_PRESS: sends the button's command.
  void vPress(int identifier);
  // WM_TLXCMN_SENDCMD_RELEASE: stops the transmission and rotates the code
  // the press sent.
  void vRelease();
  // Ends a press still outstanding as its release would; nothing otherwise.
  void vEndOutstanding() { vRelease(); }
  bool bPressOutstanding() const { return m_bOutstanding; }

  const std::vector<RcnButtonItem>& codes() const { return m_codes; }
  // The code list position the latest press sent and its release has not
  // rotated yet; -1 when none.
  int nLastSent() const { return m_nLastSent; }

 private:
  // Sends the first code of the command for the displayed kind; its
  // position, or -1 when nothing was sent, the code is a fixed code, or the
  // record question handled it whole.
  int nSend(int identifier, int command);
  // Phase 2, the (0, 0) notice and the rotation of the last sent code.
  void vStop();

  Hooks m_hooks;
  HWND m_hOwner = nullptr;
  std::vector<RcnButtonItem> m_codes;
  int m_nKind = -1;
  int m_nPage = 0;
  const RcnButtonRow (*m_rows)[kRcnButtonBufferRows] = nullptr;
  int m_nLastSent = -1;
  bool m_bOutstanding = false;
  // Gone with the dispatcher: the record question's modal loop may outlive
  // its window.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
