// What the two remote windows of dialog template 20845 share, the preset
// remote window and the custom remote window: the controls (the close key,
// the swap or name key, the two kind keys, the function row, the power key,
// four tabs, twenty keys of every page and twenty of the current page), the
// rows of the kind shown, its page, the layout applied to the controls, the
// face painted with the kind's footer and labels, and the tabs' page change.
// Each window says what its layout shows besides the kind and page, the
// captions of its table keys, which send keys show their border and what it
// paints as title.
//
// User-interface thread only.
#pragma once

#include <array>

#include "common/tlx_pc_cmn_img_send_cmd_btn.h"
#include "remote/rcn_dlg_controls.h"
#include "remote/rcn_dlg_layout.h"
#include "remote/rcn_floating_dlg.h"

class RcnRemoteDialog : public RcnFloatingDialog {
 public:
  ~RcnRemoteDialog() override;

  // The kind shown and its page.
  int nGetDisplayedKind() const { return m_nKind; }
  int nGetPage() const { return m_nPage; }
  // The layout of the controls as it was last applied.
  const RcnDlgLayout& layout() const { return m_layout; }

 protected:
  RcnRemoteDialog();

  void DoDataExchange(CDataExchange* dx) override;
  void OnPaint() override;
  // A tab selects its page; the send keys' clicks do nothing (they report
  // through their press and release).
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The control of a dialog id; null for another id.
  CTlxPcCmnImgTxtBtn* pControl(int id);
  // The fonts and colours of the send keys and the tabs.
  void vSetFonts();
  // The kind's rows copied into the buffers.
  void vLookupRows();
  // Places every control for the kind and page shown (vDescribe adds the
  // rest of the state), with its images, captions, identifiers and borders.
  void vApplyLayout();
  // Shows page `page` of the kind (nothing when it is shown already) and
  // repaints the page's area.
  void vSelectPage(int page);

  // What the layout shows besides the kind, page, tabs and rows.
  virtual void vDescribe(RcnDlgState& state) const = 0;
  // The caption of a table key (a function-row or page key).
  virtual CString strCaption(const RcnControlPlace& place) const = 0;
  // Whether a send key shows its border.
  virtual bool bBordered(const RcnControlPlace& /*place*/) const { return false; }
  // After each layout.
  virtual void vLaidOut() {}
  // Paints the title over the face, before the labels.
  virtual void vPaintTitle(CDC& /*dc*/) {}

  DECLARE_MESSAGE_MAP()

  int m_nKind = -1;
  int m_nTabCount = 0;
  int m_nPage = 0;
  RcnButtonRow m_rows[kRcnButtonBufferRows];
  RcnLabelRow m_labels[kRcnLabelBufferRows];
  RcnDlgLayout m_layout;

 private:
  CTlxPcCmnImgTxtBtn m_close;
  CTlxPcCmnImgTxtBtn m_swap;
  CTlxPcCmnImgSendCmdBtn m_kindKey;
  CTlxPcCmnImgSendCmdBtn m_dubKey;
  std::array<CTlxPcCmnImgSendCmdBtn, rcn_dlg::kFunctionKeyCount> m_functionKeys;
  CTlxPcCmnImgSendCmdBtn m_power;
  std::array<CTlxPcCmnImgTxtBtn, rcn_dlg::kTabCount> m_tabs;
  std::array<CTlxPcCmnImgSendCmdBtn, rcn_dlg::kPageKeyCount> m_everyPageKeys;
  std::array<CTlxPcCmnImgSendCmdBtn, rcn_dlg::kPageKeyCount> m_pageKeys;
};
