// CTlxPcWzdPageCmnDlg: what every wizard page shares. A page is an 800 x 506
// area under the frame's title band, white with black side edges; it shows
// strings and images in named layout slots (wizard_layout.h), a header band
// with its title and step, and may show the base station's live picture in
// its preview rectangle, with a red frame around it while a video input is
// selected and the base station reports no video there. It answers the
// frame by the wizard's map (page_graph.h), asks before the wizard is
// cancelled, sets the frame's buttons when it is shown, and keeps Enter,
// Space, Escape and Alt+F4 from the controls.
//
// User-interface thread.
#pragma once

#include <map>
#include <memory>

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "common/tlx_pc_cmn_transparent_static.h"
#include "mfc/afxwin.h"
#include "wizard/page_graph.h"
#include "wizard/wizard_page.h"

class CTlxPcWzdPageCmnDlg : public CTlxPcWzdAbsPageDlg {
  DECLARE_DYNAMIC(CTlxPcWzdPageCmnDlg)

 public:
  // The page starts with the targets of its row of the map.
  explicit CTlxPcWzdPageCmnDlg(const SWzdPageRow& row);
  ~CTlxPcWzdPageCmnDlg() override;

  // The player connected, or the connection ended without the user asking.
  // Nothing here.
  virtual void vNotifyConnected();
  virtual void vNotifyAutoDisconnected();
  // Shows the base station's picture in the preview rectangle (the main
  // window's movie window moves into the page), selecting video input
  // `input` first when `select` is TRUE, and starts watching that input; or
  // hides the picture.
  virtual void vShowMovie(BOOL show, BOOL select, int input);

  // The focus to the page, the frame's title image on and its status text
  // off; Back, Next (blinking on the first visit), Cancel and Help shown and
  // enabled, the second choice hidden.
  void vSetActive() override;
  // The page's answer by the map, once it is on screen; the cancel
  // question asked when the answer is to ask it.
  int nGetNextPage(UINT buttonId) override;
  // Stops watching the video input. TRUE.
  BOOL bKillActive() override;

  // Shows string `stringId` (empty when there is none) in text slot `slot`
  // with the window `style` (WS_VISIBLE to be seen), the `colour` and the
  // wizard font of `size` (0: the slot's colour and the wizard font's size).
  void vSetText(UINT slot, UINT stringId, DWORD style, COLORREF colour, int size);
  // Shows image `bitmapId` in image slot `slot`; an image that does not
  // load leaves the slot empty.
  void vSetImage(UINT slot, UINT bitmapId);
  // The same for a control of the page's own id and place.
  void vSetImageAt(UINT controlId, const RECT& rect, UINT bitmapId);
  // The header band with the title `titleId` and the image of `step`.
  void vSetHeader(UINT titleId, int step);
  // The label over the preview for channel index `channelIndex` (-1: none).
  void vSetChannelLabel(int channelIndex);
  // The warning that the selected video input has no picture: a text and a
  // red frame around the preview.
  void vShowInputWarning(BOOL show);
  // A message box of the resource library; the frame's Help button is set
  // blinking first when it is enabled.
  int nMessageBox(UINT stringId, UINT type, HWND parent);

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  // Loads image `bitmapId`; null when it does not load.
  virtual std::unique_ptr<CImgBitmap> pLoadBitmap(UINT bitmapId);
  // The control of `id`, made on first use at `rect` with `style`; null
  // when it cannot be made.
  CTlxPcCmnTransparentStatic* pSlotControl(UINT id, const RECT& rect, DWORD style, const CString& text);

  // The controls of the slots and of the controls placed by id.
  std::map<UINT, std::unique_ptr<CTlxPcCmnTransparentStatic>> m_slots;
  // The images the image slots show.
  std::map<UINT, std::unique_ptr<CImgBitmap>> m_slotImages;
  UINT m_nHelpId;
  BOOL m_bMovieShown = FALSE;
  UINT_PTR m_nTimerId = 0;
  // Set by a page at the end of its vSetActive: Next blinks on the first
  // visit only.
  BOOL m_bVisited = FALSE;
  // What the page's rule of the map reads.
  SWzdPageInput m_input;

  DECLARE_MESSAGE_MAP()
};
