// CTlxPcTvDlg: the on-screen keypad for choosing a TV channel by number when
// the TV remote of the user's set-up is not one of the database's. A skinned
// window without a caption (dialog template 20859) that the remote-control
// interface makes and deletes when it closes. Its keys, the keyboard's
// channel keys and the step keys feed the entry (RcnTvEntry); the window
// shows the three digits, white once committed and grey while typed.
//
// It closes as the floating windows do (RcnFloatingDialog); every key press
// goes to the entry first.
//
// User-interface thread only.
#pragma once

#include <array>

#include "common/tlx_pc_cmn_img_send_cmd_btn.h"
#include "remote/rcn_floating_dlg.h"
#include "remote/rcn_tv_dlg_layout.h"
#include "remote/rcn_tv_entry.h"

class CTlxPcTvDlg : public RcnFloatingDialog {
 public:
  CTlxPcTvDlg();
  ~CTlxPcTvDlg() override;

  // A channel key of the keyboard (its virtual-key code), handled as the
  // window's own keys are.
  void vEntryKey(UINT key);

  const RcnTvEntry& entry() const { return m_entry; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnStepPress(WPARAM wParam, LPARAM lParam);
  void vKeyDown(UINT key) override { vEntryKey(key); }

  DECLARE_MESSAGE_MAP()

 private:
  // What the entry asked for: the timer, the digits painted again.
  void vApply(RcnTvEntry::Effects effects);

  std::array<CTlxPcCmnImgTxtBtn, rcn_tv::kKeyRows> m_keys;
  std::array<CTlxPcCmnImgSendCmdBtn, rcn_tv::kStepRows> m_steps;
  RcnTvEntry m_entry;
};
