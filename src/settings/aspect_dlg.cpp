/*
 * The page keeps pointers to the two inputs' aspect values. vShowAspect stores them and checks the
 * matching radios. Each radio click writes its aspect into the pointed value, and then both pairs
 * are checked again from the values.
 */
#include "settings/aspect_dlg.h"

#include "settings/page_radios.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpAspectDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpAspectDlg, CTlxPcSetUpChildBaseDlg)
  // The radio buttons, 19020 to 19024.
  ON_COMMAND_RANGE(19020, 19024, OnRadio)
END_MESSAGE_MAP()

void CTlxPcSetUpAspectDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  for (const auto& pair : kPairs) {
    for (int id : pair) list.vAddControl(this, id);
  }
}

void CTlxPcSetUpAspectDlg::vShowAspect(int* video1, int* video2) {
  m_pAspects[0] = video1;
  m_pAspects[1] = video2;
  vCheckPairs();
}

void CTlxPcSetUpAspectDlg::OnRadio(UINT id) {
  for (int input = 0; input < 2; ++input) {
    for (int aspect = 0; aspect < 2; ++aspect) {
      // Example: id 19023 is kPairs[1][0], so it writes aspect 0 into video 2's value.
      if (kPairs[input][aspect] == static_cast<int>(id) && m_pAspects[input] != nullptr) *m_pAspects[input] = aspect;
    }
  }
  vCheckPairs();
}

void CTlxPcSetUpAspectDlg::vCheckPairs() {
  for (int input = 0; input < 2; ++input) {
    if (m_pAspects[input] == nullptr) continue;
    const int radio = AspectRadio(*m_pAspects[input]);
    // A negative radio from AspectRadio leaves that pair's buttons as they are.
    if (radio < 0) continue;
    for (int aspect = 0; aspect < 2; ++aspect) CheckDlgButton(kPairs[input][aspect], aspect == radio ? 1 : 0);
  }
}
