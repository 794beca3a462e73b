// CTlxPcSetUpPropertyDlg: the modal dialog that shows one base station of
// the connect dialog's list: the user's nickname for it, its address and
// port, whether it answers on the local network now, a button that opens its
// web settings page and one that forgets it. While it is open its own hidden
// list watches the local network and follows the base station's address.
//
// With Alt held as it opens, address and port can be edited. The caller's
// result int says how it ended: WZD_PROPERTY_OK (OK; the record holds the
// edits), WZD_PROPERTY_FORGET (forget the base station), else the caller
// changes nothing.
//
// User-interface thread.
#pragma once

#include <memory>

#include "mfc/afxwin.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "wizard/base_list_box.h"

class CTlxPcSetUpPropertyDlg : public CDialog {
  DECLARE_DYNAMIC(CTlxPcSetUpPropertyDlg)

 public:
  explicit CTlxPcSetUpPropertyDlg(CWnd* parent);
  ~CTlxPcSetUpPropertyDlg() override;

  // Before DoModal: the record shown and edited in place, and the int the
  // result goes to (WZD_PROPERTY_NONE now). Both outlive the dialog.
  void vSetBaseInfo(BASESETINFO* record, int* result);

  // The hidden list (null before the dialog is up, or without settings).
  CTlxPcWzdBaseListBox* pGetList() { return m_pList.get(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;
  void OnTimer(UINT_PTR idEvent) override;
  void OnWebSettings();
  void OnForget();

  DECLARE_MESSAGE_MAP()

 private:
  // Address and port into both the edits and the texts.
  void vShowPlace(const CString& address, const CString& port);
  void vStopList();

  CEdit m_edNickName;
  CEdit m_edAddress;
  CEdit m_edPort;
  CStatic m_stAddress;
  CStatic m_stPort;
  CStatic m_stStatus;
  BASESETINFO* m_pRecord = nullptr;
  int* m_pResult = nullptr;
  UINT_PTR m_nTimer = 0;
  bool m_bFound = true;
  std::unique_ptr<CTlxPcWzdBaseListBox> m_pList;
};
