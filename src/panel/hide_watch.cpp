/*
 * Passes each position to the controller's hide timer: FALSE over a panel window, TRUE elsewhere.
 */
#include "panel/hide_watch.h"

#include "panel/panel_thread.h"

void CTlxPcPanelHideWatch::OnMouseInside(int x, int y) { m_controller.vAskHideTimer(FALSE, x, y); }

void CTlxPcPanelHideWatch::OnMouseOutside(int x, int y) { m_controller.vAskHideTimer(TRUE, x, y); }
