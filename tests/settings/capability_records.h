// What the registered base station reports about itself, as the link
// library's capability records hold it, for the scripted link library.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "link/tlx_bcf.h"

namespace settings_test {

// A device of a line: by its ids (kind 1) or by its names (kind 2).
inline TLX_CAP_EQUIP Equip(uint8_t kind, int32_t maker, int32_t model, const std::string& makerName = "",
                           const std::string& modelName = "") {
  TLX_CAP_EQUIP equip{};
  equip.kind = kind;
  equip.makerId = maker;
  equip.modelId = model;
  // Fixed-width fields: a name of their whole width has no terminator.
  std::memcpy(equip.makerName, makerName.data(), std::min(makerName.size(), sizeof equip.makerName));
  std::memcpy(equip.modelName, modelName.data(), std::min(modelName.size(), sizeof equip.modelName));
  return equip;
}

// The record of one line (type 0 the tuner, 1 a video input) with its BLI
// and its two devices.
inline std::string LineRecord(uint8_t type, int32_t bli, const TLX_CAP_EQUIP& first = {},
                              const TLX_CAP_EQUIP& second = {}) {
  TLX_CAP_LINE_INFO line{};
  line.type = type;
  line.air = bli;
  line.equip[0] = first;
  line.equip[1] = second;
  return std::string(reinterpret_cast<const char*>(&line), sizeof line);
}

template <typename Record>
std::string Bytes(const Record& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

}  // namespace settings_test
