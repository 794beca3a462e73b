// A player registered with a base station, prepared through the settings
// library's own functions over the process's registry folder: what a test of
// the whole player starts from when the first run is not its subject.
//
// The caller has set up what a registration needs: the registry folder
// (TLX_REGISTRY_DIR, empty), the player's identity in it
// (support/player_identity.h), the link library started (tlxInit) with the
// discovery seams pointed at loopback, the window layer's application on the
// calling thread (message boxes and the wait cursor), the region's bundle as
// the resource handle and a message presenter the test scripts. The peer serves discovery in registration mode
// (its NOTIFY names its own port as the Ravix port) and the registration
// with the easy password of the nonce it announces.
// Users link TlxPcSetup, TlxPcCommon and tlx_test_support.
#pragma once

#include <string>

#include "support/peer_process.h"

namespace tlx::test {

// Registers the player with the base station `baseId` that `peer` plays at
// 127.0.0.1: the settings interface made and loaded, the peer chosen as the
// monitored base station and entered in the connection history, the easy
// registration run, then the current base saved with automatic connection
// on. The settings interface is deleted again before the return. "" when
// every step succeeded, else which one failed.
std::string RegisterPlayer(const PeerProcess& peer, const std::u16string& baseId);

}  // namespace tlx::test
