// CTlxPcCmnImgTxtBtn: an owner-drawn button of a base image per state, up to
// three smaller inside images laid over it (each with its own state images
// and place), a caption of one or two lines word-wrapped into the button,
// and an optional rounded border.
//
// Where the base image has the colour RGB(255, 0, 255) nothing is drawn, so
// the parent's face shows through: round and shaped keys need no background
// of their own. Every setter and the drawing hold the button's own lock, so
// another thread may change images, captions, colours or the font while the
// button paints. A dialog template declares a button; DDX_Control binds the
// class to it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "common/tlx_pc_cmn_draw_text.h"
#include "common/tlx_pc_cmn_img_bitmap.h"
#include "common/tlx_pc_cmn_tool_tip_btn.h"

// The button's states, the order of its images.
enum ECmnBtnState {
  BTNSTATE_NORMAL = 0,
  BTNSTATE_PRESSED = 1,
  BTNSTATE_FOCUS = 2,
  BTNSTATE_DISABLED = 3,
  BTNSTATE_HOVER = 4,
  BTNSTATE_COUNT = 5
};

class CTlxPcCmnImgTxtBtn : public CTlxPcCmnToolTipBtn {
 public:
  CTlxPcCmnImgTxtBtn();
  ~CTlxPcCmnImgTxtBtn() override;

  // The button's own lock (recursive).
  void Lock();
  void Unlock();

  // The base images by id, 0 for any but the normal one standing for the
  // normal id. The window takes the normal image's size. FALSE, with no base
  // image left, when one does not load; FALSE and no change for a normal id
  // of 0.
  BOOL bSetButtonBaseImg(UINT normal, UINT pressed, UINT focus, UINT disabled, UINT hover);
  // The images of inside set 0 to 2 (0 for any but the normal one: the
  // set's normal id). Set 0 first drops every inside set; load the sets in
  // order, as the n-th set loaded is drawn at the place of set n. A normal
  // id of 0 loads nothing. FALSE for another set or when an image does not
  // load (that set's images are dropped).
  BOOL bSetButtonInsideImg(int set, UINT normal, UINT pressed, UINT focus, UINT disabled, UINT hover);
  // Where inside set 0 to 2 goes: by alignment bits (CMNPOS_*) against the
  // base image, or at an explicit x and y (both -1: by the bits). FALSE for
  // another set.
  BOOL bSetInsideBtmPosition(int set, UINT align);
  BOOL bSetInsideBtmPosition(int set, int x, int y);
  // Caption line 0 or 1; line 0 clears both first, so it comes before line 1.
  // The lines are drawn joined, word-wrapped. FALSE for another line.
  BOOL bSetButtonText(int line, const CString& text);
  // The caption's place, alignment bits and start point; only line 0's are
  // used. FALSE for another line.
  BOOL bSetTextPosition(int line, UINT align);
  BOOL bSetTextPosition(int line, int x, int y);
  BOOL bSetTextPosition(int line, UINT align, int x, int y);
  // The caption font: the region's UI face (the face given is not used),
  // `pointSize` points, bold or normal.
  CTlxPcCmnImgTxtBtn& SetTextFont(CString face, int pointSize, BOOL bold);
  // The caption colours, normal, pressed, focus, disabled and hover, each
  // for line 0 then line 1. A 0 for a state colour stands for the line's
  // normal colour.
  CTlxPcCmnImgTxtBtn& SetTextColor(const COLORREF& normal0, const COLORREF& normal1, const COLORREF& pressed0,
                                   const COLORREF& pressed1, const COLORREF& focus0, const COLORREF& focus1,
                                   const COLORREF& disabled0, const COLORREF& disabled1, const COLORREF& hover0,
                                   const COLORREF& hover1);
  // (0, 0, width, height) of the normal base image; empty before one is
  // loaded.
  CRect* pGetBtnRect();
  // The rounded border: its colour and width, and whether it shows.
  void vSetBorderData(COLORREF colour, int width);
  void vSetBorderVisible(BOOL visible);
  BOOL bGetBorderVisible();

  void OnMouseOver(BOOL over) override;

 protected:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  // Nothing is erased: the button paints only its images and caption.
  BOOL OnEraseBkgnd(CDC* dc) override;

  // Where an inside set or a caption line goes.
  struct Placement {
    UINT align = CMNPOS_HCENTER | CMNPOS_VCENTER;
    int x = -1;
    int y = -1;
  };

  std::recursive_mutex m_lock;
  std::vector<std::unique_ptr<CImgBitmap>> m_baseImg;    // by ECmnBtnState
  std::vector<std::unique_ptr<CImgBitmap>> m_insideImg;  // BTNSTATE_COUNT per set, sets in loading order
  Placement m_inside[3];
  CStringArray m_astrText;
  Placement m_text[2];
  CFont m_font;
  // Line 0 normal, line 1 normal, then pressed, focus, disabled and hover,
  // each for line 0 and line 1.
  COLORREF m_crText[10];
  BITMAP m_bmNormal{};
  CRect m_rcBtn;
  COLORREF m_crBorder = RGB(255, 0, 0);
  int m_nBorderWidth = 3;
  BOOL m_bBorderVisible = FALSE;

  DECLARE_MESSAGE_MAP()

 private:
  // Loads the five images of a set into `images`, an id of 0 taking the
  // normal id; false when one does not load (what loaded stays in `images`).
  // Sets the alignment bits and or the place of slot `index` of `count`;
  // FALSE for another index.
  BOOL Place(Placement* places, int count, int index, const UINT* align, const POINT* at);
  static bool LoadStates(std::vector<std::unique_ptr<CImgBitmap>>& images, const UINT (&ids)[BTNSTATE_COUNT]);
  void DrawInside(CDC* dc, int state);
  void DrawCaption(CDC* dc, int state);
  void DrawBorder(CDC* dc);
};
