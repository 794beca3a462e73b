/*
 * Two radio buttons mirror an int flag held by pointer. vShowAutoConnect checks one of them from
 * the flag through AutoConnectRadio without changing the flag. Each button writes 1 or 0 into the
 * flag and checks the pair again.
 */
#include "settings/auto_connect_dlg.h"

#include "settings/page_radios.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpAutoConnectDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpAutoConnectDlg, CTlxPcSetUpChildBaseDlg)
  ON_COMMAND(CTlxPcSetUpAutoConnectDlg::kOnId, OnOn)
  ON_COMMAND(CTlxPcSetUpAutoConnectDlg::kOffId, OnOff)
END_MESSAGE_MAP()

void CTlxPcSetUpAutoConnectDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  list.vAddControl(this, kOnId);
  list.vAddControl(this, kOffId);
}

void CTlxPcSetUpAutoConnectDlg::vShowAutoConnect(int* flag) {
  m_pFlag = flag;
  if (flag == nullptr) return;
  // Only radio index 0 from AutoConnectRadio checks "On".
  CheckRadioButton(kOnId, kOffId, AutoConnectRadio(*flag) == 0 ? kOnId : kOffId);
}

void CTlxPcSetUpAutoConnectDlg::OnOn() { vSet(1); }

void CTlxPcSetUpAutoConnectDlg::OnOff() { vSet(0); }

void CTlxPcSetUpAutoConnectDlg::vSet(int flag) {
  if (m_pFlag != nullptr) *m_pFlag = flag;
  // The buttons are checked even when no flag is held.
  CheckRadioButton(kOnId, kOffId, flag != 0 ? kOnId : kOffId);
}
