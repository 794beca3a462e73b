// The link library's record of the base station the player monitors (its
// network configuration of the player, category 6): 68 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tlx::settings {

inline constexpr int kMonitorDevice = 2;
inline constexpr int kMonitorCategory = 6;

struct MonitorConfig {
  int32_t kind;      // written as 49 (the text "1" and its zero); not read
  char port[12];     // decimal text with its zero
  char address[52];  // narrow text with its zero
};
static_assert(sizeof(MonitorConfig) == 68);
static_assert(offsetof(MonitorConfig, kind) == 0 && offsetof(MonitorConfig, port) == 4 &&
              offsetof(MonitorConfig, address) == 16);

inline constexpr int32_t kMonitorConfigKind = 49;

}  // namespace tlx::settings
