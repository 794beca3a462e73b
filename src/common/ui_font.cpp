/*
 * Builds a font from the stock GUI font's LOGFONT, giving it the face name from a string resource
 * chosen by a Windows version check.
 */
#include "common/ui_font.h"

#include <algorithm>

#include "common/tlx_pc_cmn_system.h"

namespace tlx::common {

namespace {

// String resources holding the face names; the second one is used on Vista and newer.
constexpr UINT kFaceId = 20950;
constexpr UINT kVistaFaceId = 20951;

}  // namespace

void MakeUiFont(CFont& font, int pointSize, LONG weight) {
  LOGFONT lf{};
  static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT))->GetLogFont(&lf);
  CString face;
  face.LoadString(TlxPcCmnIsWindowsVistaOrNewer() ? kVistaFaceId : kFaceId);
  // The face buffer is zeroed and the copy is capped at LF_FACESIZE − 1, so the name stays
  // terminated.
  std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
  std::copy_n(face.GetString(), std::min(face.GetLength(), LF_FACESIZE - 1), lf.lfFaceName);
  // CreatePointFontIndirect reads lfHeight in tenths of a point.
  lf.lfHeight = static_cast<LONG>(pointSize * 10);
  lf.lfWeight = weight;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // Deleting first lets the same CFont be rebuilt.
  font.DeleteObject();
  font.CreatePointFontIndirect(&lf);
}

}  // namespace tlx::common
