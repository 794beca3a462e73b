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

#include <vector>

#include "remote/rcn_button_dispatcher.h"
#include "remote/rcn_remote_dlg.h"
#include "remote/tlx_pc_remocon_if.h"

class CTlxPcRcnReadData;

class CTlxPcRcnDlg : public RcnRemoteDialog {
 public:
  CTlxPcRcnDlg();
  ~CTlxPcRcnDlg() override;

  // The selection to show, before the window is created: the input's
  // preset remote, else its custom one.
  void vSetShowInfo(const RcnShowInfo& info);

  // What it shows: the remote and its title.
  int nGetCurrentIndex() const { return m_nCurrent; }
  const CString& strGetTitle() const { return m_strTitle; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSendCommand(WPARAM wParam, LPARAM lParam);
  void vBeforeClose() override;

  void vDescribe(RcnDlgState& state) const override;
  // A preset's captions are its rows'; a taught remote's keys carry the
  // labels the user gave them.
  CString strCaption(const RcnControlPlace& place) const override;
  void vLaidOut() override;
  void vPaintTitle(CDC& dc) override;

  DECLARE_MESSAGE_MAP()

 private:
  // Reads the current remote: its kinds, code list, title, tabs and page.
  void vLoad();
  void vSwap();
  void vSwitchKind();
  // The remote's kinds, rows and layout again, and the face repainted.
  void vRefresh();

  CTlxPcRcnReadData* m_pReadData = nullptr;
  int m_nPreset = -1;
  int m_nCustom = -1;
  int m_nCurrent = -1;
  int m_nOneKind = 1;
  int m_nKindA = -1;
  int m_nKindB = -1;
  CString m_strNameA;
  CString m_strNameB;
  CString m_strTitle;
  // Whether the remote is one the user taught (from a remote-code file).
  bool m_bCustom = false;
  RcnButtonDispatcher m_dispatcher;
};
