// CTlxPcSetUpFirstRegistDlg: the dialog in which the user registers the
// player with a base station by hand, with the base station's address and
// port, its registration password and a name for this PC. The entries are
// checked first; a refusal of the base station keeps the dialog open with
// the entries as typed, and only a registration closes it with IDOK.
//
// User-interface thread only.
#pragma once

#include "common/tlx_pc_cmn_limit_edit.h"
#include "mfc/afxwin.h"

class CTlxPcSetUpFirstRegistDlg : public CDialog {
  DECLARE_DYNAMIC(CTlxPcSetUpFirstRegistDlg)

 public:
  static constexpr UINT kTemplateId = 20847;
  static constexpr int kPcNameId = 21600;
  static constexpr int kAddressId = 21601;
  static constexpr int kPasswordId = 21602;
  static constexpr int kPortId = 21603;
  static constexpr int kAddressLimit = 50;
  static constexpr int kPortLimit = 4;
  static constexpr int kPasswordLimit = 16;
  static constexpr int kPcNameLimit = 20;
  // The characters the password and the PC name take: 32 up to 126.
  static constexpr UINT kAllowedLow = 32;
  static constexpr UINT kAllowedHigh = 127;

  CTlxPcSetUpFirstRegistDlg(const CString& address, const CString& port, CWnd* parent = nullptr);

 protected:
  // Writes the settings to the registry, fills the address and port, empties
  // the password and the PC name, centres the dialog on the main window and
  // puts the focus on the password.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Checks the entries and asks the base station to register the player.
  void OnOK() override;

 private:
  void vEnableCancel(BOOL enable);

  CString m_strAddress;
  CString m_strPort;
  CTlxPcCmnLimitEdit m_password;
  CTlxPcCmnLimitEdit m_pcName;
};

// Runs the dialog modally over the application's main window with the base
// station's address and port; once it has closed after a registration, says
// so (message 20897) over the same window. The dialog's result.
INT_PTR TlxPcSetUpRunFirstRegistDlg(const CString& address, const CString& port);
