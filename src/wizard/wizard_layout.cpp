/*
 * Holds the wizard's fixed layout tables and answers lookups into them: the frame's buttons, a
 * text slot's look, an image slot's rectangle, the step image and the channel label string.
 */
#include "wizard/wizard_layout.h"

#include <algorithm>
#include <array>

#include "wizard/wizard_ids.h"

namespace {

// Fields in the order of SWzdFrameButton; close and cancel have no disabled image, cancel blinks
// with its hover image, and only help and the second choice carry text.
constexpr std::array<SWzdFrameButton, 6> kButtons = {{
    {IDC_WZD_CLOSE, {770, 8}, 31002, 31004, 0, 31003, 36032, 34117, 0},
    {IDC_WZD_HELP, {2, 548}, 31020, 31022, 31019, 31021, 36036, 34121, 34123},
    {IDC_WZD_BACK, {304, 548}, 31006, 31008, 31005, 31007, 36033, 34118, 0},
    {IDC_WZD_NEXT, {401, 548}, 31010, 31012, 31009, 31011, 36034, 34119, 0},
    {IDC_WZD_SECOND, {498, 548}, 31024, 31026, 31023, 31025, 36040, 34122, 34124},
    {IDC_WZD_CANCEL, {744, 548}, 31013, 31015, 0, 31014, 31014, 34120, 0},
}};

struct STextSlot {
  UINT nSlot;
  RECT rect;
  COLORREF colour;
};

// Searched in order, so the first entry with an id wins; 35054 and 35055 share one rectangle.
constexpr STextSlot kTextSlots[] = {
    {35042, {22, 66, 777, 150}, 0x1A1A1A},   {35043, {22, 451, 777, 507}, 0x666666},
    {35044, {52, 151, 389, 404}, 0x666666},  {35045, {0, 311, 799, 370}, 0x9E8800},
    {35046, {50, 415, 777, 441}, 0x666666},  {35047, {461, 156, 600, 181}, 0xFFFFFF},
    {35048, {600, 156, 736, 181}, 0x0000FF}, {35049, {410, 413, 630, 507}, 0x1A1A1A},
    {35050, {410, 151, 748, 407}, 0x666666}, {35051, {52, 149, 410, 176}, 0x9E8800},
    {35052, {52, 224, 410, 251}, 0x9E8800},  {35053, {52, 299, 410, 326}, 0x9E8800},
    {35054, {52, 152, 389, 181}, 0x1A1A1A},  {35055, {52, 152, 389, 181}, 0x1A1A1A},
    {35056, {410, 152, 747, 181}, 0x1A1A1A}, {35058, {22, 21, 500, 49}, 0},
    {35061, {53, 461, 777, 507}, 0x1A1A1A},
};

struct SImageSlot {
  UINT nSlot;
  RECT rect;
};

constexpr SImageSlot kImageSlots[] = {
    {35037, {410, 151, 748, 405}}, {35038, {200, 201, 600, 321}}, {35039, {52, 151, 748, 405}},
    {35040, {52, 151, 390, 405}},  {35041, {451, 152, 747, 182}}, {35057, {2, 18, 798, 49}},
};

// The step image of step 1 (and 0); those of steps 2 to 16 follow 31067.
constexpr UINT kFirstStepImage = 34130;
constexpr UINT kStepImageBase = 31067;
constexpr int kLastStep = 16;

}  // namespace

std::span<const SWzdFrameButton> TlxPcWzdFrameButtons() { return kButtons; }

std::optional<SWzdTextLook> TlxPcWzdTextLook(UINT slot, DWORD style, COLORREF colour, int size) {
  const auto found = std::find_if(std::begin(kTextSlots), std::end(kTextSlots),
                                  [slot](const STextSlot& s) { return s.nSlot == slot; });
  if (found == std::end(kTextSlots)) return std::nullopt;
  SWzdTextLook look{found->rect, colour, size, style};
  // The header title keeps the colour and size as given, even 0.
  if (slot == IDC_WZD_SLOT_HEADER_TITLE) return look;
  // Example: slot 35043 with colour 0 and size 0 comes back 0x666666 at 180.
  if (look.colour == 0) look.colour = found->colour;
  if (look.nSize == 0) look.nSize = WZD_FONT_SIZE;
  // Whatever alignment the page asked for is replaced by right alignment.
  if (slot == IDC_WZD_SLOT_INPUT_WARNING) look.dwStyle = (look.dwStyle & ~SS_TYPEMASK) | SS_RIGHT;
  return look;
}

std::optional<RECT> TlxPcWzdImageSlot(UINT slot) {
  const auto found = std::find_if(std::begin(kImageSlots), std::end(kImageSlots),
                                  [slot](const SImageSlot& s) { return s.nSlot == slot; });
  if (found == std::end(kImageSlots)) return std::nullopt;
  return found->rect;
}

UINT TlxPcWzdStepImage(int step) {
  if (step == 0 || step == 1) return kFirstStepImage;
  // Example: step 5 gives 31072; step 17 or a negative step gives 0.
  if (step >= 2 && step <= kLastStep) return kStepImageBase + static_cast<UINT>(step);
  return 0;
}

UINT TlxPcWzdChannelLabel(int channelIndex) {
  switch (channelIndex) {
    case -1: return 0;
    case 12: return IDS_WZD_CHANNEL_VIDEO1;
    case 13: return IDS_WZD_CHANNEL_VIDEO2;
    // Every index other than -1, 12 and 13, negative ones included, shows the TV channel's label.
    default: return IDS_WZD_CHANNEL_TV;
  }
}
