// Where the wizard puts things: the frame's bands and buttons, the page's
// text and image slots with their colours, the preview and the warning
// frame around it, the header's step image, and what the channel label
// shows. Rectangles are left, top, right, bottom in the frame's or the
// page's client coordinates.
#pragma once

#include <optional>
#include <span>

#include "mfc/afxwin.h"

// --- The frame ---

inline constexpr int WZD_FRAME_WIDTH = 800;
inline constexpr int WZD_FRAME_HEIGHT = 600;
// The white bands above and below the page.
inline constexpr RECT WZD_TOP_BAND = {0, 0, 800, 39};
inline constexpr RECT WZD_BOTTOM_BAND = {0, 545, 800, 600};
inline constexpr POINT WZD_TITLE_AT = {2, 2};
inline constexpr SIZE WZD_TITLE_SIZE = {236, 35};
// The rule is drawn twice, under the title and over the buttons.
inline constexpr POINT WZD_RULE_AT[2] = {{2, 37}, {2, 545}};
inline constexpr SIZE WZD_RULE_SIZE = {796, 2};
inline constexpr RECT WZD_STATUS_TEXT = {56, 546, 500, 599};
inline constexpr COLORREF WZD_STATUS_COLOUR = 0x666666;

// One of the frame's six buttons: its place, its images (0: none) and its
// tool tip and text strings (0: none).
struct SWzdFrameButton {
  UINT nId;
  POINT at;
  UINT nNormal;
  UINT nPressed;
  UINT nDisabled;
  UINT nHover;
  UINT nBlink;
  UINT nToolTip;
  UINT nText;
};
// In the order the frame holds them: close, help, back, next, second
// choice, cancel.
std::span<const SWzdFrameButton> TlxPcWzdFrameButtons();

// The text colours of the buttons with text: normal, pressed, focused,
// disabled, hover; and the gap between image and text.
inline constexpr COLORREF WZD_BUTTON_TEXT_COLOURS[5] = {0xB09700, 0xFFE800, 0xB09700, 0xD4D4D4, 0xB09700};
inline constexpr int WZD_BUTTON_TEXT_GAP = 4;

// --- The page ---

// The page lies under the frame's top band.
inline constexpr POINT WZD_PAGE_AT = {0, 39};
inline constexpr SIZE WZD_PAGE_SIZE = {800, 506};

// How vSetText shows a string in a slot: where, in which colour and size,
// with which style.
struct SWzdTextLook {
  RECT rect;
  COLORREF colour;
  int nSize;
  DWORD dwStyle;
};
// The look of `slot` for the values a page gives: colour 0 takes the slot's
// own and size 0 the wizard font's, except in the header title's slot,
// which takes both as given; the input warning's slot is always
// right-aligned. Nothing for a slot that is not a text slot.
std::optional<SWzdTextLook> TlxPcWzdTextLook(UINT slot, DWORD style, COLORREF colour, int size);

// The rectangle of an image slot; nothing for another id.
std::optional<RECT> TlxPcWzdImageSlot(UINT slot);

// The header: the band image in its slot, the title over it in white, and
// the step image at the band's right end.
inline constexpr UINT WZD_HEADER_BAND_IMAGE = 31068;
inline constexpr COLORREF WZD_HEADER_TITLE_COLOUR = 0xFFFFFF;
inline constexpr RECT WZD_STEP_IMAGE = {727, 26, 753, 41};
// The step image of `step`: one image for steps 0 and 1, one for each of 2
// to 16; 0 (none) for any other step.
UINT TlxPcWzdStepImage(int step);

// The string slot 35047 shows for a channel index: the video inputs' own
// (12 and 13), nothing for -1 (0), the TV channel's for any other.
UINT TlxPcWzdChannelLabel(int channelIndex);

// The preview of the base station's picture, and the four strips that frame
// it while the input warning shows: their control ids, places and images.
inline constexpr RECT WZD_PREVIEW = {451, 182, 747, 404};
struct SWzdWarningStrip {
  UINT nControl;
  RECT rect;
  UINT nImage;
};
inline constexpr SWzdWarningStrip WZD_WARNING_STRIPS[4] = {
    {1, {446, 147, 752, 152}, 31096},
    {2, {446, 404, 752, 409}, 31093},
    {3, {446, 152, 451, 404}, 31094},
    {4, {747, 152, 752, 404}, 31095},
};
