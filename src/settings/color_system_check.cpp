/*
 * Decides whether OK or Apply may go on after colour-system edits: the user is asked only about
 * the watched input, and every changed input is then marked so later checks pass it over.
 */
#include "settings/color_system_check.h"

#include "mfc/message_ids.h"

namespace tlx::settings {

bool CheckChangeState(const ColorSystemState& state) { return state.changedFlag == 0 && state.current != state.edited; }

bool CheckColorSystems(int sourceType, bool connected, ColorSystemState (&inputs)[3],
                       const std::function<int()>& confirm) {
  if (sourceType < 1 || sourceType > 3) return true;
  bool changed[3];
  for (int i = 0; i < 3; ++i) changed[i] = CheckChangeState(inputs[i]);
  // Short-circuit order: confirm is called only when the selected input changed and the player is
  // connected.
  if (changed[sourceType - 1] && connected && confirm() != IDOK) return false;
  for (int i = 0; i < 3; ++i) {
    if (changed[i]) inputs[i].changedFlag = 1;
  }
  return true;
}

}  // namespace tlx::settings
