// The custom remote window's three small modal dialogs, each owned by the
// window (and centred on it) while it runs: the save question (template 22140), the learn prompt
// (22141) and the name dialog (19014), in which the user types the remote's
// name or a key's caption. Their texts are painted in the dialog text font
// (tlxRcnDrawDialogText).
//
// User-interface thread only.
#pragma once

#include <string>

#include "common/tlx_pc_cmn_limit_edit.h"
#include "mfc/afxwin.h"
#include "remote/rcn_centred_dlg.h"

// The save question: Save ends with OK, Don't save with Cancel.
class CTlxPcRcnCustomFileConfDlg : public RcnCentredDialog {
 public:
  explicit CTlxPcRcnCustomFileConfDlg(CWnd* parent);

 protected:
  void OnPaint() override;
  void OnSave();
  void OnDiscard();
  DECLARE_MESSAGE_MAP()
};

// The learn prompt: asks the user to press the key of their own remote in
// front of the base station. It ends with OK only when the custom remote
// window has a code for it (vCodeArrived); Cancel, Escape and the window's
// cancelling end it with Cancel, and Enter does nothing.
class CTlxPcRcnCustomLearnDlg : public RcnCentredDialog {
 public:
  explicit CTlxPcRcnCustomLearnDlg(CWnd* parent);

  // A code came: the prompt ends with OK from the message queue.
  void vCodeArrived();

 protected:
  void OnOK() override;
  void OnPaint() override;
  void OnCancelKey();
  DECLARE_MESSAGE_MAP()

 private:
  bool m_bCodeArrived = false;
};

// The name dialog. Modes: 0 the remote's name (caption 22151, at most 14
// Shift-JIS bytes, never empty: message 20932 asks again), 1 a page key's
// caption (22145, 8 bytes), 2 a function-row key's caption (22145, 6 bytes).
// OK (or Enter) ends it with OK and the text typed.
class CTlxPcRcnCustomNameDlg : public RcnCentredDialog {
 public:
  explicit CTlxPcRcnCustomNameDlg(CWnd* parent);

  // The text to start from and the mode, before the dialog runs.
  void vSetUp(const std::u16string& text, int mode);
  // The text as typed.
  const std::u16string& strGetText() const { return m_text; }

  // The edit's limit and the caption of each mode.
  static int nLimitOf(int mode);
  static UINT nCaptionOf(int mode);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnPaint() override;
  void OnTextChange();
  void OnCancelKey();
  DECLARE_MESSAGE_MAP()

 private:
  CTlxPcCmnLimitEdit m_edit;
  std::u16string m_text;
  int m_nMode = 0;
};
