// CTlxPcCmnImgSendCmdBtn: an image+text button that turns press, hold and
// release into messages for its parent, repeating the press while it is held.
//
// With a command id set, the left button going down posts
// WM_TLXCMN_SENDCMD_PRESS and starts the repeat; every interval posts the
// press again (the repeat stops once the button's top-level window is no
// longer active); the press ends with one WM_TLXCMN_SENDCMD_RELEASE when the
// button goes up, when the pointer leaves the held button (coming back
// presses again), and when the held button loses the mouse, is hidden,
// disabled or destroyed. Both messages carry their own number as wParam and
// the command id as lParam.
#pragma once

#include <memory>

#include "common/tlx_pc_cmn_img_txt_btn.h"

namespace tlx::common {
class SendCmdMachine;
}  // namespace tlx::common

inline constexpr UINT WM_TLXCMN_SENDCMD_PRESS = 0x0A01;
inline constexpr UINT WM_TLXCMN_SENDCMD_RELEASE = 0x0A02;

class CTlxPcCmnImgSendCmdBtn : public CTlxPcCmnImgTxtBtn {
 public:
  CTlxPcCmnImgSendCmdBtn();
  ~CTlxPcCmnImgSendCmdBtn() override;

  // The command id posted as lParam; -1 (the default) sends nothing.
  CTlxPcCmnImgSendCmdBtn& SetBtnResID(int id);
  // The repeat interval in milliseconds (1000 until set).
  CTlxPcCmnImgSendCmdBtn& SetCmdInterval(int ms);

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  // The held button losing the mouse, hidden, disabled or destroyed ends the
  // press as its going up would.
  void OnCaptureChanged(CWnd* gaining) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnEnable(BOOL enable) override;
  void OnDestroy() override;

  // The command id, the repeat interval, whether the button is held and a
  // press is outstanding, and the repeat timer.
  std::unique_ptr<tlx::common::SendCmdMachine> m_command;

  DECLARE_MESSAGE_MAP()
};
