// CTlxPcSetUpLearningGuideDlg: the settings window's page shown while the
// custom-remote window learns a remote, a picture of how to point the
// remote at the base station; and CTlxPcSetUpPictureCtrl, the static that
// draws it.
#pragma once

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "settings/setup_child_base_dlg.h"

// A static that owns an image and paints it at its top-left corner, at the
// image's own size.
class CTlxPcSetUpPictureCtrl : public CStatic {
  DECLARE_DYNAMIC(CTlxPcSetUpPictureCtrl)

 public:
  CImgBitmap& GetImage() { return m_image; }

 protected:
  void OnPaint() override;

  DECLARE_MESSAGE_MAP()

 private:
  CImgBitmap m_image;
};

class CTlxPcSetUpLearningGuideDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpLearningGuideDlg)

 public:
  static constexpr UINT kTemplateId = 19114;
  static constexpr int kPictureId = 26019;
  static constexpr UINT kPictureImageId = 19118;

  CTlxPcSetUpLearningGuideDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  CTlxPcSetUpPictureCtrl& GetPicture() { return m_picture; }

 protected:
  // Loads the picture and puts its control under the page's other
  // controls, where it stands.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CTlxPcSetUpPictureCtrl m_picture;
};
