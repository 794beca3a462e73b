/*
 * Keeps one font object for each face and size pair, made on first request and returned for every
 * later request with the same key. The face string is chosen by the system version on every call,
 * and the size is reduced on the newer systems before the font is made. A single instance
 * registers itself in g_cache from its constructor until its destructor, and pGetInstance hands
 * that instance to any caller.
 */
#include "wizard/wizard_font_cache.h"

#include <algorithm>

#include "common/tlx_pc_cmn_system.h"

namespace {

constexpr UINT kFaceId = 20950;
constexpr UINT kNewerFaceId = 20951;
// The newer systems draw the same size larger: the face string of theirs
// goes with a size 4 points smaller.
constexpr int kNewerSizeReduction = 40;
// A proportional face without serifs (FF_SWISS).
constexpr BYTE kSwissFamily = 0x20;

CTlxPcWzdFontCache* g_cache = nullptr;

}  // namespace

CTlxPcWzdFontCache::CTlxPcWzdFontCache() { g_cache = this; }

CTlxPcWzdFontCache::~CTlxPcWzdFontCache() {
  // A later instance may have replaced this one; only the registered one clears the pointer.
  if (g_cache == this) g_cache = nullptr;
}

CTlxPcWzdFontCache* CTlxPcWzdFontCache::pGetInstance() { return g_cache; }

CFont* CTlxPcWzdFontCache::pGetFont(int size) {
  const bool newer = TlxPcCmnIsWindowsVistaOrNewer() != FALSE;
  CString face;
  face.LoadString(newer ? kNewerFaceId : kFaceId);
  CString key;
  // The key joins face and requested size, e.g. face "F" and size 90 give "F90", so the reduced
  // height is never part of the key.
  key.Format(u"%s%d", face.GetString(), size);
  if (const auto found = m_fonts.find(key); found != m_fonts.end()) return found->second.get();

  LOGFONT lf{};
  // On the newer systems a request for 90 tenths of a point makes a font of 50, which is 5 points.
  lf.lfHeight = newer ? size - kNewerSizeReduction : size;
  lf.lfWeight = 0;
  lf.lfCharSet = 0;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lf.lfPitchAndFamily = kSwissFamily;
  // The face name is cut to LF_FACESIZE - 1 characters; the zero-filled LOGFONT supplies the
  // terminator.
  std::copy_n(face.GetString(), std::min(face.GetLength(), LF_FACESIZE - 1), lf.lfFaceName);
  auto font = std::make_unique<CFont>();
  // A failed font is not stored, so the next call with the same size tries again.
  if (!font->CreatePointFontIndirect(&lf)) return nullptr;
  return m_fonts.emplace(key, std::move(font)).first->second.get();
}
