// CTlxPcRcnCustomDlg: the window in which the user teaches the player a
// remote. It shows the layout of the remote's kind as the preset remote
// window does (dialog template 20845), but its keys send nothing: releasing
// a key learns the code of its command from the user's own remote through
// the base station's receiver (RcnLearnSequence), keys with a code show a
// border, the name key at the top edits the remote's name, and closing saves
// what changed, after asking, into the remote's learned file
// (RcnLearnList).
//
// The remote-control interface runs it modally with the show record, the
// learned file's name and the position. It opens the interface's capture
// session for its capture message (WM_TLXRCN_CAPTURE) as it starts and
// closes it as it ends. Its close (the close key, the floating windows'
// keys, SC_CLOSE) ends it with OK, and cancelling ends it with Cancel,
// without saving, together with the dialog it runs.
//
// User-interface thread only.
#pragma once

#include "remote/rcn_custom_dialogs.h"
#include "remote/rcn_learn_list.h"
#include "remote/rcn_learn_sequence.h"
#include "remote/rcn_remote_dlg.h"
#include "remote/tlx_pc_remocon_if.h"

class CTlxPcRcnCustomDlg : public RcnRemoteDialog, private RcnLearnDialogs, private RcnLearnCapture {
 public:
  CTlxPcRcnCustomDlg();
  ~CTlxPcRcnCustomDlg() override;

  // Before the dialog runs: the show record (the entry of its input and
  // kind is the remote edited) and the learned file's name.
  void vSetShowInfo(const RcnShowInfo& info);
  void vSetFileName(const CString& name) { m_fileName = name.GetString(); }

  const RcnLearnList& learnList() const { return m_list; }
  const RcnLearnSequence& sequence() const { return m_sequence; }

  // The close: asks whether to save what changed and saves it; the window
  // stays open when saving fails and the user gives up.
  void vClose() override;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSendCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnCapture(WPARAM wParam, LPARAM lParam);

  void vDescribe(RcnDlgState& state) const override;
  // A table key shows its learn entry's caption.
  CString strCaption(const RcnControlPlace& place) const override;
  // A send key whose command is learned shows its border.
  bool bBordered(const RcnControlPlace& place) const override;
  void vLaidOut() override;

  DECLARE_MESSAGE_MAP()

 private:
  // RcnLearnDialogs
  int nRunNameDialog(std::u16string& text, int mode) override;
  int nRunLearnPrompt() override;
  void vEndLearnPrompt() override;
  int nRunSaveQuestion() override;
  int nAskRetrySave() override;
  void vShowMessage(UINT id) override;
  void vCancelWindow() override;
  // RcnLearnCapture
  bool bStart(int* error) override;
  bool bCancel(int* error) override;

  // The command a send key's release learns and the caption mode of its
  // name dialog; an empty command for none.
  std::u16string strCommandOf(int identifier, int* mode) const;
  // The learn entry of a key's command; null when none.
  const RcnLearnEntry* pEntryOf(const RcnControlPlace& place) const;

  CTlxPcRemoconIf* m_pRemocon = nullptr;
  RcnShowInfo m_showInfo;
  std::u16string m_fileName;
  int m_nRemote = -1;
  RcnLearnList m_list;
  RcnLearnSequence m_sequence;
  // The dialogs while they run.
  CTlxPcRcnCustomLearnDlg* m_pLearnDlg = nullptr;
  CTlxPcRcnCustomNameDlg* m_pNameDlg = nullptr;
  CTlxPcRcnCustomFileConfDlg* m_pFileConfDlg = nullptr;
};
