// The player's test identity (auth/identity_fixture.h) on both sides of a
// test against the peer: its values in the registry, where the link library
// reads them when it starts, and the peer's description of the player.
// Users link tlx_win32.
#pragma once

#include <string>
#include <utility>

#include "auth/identity_fixture.h"
#include "win32/registry.h"

namespace tlx::test {

// The identity values as registration leaves them in the registry of the
// process's registry folder.
inline void WritePlayerIdentity() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Marovi Corporation\\TLX\\Identity", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const std::pair<const char*, std::string> values[] = {
      {"EtherMac", "001122334455"}, {"WlanMac", "66778899AABB"}, {"PlayerIdent", "ABCD1234"},
      {"SharedKey", TestSharedKeyHex()}};
  for (const auto& [name, text] : values) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  }
  RegCloseKey(key);
}

// The peer's entry of "identities" for the player of `model`, the model
// name it reports.
inline std::string PlayerIdentityJson(const std::string& model) {
  return "{\"model\": \"" + model +
         "\", \"ether_mac\": \"001122334455\", \"wlan_mac\": \"66:77:88:99:AA:BB\", \"ident\": \"ABCD1234\", "
         "\"shared_key\": \"" + TestSharedKeyHex() + "\"}";
}

}  // namespace tlx::test
