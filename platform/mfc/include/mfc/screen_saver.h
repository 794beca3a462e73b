// The screen saver and the display's power saving, as the player switches
// them off while it plays. The system-wide switches of SystemParametersInfoW
// become the session's screen-saver inhibition (org.freedesktop.ScreenSaver
// on the session bus): switching any of them off takes one inhibition, however
// often it is asked; switching any of them on releases it. Nothing persistent
// changes, so a player that ends, or crashes, leaves the desktop as it was: the
// session drops the inhibition of a process that has gone. Without a session
// bus the calls change nothing. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "win32/types.h"

inline constexpr UINT SPI_SETSCREENSAVEACTIVE = 0x0011;
inline constexpr UINT SPI_SETLOWPOWERACTIVE = 0x0055;
inline constexpr UINT SPI_SETPOWEROFFACTIVE = 0x0056;

// For the three actions above: `param` 0 switches the screen saver and power
// saving off (the inhibition is held), any other value on again (released);
// `pvParam` and `winIni` are not used. TRUE when the inhibition is held or
// released as asked; FALSE for another action or when the session could not
// be asked.
BOOL SystemParametersInfoW(UINT action, UINT param, void* pvParam, UINT winIni);

namespace tlx::mfc {

// Who keeps the screen saver off: the session bus by default; a test installs
// a recording one.
class ScreenSaverInhibitor {
 public:
  virtual ~ScreenSaverInhibitor() = default;
  // Asks the session to keep the screen saver and power saving off; the
  // cookie that ends it, or nothing when it was not granted.
  virtual std::optional<uint32_t> Inhibit() = 0;
  virtual void UnInhibit(uint32_t cookie) = 0;
};

// Installs the inhibitor used from now on (null: the session bus again) and
// returns the one it replaces. An inhibition held at the time is released
// through the old one first.
std::shared_ptr<ScreenSaverInhibitor> SetScreenSaverInhibitor(std::shared_ptr<ScreenSaverInhibitor> inhibitor);

}  // namespace tlx::mfc
