// CTlxPcWzdFontCache: the wizard font, one per size, shared by the frame and
// every page. The frame makes the cache (the one instance of the process)
// and deletes it, fonts and all, when the frame goes; the windows that show
// a font go before it.
//
// User-interface thread.
#pragma once

#include <map>
#include <memory>

#include "mfc/afxwin.h"

class CTlxPcWzdFontCache {
 public:
  // Becomes the process's cache.
  CTlxPcWzdFontCache();
  // The process has no cache from then on.
  ~CTlxPcWzdFontCache();
  CTlxPcWzdFontCache(const CTlxPcWzdFontCache&) = delete;
  CTlxPcWzdFontCache& operator=(const CTlxPcWzdFontCache&) = delete;

  // The cache of the running frame; null when there is none.
  static CTlxPcWzdFontCache* pGetInstance();

  // The wizard font of `size` (tenths of a point, as the pages give it): the
  // region's UI face (string 20951) at the size less 4 points, as on the
  // newer systems, else the older face (string 20950) at the size itself.
  // Made once per face and size; null when it cannot be made.
  CFont* pGetFont(int size);

 private:
  std::map<CString, std::unique_ptr<CFont>> m_fonts;  // by face name and size ("%s%d")
};
