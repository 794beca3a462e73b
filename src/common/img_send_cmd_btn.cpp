/*
 * Image-and-text button that sends repeated commands to its parent while it is held down, with the
 * timing kept in a SendCmdMachine. The constructor gives the machine hooks to post to the parent,
 * set and kill this window's timers, and check whether the top parent is active. Button down calls
 * Press, and every handled way a press can end (button up, capture loss, hiding, disabling,
 * destroy) calls Release. Mouse moves report whether the pointer is on the button, and timer ticks
 * go to Tick.
 */
#include "common/tlx_pc_cmn_img_send_cmd_btn.h"

#include "common/send_cmd_machine.h"

using namespace tlx::common;

BEGIN_MESSAGE_MAP(CTlxPcCmnImgSendCmdBtn, CTlxPcCmnImgTxtBtn)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_CAPTURECHANGED()
  ON_WM_SHOWWINDOW()
  ON_WM_ENABLE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTlxPcCmnImgSendCmdBtn::CTlxPcCmnImgSendCmdBtn()
    : m_command(std::make_unique<SendCmdMachine>(SendCmdHooks{
          [this](UINT message, int commandId) {
            // Posts the message with itself as wParam and the command id as lParam; nothing is
            // sent when there is no parent.
            if (CWnd* parent = GetParent()) parent->PostMessage(message, message, commandId);
          },
          [this](UINT_PTR id, UINT intervalMs) { return SetTimer(id, intervalMs, nullptr); },
          [this](UINT_PTR id) { KillTimer(id); },
          [this] { return IsTopParentActive() != FALSE; }})) {}

CTlxPcCmnImgSendCmdBtn::~CTlxPcCmnImgSendCmdBtn() {
  // A button destroyed with its object while held still ends the press.
  if (m_hWnd != nullptr) m_command->Release();
}

// The setters return the button, so calls can be chained.
CTlxPcCmnImgSendCmdBtn& CTlxPcCmnImgSendCmdBtn::SetBtnResID(int id) {
  m_command->SetCommandId(id);
  return *this;
}

CTlxPcCmnImgSendCmdBtn& CTlxPcCmnImgSendCmdBtn::SetCmdInterval(int ms) {
  m_command->SetInterval(ms);
  return *this;
}

void CTlxPcCmnImgSendCmdBtn::OnLButtonDown(UINT flags, CPoint point) {
  m_command->Press();
  CTlxPcCmnImgTxtBtn::OnLButtonDown(flags, point);
}

void CTlxPcCmnImgSendCmdBtn::OnLButtonUp(UINT flags, CPoint point) {
  m_command->Release();
  CTlxPcCmnImgTxtBtn::OnLButtonUp(flags, point);
}

void CTlxPcCmnImgSendCmdBtn::OnMouseMove(UINT flags, CPoint point) {
  const CRect* button = pGetBtnRect();
  // The edges count as inside: an x equal to the button width is still on the button.
  const bool outside = point.x < 0 || point.y < 0 || point.x > button->Width() || point.y > button->Height();
  m_command->Move(!outside);
  CTlxPcCmnImgTxtBtn::OnMouseMove(flags, point);
}

// Timer ids are left to the machine to sort out; the base handler is not called.
void CTlxPcCmnImgSendCmdBtn::OnTimer(UINT_PTR id) { m_command->Tick(id); }

void CTlxPcCmnImgSendCmdBtn::OnCaptureChanged(CWnd* gaining) {
  m_command->Release();
  CTlxPcCmnImgTxtBtn::OnCaptureChanged(gaining);
}

void CTlxPcCmnImgSendCmdBtn::OnShowWindow(BOOL show, UINT status) {
  if (!show) m_command->Release();
  CTlxPcCmnImgTxtBtn::OnShowWindow(show, status);
}

void CTlxPcCmnImgSendCmdBtn::OnEnable(BOOL enable) {
  if (!enable) m_command->Release();
  CTlxPcCmnImgTxtBtn::OnEnable(enable);
}

void CTlxPcCmnImgSendCmdBtn::OnDestroy() {
  m_command->Release();
  CTlxPcCmnImgTxtBtn::OnDestroy();
}
