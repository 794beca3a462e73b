// The channel panel's list menu: the entries the panel has no row for.
#include "panel/channel_panel_dlg.h"
#include "panel/collaborators.h"

namespace {

constexpr UINT kListMenu = 20869;
// The text between the two lines of an input's name.
constexpr UINT kInputLinesBetween = 20961;
constexpr int kClassPanel = 3;
constexpr int kIdFailed = 1;

}  // namespace

// The menu's items carry the ids of the buttons they stand for (the twelve
// channels in entry order, then the two inputs), so a chosen item reaches
// the button's own handler as a click does. Each item takes its entry's
// text; the items of unused entries go, then those of the first rows, which
// are on the panel as buttons.
void CTlxPcPanelInputDlg::vShowListMenu() {
  CTlxPcPanelHost* panel = TlxPcPanelGetHost();
  if (panel != nullptr && !panel->bCloseRemocon()) {
    vFail(kClassPanel, 985, kIdFailed);
    return;
  }
  m_listMenu.DestroyMenu();
  CMenu* popup = m_listMenu.LoadMenu(kListMenu) ? m_listMenu.GetSubMenu(0) : nullptr;
  if (popup == nullptr) {
    vFail(kClassPanel, 1019, kIdFailed);
    return;
  }
  const SState state = State();
  auto setText = [popup](int position, const std::u16string& text) {
    return popup->ModifyMenu(position, MF_BYPOSITION | MF_STRING, popup->GetMenuItemID(position), text.c_str());
  };
  for (int entry = 0; entry < state.count; ++entry) {
    if (!setText(entry, ChannelPanelMenuText(state.entries[entry].number, state.entries[entry].name))) {
      vFail(kClassPanel, 1029, kIdFailed);
      return;
    }
  }
  for (int unused = state.count; unused < kChannelPanelEntries; ++unused) {
    if (!popup->RemoveMenu(state.count, MF_BYPOSITION)) {
      vFail(kClassPanel, 1050, kIdFailed);
      return;
    }
  }
  CString between;
  between.LoadString(kInputLinesBetween);
  for (int input = 0; input < 2; ++input) {
    const std::u16string text = ChannelPanelInputMenuText(state.inputs[input], between.GetString());
    if (!setText(state.count + input, text)) {
      vFail(kClassPanel, 1050, kIdFailed);
      return;
    }
  }
  for (int shown = 0; shown <= state.rows; ++shown) {
    if (!popup->RemoveMenu(0, MF_BYPOSITION)) {
      vFail(kClassPanel, 1061, kIdFailed);
      return;
    }
  }
  CRect button;
  m_btnList.GetWindowRect(&button);
  bTrackListMenu(popup, button.left, button.bottom);
}
