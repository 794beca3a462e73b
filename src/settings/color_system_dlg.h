// CTlxPcSetUpColorSystemDlg: the settings window's page of the colour
// system of one input (the TV line, video 1 or video 2), one radio button
// for each colour system the base station offers there. The window asks
// before it saves a change of the input being watched.
#pragma once

#include "settings/setup_child_base_dlg.h"
#include "settings/tlx_pc_setup_params.h"

class CTlxPcSetUpColorSystemDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpColorSystemDlg)

 public:
  static constexpr UINT kTemplateId = 19102;
  static constexpr int kTitleId = 26000;
  // The buttons of colour systems 1 to 7.
  static constexpr int kRadioIds[TLXPC_SETUP_COLORSYSTEM_MAX] = {22104, 22101, 22102, 22103, 19043, 19044, 22164};

  CTlxPcSetUpColorSystemDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

  // The input's colour system among those its configuration supports, under
  // the configuration's label.
  void vShowColorSystem(int* value, const STLXPC_SETUP_COLORSYSTEM_CONFIG* config);

 protected:
  void OnRadio(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  int* m_pValue = nullptr;
};
