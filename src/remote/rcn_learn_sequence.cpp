/*
 * Teaches one key at a time. bLearn asks for the caption, starts a capture and runs the learn
 * prompt, while vCode and vStatus handle the capture's results as they arrive. m_state records
 * which modal dialog is up, so a second bLearn or bRename is refused and a code ends the prompt
 * only while it shows. m_bChanged, set by a new caption, code or name, decides whether bClose asks
 * to save.
 */
#include "remote/rcn_learn_sequence.h"

#include <algorithm>

#include "mfc/message_ids.h"
#include "remote/rcn_capture_errors.h"

namespace {

// A caption the user emptied is kept as this, so the key shows none and
// still counts as captioned.
constexpr char16_t kEmptiedCaption[] = u" ";

}  // namespace

RcnLearnSequence::RcnLearnSequence(RcnLearnList& list, RcnLearnDialogs& dialogs, RcnLearnCapture& capture)
    : m_list(list), m_dialogs(dialogs), m_capture(capture) {}

bool RcnLearnSequence::bLearn(const std::u16string& command, int mode) {
  if (m_state != State::kIdle) return false;
  const RcnLearnEntry* entry = m_list.pFind(command);
  if (entry == nullptr) return false;
  int learned = entry->learned;
  std::u16string caption;
  if (!entry->caption.empty()) {
    // A stored single space stands for an emptied caption, so the name dialog shows it empty
    // again.
    std::u16string text = entry->caption == kEmptiedCaption ? std::u16string() : entry->caption;
    m_state = State::kNaming;
    const int answer = m_dialogs.nRunNameDialog(text, mode);
    m_state = State::kIdle;
    // A cancelled name dialog leaves the entry as it was and starts no capture.
    if (answer != IDOK) return false;
    // Keys without a caption skip the dialog and pass an empty caption, which vUpdate ignores.
    caption = text.empty() ? kEmptiedCaption : text;
    // The entry is looked up again: nothing above may keep it.
    if (const RcnLearnEntry* now = m_list.pFind(command); now != nullptr && now->caption != caption) {
      m_bChanged = true;
    }
  }
  RcnIrCode code;
  // When capture cannot start, the entry still takes the new caption and keeps its code and
  // learned state.
  if (bStartCapture()) {
    m_bCodeReady = false;
    m_state = State::kPrompting;
    const int answer = m_dialogs.nRunLearnPrompt();
    m_state = State::kIdle;
    // OK without a code counts as a cancel: the capture is stopped and no code is stored.
    if (answer == IDOK && m_bCodeReady) {
      code.set(m_code, static_cast<int>(m_nCodeLength));
      learned = 1;
      m_bChanged = true;
    } else {
      vCancelCapture();
    }
  }
  m_list.vUpdate(command, caption, code, learned);
  return true;
}

bool RcnLearnSequence::bRename() {
  if (m_state != State::kIdle) return false;
  std::u16string name = m_list.name();
  m_state = State::kNaming;
  const int answer = m_dialogs.nRunNameDialog(name, kNameMode);
  m_state = State::kIdle;
  if (answer != IDOK || name == m_list.name()) return false;
  m_list.vSetName(name);
  m_bChanged = true;
  return true;
}

void RcnLearnSequence::vCode(const uint8_t* bytes, size_t length) {
  m_nCodeLength = bytes != nullptr ? std::min(length, kMaxCode) : 0;
  std::copy_n(bytes, m_nCodeLength, m_code);
  // The capture ended with its code.
  m_bCapturing = false;
  // A code that comes outside the prompt, or that has no bytes, is stored but does not end the
  // prompt.
  if (m_state != State::kPrompting || m_nCodeLength == 0) return;
  m_bCodeReady = true;
  m_dialogs.vEndLearnPrompt();
}

void RcnLearnSequence::vStatus(int status) {
  // A status ends the capture it reports on.
  m_bCapturing = false;
  vFailed(status);
  // After vEnd, or for a status that cancels the window, no new capture is started.
  if (m_bEnded || tlxRcnCaptureError(status, kDamagedCodeMessage).cancels) return;
  // The prompt stays for the next code; a status after the prompt asks for
  // none.
  if (tlxRcnCaptureRestarts(status) && m_state == State::kPrompting) bStartCapture();
}

void RcnLearnSequence::vFailed(int error) {
  const RcnCaptureError what = tlxRcnCaptureError(error, kDamagedCodeMessage);
  if (what.message != 0) m_dialogs.vShowMessage(what.message);
  if (what.cancels && !m_bEnded) m_dialogs.vCancelWindow();
}

bool RcnLearnSequence::bStartCapture() {
  int error = 0;
  if (m_capture.bStart(&error)) {
    m_bCapturing = true;
    return true;
  }
  vFailed(error);
  return false;
}

void RcnLearnSequence::vCancelCapture() {
  // Only a capture that is still running is cancelled, so vEnd after a finished capture does
  // nothing.
  if (!m_bCapturing) return;
  m_bCapturing = false;
  int error = 0;
  if (!m_capture.bCancel(&error)) vFailed(error);
}

bool RcnLearnSequence::bClose() {
  if (!m_bChanged) return true;
  if (m_dialogs.nRunSaveQuestion() != IDOK) return true;
  // The save repeats until it succeeds; when the user declines a retry, bClose returns false.
  while (!m_list.bSave()) {
    if (m_dialogs.nAskRetrySave() != IDRETRY) return false;
  }
  return true;
}

void RcnLearnSequence::vEnd() {
  // Once set, m_bEnded stops later statuses from cancelling the window or starting a capture.
  m_bEnded = true;
  vCancelCapture();
}
