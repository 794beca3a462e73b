// The pages of the settings window, in the order the window makes them:
// each entry names its page object and makes the page.
#pragma once

#include <memory>

#include "settings/setup_child_base_dlg.h"

namespace tlx::settings {

struct SetUpPageCreator {
  int object;
  std::unique_ptr<CTlxPcSetUpChildBaseDlg> (*make)();
};

// Objects 1, 2, 3, 4, 5, 6, 12, 7, 8, 9, 10 and 13; object 11 is none.
extern const SetUpPageCreator kSetUpPageCreators[12];

}  // namespace tlx::settings
