/*
 * Shows a popup of the four window commands at a point, graying Restore for a normal window,
 * Minimize when iconic and Maximize when zoomed, and sends the choice back to the window as
 * WM_SYSCOMMAND.
 */
#include "mfc/internal/system_menu.h"

#include "mfc/menu.h"
#include "mfc/wnd.h"

namespace tlx::mfc {

void ShowSystemMenu(CWnd* wnd, POINT at) {
  const HWND hwnd = wnd->m_hWnd;
  const bool zoomed = IsZoomed(hwnd) != FALSE;
  const bool iconic = IsIconic(hwnd) != FALSE;
  struct Item {
    UINT command;
    bool grayed;
  };
  const Item items[] = {
      {SC_RESTORE, !zoomed && !iconic}, {SC_MINIMIZE, iconic}, {SC_MAXIMIZE, zoomed}, {SC_CLOSE, false}};
  CMenu menu;
  menu.CreatePopupMenu();
  for (const Item& item : items) {
    CString text;
    text.LoadString(item.command);
    menu.AppendMenu(MF_STRING | (item.grayed ? MF_GRAYED : MF_ENABLED), item.command, text.GetString());
  }
  const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, wnd));
  // Zero means the menu was dismissed; the handle is checked again because the window may be gone
  // by the time the menu closes.
  if (chosen != 0 && IsWindow(hwnd)) ::SendMessage(hwnd, WM_SYSCOMMAND, chosen, 0);
}

}  // namespace tlx::mfc
