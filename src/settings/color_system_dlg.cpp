/*
 * Shows one input's colour-system choice as radio buttons and writes the user's pick back through
 * the pointer kept from vShowColorSystem, as the button's position in kRadioIds plus one.
 */
#include "settings/color_system_dlg.h"

#include "settings/page_radios.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpColorSystemDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpColorSystemDlg, CTlxPcSetUpChildBaseDlg)
  // The radio buttons lie in 19043 to 19044 and 22101 to 22164.
  ON_COMMAND_RANGE(19043, 19044, OnRadio)
  ON_COMMAND_RANGE(22101, 22164, OnRadio)
END_MESSAGE_MAP()

void CTlxPcSetUpColorSystemDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  for (int id : kRadioIds) list.vAddControl(this, id);
}

void CTlxPcSetUpColorSystemDlg::vShowColorSystem(int* value, const STLXPC_SETUP_COLORSYSTEM_CONFIG* config) {
  m_pValue = value;
  if (config == nullptr) return;
  SetDlgItemText(kTitleId, config->strLabel);
  // A null value pointer counts as system 0, both for which buttons show and for which one is
  // checked.
  const int current = value != nullptr ? *value : 0;
  for (int system = 1; system <= TLXPC_SETUP_COLORSYSTEM_MAX; ++system) {
    if (CWnd* radio = GetDlgItem(kRadioIds[system - 1])) {
      radio->ShowWindow(ColorSystemShown(*config, system, current) ? SW_SHOW : SW_HIDE);
    }
  }
  const int checked = ColorSystemRadio(current);
  // When ColorSystemRadio gives a negative index, every button keeps its current check.
  if (checked < 0) return;
  for (int i = 0; i < TLXPC_SETUP_COLORSYSTEM_MAX; ++i) CheckDlgButton(kRadioIds[i], i == checked ? 1 : 0);
}

void CTlxPcSetUpColorSystemDlg::OnRadio(UINT id) {
  for (int i = 0; i < TLXPC_SETUP_COLORSYSTEM_MAX; ++i) {
    // Example: button 22101 is second in kRadioIds, so a click writes 2; with no value pointer the
    // click changes nothing.
    if (kRadioIds[i] == static_cast<int>(id) && m_pValue != nullptr) *m_pValue = i + 1;
  }
}
