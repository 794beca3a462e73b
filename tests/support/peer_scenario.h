// The test peer's scenario of a base station of the JP family as a whole
// player meets it: discovery in registration mode until a player has
// registered, the link, session, TV and remote-commander services, the
// registration and a stream played on and on, all on loopback.
#pragma once

#include <optional>
#include <string>

namespace tlx::test {

// What differs between the base stations of the tests of the whole player.
struct BaseStationScenario {
  int searchPort = 0;    // the discovery's search port, the player's link library's
  std::string baseId;    // the base station's id
  std::string nonce;     // the nonce it announces, whose easy password registers
  std::string model;     // its model name (the family's, with the JP suffix)
  std::string nickname;  // its nickname, and the alias of its registration data
  std::string serial;    // the serial number of its registration data
  // The peer's "identities" entries of the players it knows from the start,
  // as JSON text (support/player_identity.h); empty: it knows none and learns
  // the player that registers.
  std::string identities;
  // The stream's MPEG-4 video and AAC audio files.
  std::string video;
  std::string audio;
  // The picture's size and rate the stream announces; none: the peer's own.
  struct Picture {
    int width;
    int height;
    int fps;
  };
  std::optional<Picture> picture;
};

// The scenario JSON text of `station`: discovery on its search port with the
// lines of a supported family in registration mode, turning to normal mode
// once a player registered; the HTTP server naming its model and id; the
// registration with the easy password of its nonce, answering with a TV line
// and a video line, and learning the player that registers when the station
// knows none; the stream with digest authentication, paced in real time and
// repeated from the start at its end.
std::string BaseStationScenarioJson(const BaseStationScenario& station);

}  // namespace tlx::test
