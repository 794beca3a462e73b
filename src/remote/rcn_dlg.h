// CTlxPcRcnDlg: the floating on-screen remote of one video input, a skinned
// window without a caption (dialog template 20845) that the remote-control
// interface makes, shows and deletes when it closes. It shows the input's
// preset remote, or its custom one, laid out from the remote kind's rows,
// and its keys operate the equipment through the base station's
// transmitter (RcnButtonDispatcher). A two-kind remote switches between its
// kinds; the swap key switches between the input's preset and custom remote.
//
// It closes as the floating windows do (RcnFloatingDialog); a key still held
// then is released first, and the interface learns which kind of a two-kind
// remote was shown, to show it again next time.
//
// User-interface thread only.
#pragma once

#include <array>
#include <vector>

#include "common/tlx_pc_cmn_img_send_cmd_btn.h"
#include "remote/rcn_button_dispatcher.h"
#include "remote/rcn_dlg_controls.h"
#include "remote/rcn_dlg_layout.h"
#include "remote/rcn_floating_dlg.h"
#include "remote/tlx_pc_remocon_if.h"

class CTlxPcRcnReadData;

class CTlxPcRcnDlg : public RcnFloatingDialog {
 public:
  CTlxPcRcnDlg();
  ~CTlxPcRcnDlg() override;

  // The selection to show, before the window is created: the input's
  // preset remote, else its custom one.
  void vSetShowInfo(const RcnShowInfo& info);

  // What it shows: the remote, its kinds and its page.
  int nGetCurrentIndex() const { return m_nCurrent; }
  int nGetDisplayedKind() const { return m_nDisplayed; }
  int nGetPage() const { return m_nPage; }
  const CString& strGetTitle() const { return m_strTitle; }
  // The layout of the controls as it was last applied.
  const RcnDlgLayout& layout() const { return m_layout; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSendCommand(WPARAM wParam, LPARAM lParam);
  void vBeforeClose() override;

  DECLARE_MESSAGE_MAP()

 private:
  // Reads the current remote: its kinds, code list, title, tabs and page.
  void vLoad();
  // Places every control for the kind and page shown, with captions.
  void vApplyLayout();
  // The text of a table key's caption.
  CString strCaption(int captionId, int commandId) const;
  // The keys' and tabs' font and colours.
  void vSetFonts();
  void vSwap();
  void vSwitchKind();
  void vSelectPage(int page);
  // The remote's kinds, rows and layout again, and the face repainted.
  void vRefresh();
  // The control of a dialog id; null for another id.
  CTlxPcCmnImgTxtBtn* pControl(int id);

  CTlxPcCmnImgTxtBtn m_close;
  CTlxPcCmnImgTxtBtn m_swap;
  CTlxPcCmnImgSendCmdBtn m_kindKey;
  CTlxPcCmnImgSendCmdBtn m_dubKey;
  std::array<CTlxPcCmnImgSendCmdBtn, rcn_dlg::kFunctionKeyCount> m_functionKeys;
  CTlxPcCmnImgSendCmdBtn m_power;
  std::array<CTlxPcCmnImgTxtBtn, rcn_dlg::kTabCount> m_tabs;
  std::array<CTlxPcCmnImgSendCmdBtn, rcn_dlg::kPageKeyCount> m_everyPageKeys;
  std::array<CTlxPcCmnImgSendCmdBtn, rcn_dlg::kPageKeyCount> m_pageKeys;

  CTlxPcRcnReadData* m_pReadData = nullptr;
  int m_nPreset = -1;
  int m_nCustom = -1;
  int m_nCurrent = -1;
  int m_nOneKind = 1;
  int m_nKindA = -1;
  int m_nKindB = -1;
  int m_nDisplayed = -1;
  CString m_strNameA;
  CString m_strNameB;
  CString m_strTitle;
  int m_nTabCount = 0;
  int m_nPage = 0;
  // Whether the remote is one the user taught (from a remote-code file).
  bool m_bCustom = false;
  RcnButtonRow m_rows[kRcnButtonBufferRows];
  RcnLabelRow m_labels[kRcnLabelBufferRows];
  RcnButtonDispatcher m_dispatcher;
  RcnDlgLayout m_layout;
};
