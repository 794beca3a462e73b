// CTlxPcSetUpAspectDlg: the settings window's page of the aspect ratio of
// each video input, 4:3 or 16:9, as a pair of radio buttons per input.
#pragma once

#include "settings/setup_child_base_dlg.h"

class CTlxPcSetUpAspectDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpAspectDlg)

 public:
  static constexpr UINT kTemplateId = 21383;
  // The pairs of video 1 and video 2: aspect 0, aspect 1.
  static constexpr int kPairs[2][2] = {{19020, 19022}, {19023, 19024}};

  CTlxPcSetUpAspectDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

  // The aspects of video 1 and video 2 (0 or 1 each; another value leaves
  // its pair as it is).
  void vShowAspect(int* video1, int* video2);

 protected:
  void OnRadio(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  void vCheckPairs();

  int* m_pAspects[2] = {};
};
