// CTlxPcPanelHideWatch: the watcher that hides the panel windows when the
// mouse rests. Over a visible panel window the controller's hide timer is
// killed, so the windows stay; elsewhere the timer starts again (5000 ms),
// unless it runs while the cursor is off the picture.
#pragma once

#include "panel/mouse_watch.h"

class CTlxPcPanelThread;

class CTlxPcPanelHideWatch : public CTlxPcPanelMouseWatch {
 public:
  explicit CTlxPcPanelHideWatch(CTlxPcPanelThread& controller) : m_controller(controller) {}

  void OnMouseInside(int x, int y) override;
  void OnMouseOutside(int x, int y) override;

 private:
  CTlxPcPanelThread& m_controller;
};
