/*
 * Paints a loaded bitmap in a static and sets up the learning-guide page that holds it.
 */
#include "settings/learning_guide_dlg.h"

IMPLEMENT_DYNAMIC(CTlxPcSetUpPictureCtrl, CStatic)

BEGIN_MESSAGE_MAP(CTlxPcSetUpPictureCtrl, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CTlxPcSetUpPictureCtrl::OnPaint() {
  CPaintDC dc(this);
  // The image is drawn only between CImgBitmap's Lock and Unlock; nothing is drawn while it holds
  // no image.
  CImgBitmap::Lock();
  if (CImage* image = m_image.GetImage()) image->BitBlt(dc.GetSafeHdc(), 0, 0, SRCCOPY);
  CImgBitmap::Unlock();
}

IMPLEMENT_DYNAMIC(CTlxPcSetUpLearningGuideDlg, CTlxPcSetUpChildBaseDlg)

void CTlxPcSetUpLearningGuideDlg::DoDataExchange(CDataExchange* dx) {
  CTlxPcSetUpChildBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, kPictureId, m_picture);
}

BOOL CTlxPcSetUpLearningGuideDlg::OnInitDialog() {
  const BOOL result = CTlxPcSetUpChildBaseDlg::OnInitDialog();
  m_picture.GetImage().LoadBitmapW(kPictureImageId);
  // The bottom of the z-order lets the page's other controls draw over the picture; position and
  // size stay.
  m_picture.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return result;
}
