// A player registered with a base station, prepared through the settings
// library's own functions over the process's registry folder: what a test of
// the whole player starts from when the first run is not its subject.
//
// The caller has set up the registry folder (TLX_REGISTRY_DIR, empty), the
// player's identity in it (support/player_identity.h), the link library's
// ports and discovery seams pointed at loopback, and the region's bundle as
// the resource handle (support/region_bundle.h), whose TV tables the
// settings library reads whenever it loads. The peer serves discovery in
// registration mode (its NOTIFY names its own port as the Ravix port) and
// the registration with the easy password of the nonce it announces.
// Users link tlx_registered_player.
#pragma once

#include <string>

#include "support/peer_process.h"

namespace tlx::test {

// Registers the player of the region model `modelId` with the base station
// `baseId` that `peer` plays at 127.0.0.1: the settings interface made and
// loaded, the peer chosen as the monitored base station and entered in the
// connection history, the easy registration run, then the current base
// saved with automatic connection on. What the registration needs around
// it besides is made here and given back before the return: the window
// layer's application on the calling thread (made on first use, it stays),
// a message presenter of its own in place of the caller's, the link library
// started for `modelId` and the settings interface. "" when every step
// succeeded, the link library ended cleanly and no message box showed;
// else the first of those that failed.
std::string RegisterPlayer(const PeerProcess& peer, const std::u16string& baseId, int modelId);

}  // namespace tlx::test
