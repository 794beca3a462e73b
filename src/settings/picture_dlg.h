// CTlxPcSetUpPictureDlg: the settings window's page of the five picture
// values (brightness, contrast, saturation, hue, sharpness), each on a
// slider with step buttons, and Default. While the player is connected every
// change is previewed on the base station at once.
#pragma once

#include "settings/picture_edit.h"
#include "settings/setup_child_base_dlg.h"

class CTlxPcSetUpPictureDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpPictureDlg)

 public:
  static constexpr UINT kTemplateId = 19112;
  static constexpr int kDefaultId = 19076;
  // The slider and step buttons of each value, brightness to sharpness.
  struct ValueControls {
    int slider;
    int down;
    int up;
  };
  static constexpr ValueControls kValueControls[tlx::settings::kPictureValueCount] = {
      {19078, 19085, 19084}, {19077, 19083, 19082}, {19079, 19087, 19086}, {19080, 19089, 19088},
      {19081, 19091, 19090}};

  CTlxPcSetUpPictureDlg();

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

  // Shows the five values on their sliders and enables what the player may
  // set now.
  void vShowPicture(int* values, const STLXPC_SETUP_PICTURE_CONFIG* config);

 protected:
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnStep(UINT id);
  void OnDefault();

  DECLARE_MESSAGE_MAP()

 private:
  CSliderCtrl* pSlider(int index) const;
  // Each slider's range and position from its value.
  void vShowValues();
  void vEnable();

  tlx::settings::PictureEdit m_edit;
  const STLXPC_SETUP_PICTURE_CONFIG* m_pConfig = nullptr;
};
