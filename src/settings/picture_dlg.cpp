/*
 * Ties five sliders and their step buttons to a PictureEdit, whose construction callback hands
 * each changed picture to the data manager. vShowPicture must run first, giving the edit its
 * values and the page its configuration; scrolls, steps and Default then all go through the edit.
 */
#include "settings/picture_dlg.h"

#include "settings/tlx_pc_setup_data_manager.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpPictureDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpPictureDlg, CTlxPcSetUpChildBaseDlg)
  ON_WM_HSCROLL()
  // The step buttons, 19082 to 19091.
  ON_COMMAND_RANGE(19082, 19091, OnStep)
  ON_COMMAND(CTlxPcSetUpPictureDlg::kDefaultId, OnDefault)
END_MESSAGE_MAP()

CTlxPcSetUpPictureDlg::CTlxPcSetUpPictureDlg()
    : CTlxPcSetUpChildBaseDlg(kTemplateId), m_edit([this](const STLXPC_SETUP_PICTURE& picture) {
        // While no data manager is attached, changes are not previewed.
        if (m_pDataMng != nullptr) m_pDataMng->vChangePicture(&picture);
      }) {}

void CTlxPcSetUpPictureDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  // Contrast first, then brightness, saturation, hue and sharpness.
  for (int index : {1, 0, 2, 3, 4}) {
    const ValueControls& c = kValueControls[index];
    // Each value adds its down button, slider and up button in that order; Default comes last.
    for (int id : {c.down, c.slider, c.up}) list.vAddControl(this, id);
  }
  list.vAddControl(this, kDefaultId);
}

CSliderCtrl* CTlxPcSetUpPictureDlg::pSlider(int index) const {
  return dynamic_cast<CSliderCtrl*>(GetDlgItem(kValueControls[index].slider));
}

void CTlxPcSetUpPictureDlg::vShowPicture(int* values, const STLXPC_SETUP_PICTURE_CONFIG* config) {
  m_edit.vSetValues(values);
  m_pConfig = config;
  // The configuration is stored before vEnable, which reads it.
  vEnable();
  vShowValues();
}

void CTlxPcSetUpPictureDlg::vShowValues() {
  const int* values = m_edit.pGetValues();
  // Without values from vShowPicture the sliders are left as they are.
  if (values == nullptr) return;
  for (int index = 0; index < kPictureValueCount; ++index) {
    CSliderCtrl* slider = pSlider(index);
    if (slider == nullptr) continue;
    int minimum = 0;
    int maximum = 0;
    PictureEdit::vGetRange(index, minimum, maximum);
    // The range is set before the position, so SetPos is not clamped to an earlier range.
    slider->SetRange(minimum, maximum, TRUE);
    slider->SetPos(values[index]);
  }
}

void CTlxPcSetUpPictureDlg::vEnable() {
  // Only ravix status 0 counts as connected; a missing data manager counts as not connected.
  const bool connected = m_pDataMng != nullptr && m_pDataMng->nGetRavixStatus() == 0;
  const PictureEnables enables = PictureControlEnables(connected, m_pConfig);
  for (int index = 0; index < kPictureValueCount; ++index) {
    const ValueControls& c = kValueControls[index];
    for (int id : {c.slider, c.down, c.up}) {
      if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enables.value[index] ? TRUE : FALSE);
    }
  }
  if (CWnd* defaults = GetDlgItem(kDefaultId)) defaults->EnableWindow(enables.defaults ? TRUE : FALSE);
}

void CTlxPcSetUpPictureDlg::OnHScroll(UINT code, UINT, CScrollBar* bar) {
  // The message's bar is taken as the slider that sent it and matched by its control ID.
  const CWnd* control = reinterpret_cast<const CWnd*>(bar);
  for (int index = 0; index < kPictureValueCount && control != nullptr; ++index) {
    if (kValueControls[index].slider != control->GetDlgCtrlID()) continue;
    // The edit gets the scroll code and the slider's own position, not the message's pos argument.
    if (CSliderCtrl* slider = pSlider(index)) m_edit.bScroll(index, code, slider->GetPos());
    return;
  }
}

void CTlxPcSetUpPictureDlg::OnStep(UINT id) {
  for (int index = 0; index < kPictureValueCount; ++index) {
    const ValueControls& c = kValueControls[index];
    if (static_cast<int>(id) != c.down && static_cast<int>(id) != c.up) continue;
    CSliderCtrl* slider = pSlider(index);
    if (slider == nullptr) return;
    // The up button steps +1 and the down button -1 from the slider's current position; the edit's
    // answer becomes the new position.
    slider->SetPos(m_edit.nStep(index, slider->GetPos(), static_cast<int>(id) == c.up ? 1 : -1));
    return;
  }
}

void CTlxPcSetUpPictureDlg::OnDefault() {
  m_edit.vDefault();
  // After Default resets the edit's values, the sliders are shown again.
  vShowValues();
}
