// CTlxPcRcnFindRemoteDlg: identifies the user's remote when they do not know
// its maker and model. The user presses keys of the remote in front of the
// base station's receiver; each captured code narrows the remotes of the
// database that hold every code seen (the interface's remote finder), the
// list shows them by maker and model with their count, and the user chooses
// one. The remote-control interface runs it modally (dialog template 22136)
// and reads the all-index chosen afterwards.
//
// It opens the interface's capture session for its capture message
// (WM_TLXRCN_FINDCAPTURE) and the finder as it starts, asks for the next
// code as soon as one came, and closes both as it ends. Statuses and
// failures follow the capture error table; a damaged code is worth message
// 22306 only while the list has no rows.
//
// User-interface thread only.
#pragma once

#include "mfc/afxwin.h"
#include "remote/rcn_centred_dlg.h"
#include "remote/rcn_find_candidates.h"

class CTlxPcRemoconIf;

class CTlxPcRcnFindRemoteDlg : public RcnCentredDialog {
 public:
  CTlxPcRcnFindRemoteDlg();
  ~CTlxPcRcnFindRemoteDlg() override;

  // The all-index chosen; -1 when the dialog was cancelled or nothing was
  // chosen.
  int nGetResult() const { return m_nResult; }
  const RcnFindCandidates& candidates() const { return m_candidates; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnDestroy() override;
  void OnChoose();
  void OnCancelKey();
  LRESULT OnCapture(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // What the dialog shows: the prompt to press a key, the remotes found,
  // or that none matched.
  enum class View { kWaiting, kCandidates, kNoMatch };
  void vShow(View view);
  // A code captured: the remotes that hold every code so far.
  void vFind(const char* code, int length);
  // Asks for the next code; its failure through the error table.
  void vStartCapture();
  // A failure code or status through the error table.
  void vFailed(int code);

  CTlxPcRemoconIf* m_pRemocon = nullptr;
  int m_nResult = -1;
  RcnFindCandidates m_candidates;
  CListCtrl m_list;
  CStatic m_message;
  CStatic m_count;
};
