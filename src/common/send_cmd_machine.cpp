/*
 * Turns button events into posted press and release messages, keeping one repeat timer. m_bPressed
 * follows the physical button, while m_bPressSent follows what was posted. A release is posted
 * only while m_bPressSent is set, so each press gets one release.
 */
#include "common/send_cmd_machine.h"

#include "common/tlx_pc_cmn_img_send_cmd_btn.h"

namespace tlx::common {

void SendCmdMachine::SetCommandId(int id) {
  Release();
  m_nCmdId = id;
}

void SendCmdMachine::Press() {
  if (m_nCmdId == -1) return;
  m_bPressed = true;
  m_bPressSent = true;
  hooks_.post(WM_TLXCMN_SENDCMD_PRESS, m_nCmdId);
  // The old timer is killed before a new one is set, so at most one repeat runs. A setTimer result
  // of 0 leaves no repeat, and Tick ignores id 0.
  StopRepeat();
  m_nTimerId = hooks_.setTimer(kSendCmdTimer, static_cast<UINT>(m_nInterval));
}

void SendCmdMachine::Move(bool inside) {
  if (m_nCmdId == -1 || !m_bPressed) return;
  if (!inside) {
    if (m_bPressSent) hooks_.post(WM_TLXCMN_SENDCMD_RELEASE, m_nCmdId);
    m_bPressSent = false;
    StopRepeat();
  } else if (!m_bPressSent) {
    m_bPressSent = true;
    hooks_.post(WM_TLXCMN_SENDCMD_PRESS, m_nCmdId);
    StopRepeat();
    m_nTimerId = hooks_.setTimer(kSendCmdTimer, static_cast<UINT>(m_nInterval));
  }
}

void SendCmdMachine::Tick(UINT_PTR id) {
  // A tick of a repeat already stopped (one that was on its way) must not
  // press again after the release.
  if (!m_bPressSent || id == 0 || id != m_nTimerId) return;
  hooks_.post(WM_TLXCMN_SENDCMD_PRESS, m_nCmdId);
  if (!hooks_.topParentActive()) StopRepeat();
}

void SendCmdMachine::Release() {
  // The timer stops before the release is posted, so no press follows the release.
  StopRepeat();
  if (m_bPressSent) hooks_.post(WM_TLXCMN_SENDCMD_RELEASE, m_nCmdId);
  m_bPressSent = false;
  m_bPressed = false;
}

void SendCmdMachine::StopRepeat() {
  if (m_nTimerId == 0) return;
  hooks_.killTimer(m_nTimerId);
  m_nTimerId = 0;
}

}  // namespace tlx::common
