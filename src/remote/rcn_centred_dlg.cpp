/*
 * Centres the dialog on its owner, then moves its top-left corner so the dialog stays within the
 * screen's width and height.
 */
#include "remote/rcn_centred_dlg.h"

#include <algorithm>

BOOL RcnCentredDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow(m_pParentWnd != nullptr ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd());
  RECT place;
  GetWindowRect(&place);
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  // The upper bound never drops below 0, so a dialog wider than the screen gets x 0.
  const int x = std::clamp<int>(place.left, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  const int y = std::clamp<int>(place.top, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}
