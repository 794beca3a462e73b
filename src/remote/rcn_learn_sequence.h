// How the custom remote window teaches a key, apart from the window: a small
// machine over the dialogs the window runs and the capture of the
// remote-control interface's session.
//
// A key's release learns its command: when the key has a caption the name
// dialog edits it first (cancelling it learns nothing; an emptied caption is
// kept as a single blank, so the key shows none and still counts as
// captioned); then a capture is asked for and the learn prompt waits until
// the base station's receiver gives a code (the prompt ends with OK), the
// capture reports a status, or the user cancels the prompt (the capture is
// then given up). The first entry of the command takes the caption, the code
// and whether it is learned.
//
// Statuses and failures follow the capture error table (message 22168 for a
// damaged code); a damaged or refused code asks for the next one while the
// prompt stays. A capture that ended with a code needs no cancelling: only a
// capture still running is given up, after the prompt or at the window's
// end.
//
// Closing asks whether to save when something changed; a save that fails is
// tried again while the user asks for it, and the window stays open when
// they give up.
//
// User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "remote/rcn_learn_list.h"
#include "win32/types.h"

// The dialogs and messages of the custom remote window.
class RcnLearnDialogs {
 public:
  virtual ~RcnLearnDialogs() = default;
  // The name dialog with `text` in mode `mode` (0 the remote's name, 1 a page
  // key's caption, 2 a function-row key's): IDOK with `text` as typed, or
  // IDCANCEL.
  virtual int nRunNameDialog(std::u16string& text, int mode) = 0;
  // The learn prompt: IDOK once vEndLearnPrompt ended it, else IDCANCEL.
  virtual int nRunLearnPrompt() = 0;
  virtual void vEndLearnPrompt() = 0;
  // The save question: IDOK saves.
  virtual int nRunSaveQuestion() = 0;
  // Whether to try a failed save again: IDRETRY or IDCANCEL.
  virtual int nAskRetrySave() = 0;
  // Shows message `id`.
  virtual void vShowMessage(UINT id) = 0;
  // Cancels the window with every dialog it runs.
  virtual void vCancelWindow() = 0;
};

// The capture of the interface's session; each failure's code in *error.
class RcnLearnCapture {
 public:
  virtual ~RcnLearnCapture() = default;
  virtual bool bStart(int* error) = 0;
  virtual bool bCancel(int* error) = 0;
};

class RcnLearnSequence {
 public:
  // The largest code kept; a longer one is cut.
  static constexpr size_t kMaxCode = 512;
  // The caption modes of the name dialog.
  static constexpr int kNameMode = 0;
  static constexpr int kPageKeyMode = 1;
  static constexpr int kFunctionKeyMode = 2;
  // The message of a damaged code.
  static constexpr UINT kDamagedCodeMessage = 22168;

  enum class State { kIdle, kNaming, kPrompting };

  RcnLearnSequence(RcnLearnList& list, RcnLearnDialogs& dialogs, RcnLearnCapture& capture);
  RcnLearnSequence(const RcnLearnSequence&) = delete;
  RcnLearnSequence& operator=(const RcnLearnSequence&) = delete;

  // A key's release: learns `command` (nothing for an empty one or one the
  // list lacks) with the name dialog in `mode` when the key has a caption.
  // True when the list may have changed, so the keys are laid out again.
  bool bLearn(const std::u16string& command, int mode);
  // The name key: the remote's name through the name dialog. True when the
  // name changed.
  bool bRename();
  // A learned code from the capture message: kept (at most kMaxCode bytes)
  // and, while the prompt is up, it ends with OK.
  void vCode(const uint8_t* bytes, size_t length);
  // A status from the capture message.
  void vStatus(int status);
  // A failure code of a capture or session call: its message, and the window
  // cancelled where the table says so (not once the window is ending).
  void vFailed(int error);
  // The close: false when the window stays open.
  bool bClose();
  // The window ends: a capture still running is given up.
  void vEnd();

  bool bChanged() const { return m_bChanged; }
  bool bCapturing() const { return m_bCapturing; }
  State state() const { return m_state; }

 private:
  // Asks for a code; false (its failure shown) when it cannot.
  bool bStartCapture();
  void vCancelCapture();

  RcnLearnList& m_list;
  RcnLearnDialogs& m_dialogs;
  RcnLearnCapture& m_capture;
  State m_state = State::kIdle;
  bool m_bChanged = false;
  bool m_bCapturing = false;
  bool m_bCodeReady = false;
  bool m_bEnded = false;
  uint8_t m_code[kMaxCode] = {};
  size_t m_nCodeLength = 0;
};
