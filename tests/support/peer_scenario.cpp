/*
 * Builds the peer's scenario JSON by joining strings taken from a BaseStationScenario. Station
 * fields are spliced in without escaping, so they must hold no quote or backslash. BaseData
 * produces the registration answer as string content, and registration then quotes it once more.
 */
#include "support/peer_scenario.h"

namespace tlx::test {
namespace {

// A JSON string of a text that needs no escape of its own.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The registration data the base station answers with, as JSON string
// content: its lines end in an escaped line feed.
std::string BaseData(const BaseStationScenario& station) {
  // Each line ends in the two characters backslash and n, which JSON reads as a line feed inside
  // the quoted value. The raw-string parts escape their inner quotes with a backslash for the same
  // reason.
  return "STATUS: 1\\nREGISTRATION_VER: 1.0.1.1\\nALIAS: " + station.nickname +
         "\\nETHER_MAC_ADDR_B: 0A1B2C3D4E5F\\nINFO_SERIAL_B: " + station.serial + "\\nINFO_MODEL_B: " + station.model +
         "\\nID: " + station.baseId +
         R"(\nLINEINFO: TYPE=0,LINE=0,AIR=2,\"AIRRNG=1-62\",\"BLI=0,1,2\",EXT=0\n)"
         R"(LINEINFO: TYPE=1,LINE=1,\"RCOMID=JP,0,0,0,0,0,0\"\nVFMT: 2,3,40\nPICTCONF: 1,BRI,HUE\nRCOMFUNC: 3\n)";
}

}  // namespace

std::string BaseStationScenarioJson(const BaseStationScenario& station) {
  const std::string discovery =
      R"({"search_port": )" + std::to_string(station.searchPort) +
      R"(, "ravix_port_self": true, "mode_after_registration": "NORMAL", "lines": [)"
      R"(["Version", "2.1"], ["SoftVersion", "1.00"], ["Ravix_Host", "127.0.0.1"], ["Identifier", )" +
      Quoted(station.baseId) + R"(], ["BaseStation_Mode", "REGISTRATION"], ["Model", )" + Quoted(station.model) +
      R"(], ["Nonce", )" + Quoted(station.nonce) + R"(], ["Nickname", )" + Quoted(station.nickname) +
      R"(], ["Compatibility", "3"], ["Ravix_Test", "1, 0"]]})";
  // "learn" is present only when identities is empty. A peer that knows players from the start
  // therefore does not learn the one that registers.
  const std::string registration = std::string("{") + (station.identities.empty() ? R"("learn": true, )" : "") +
                                   R"("easy_nonce": )" + Quoted(station.nonce) + R"(, "base_data": )" +
                                   Quoted(BaseData(station)) + "}";
  std::string media = R"({"video": )" + Quoted(station.video) + R"(, "video_codec": "mpeg4", "audio": )" +
                      Quoted(station.audio);
  // Without a picture, width, height and fps are left out of the media object.
  if (station.picture) {
    media += R"(, "width": )" + std::to_string(station.picture->width) + R"(, "height": )" +
             std::to_string(station.picture->height) + R"(, "fps": )" + std::to_string(station.picture->fps);
  }
  media += "}";
  // identities goes in verbatim between the brackets, so it must be zero or more JSON objects
  // separated by commas.
  return R"({"port_range": [5021, 5999], "services": {"discovery": )" + discovery +
         R"(, "vexlink": {}, "ravix": {}, "tv": {}, "uircom": {}, "http": {"identities": [)" + station.identities +
         R"(], "server": "Ravix/1.0; TLXStreamingServer, model=)" + station.model +
         ", support=1/2/3, id=" + station.baseId + R"(, codec=0/1", "registration": )" + registration +
         R"(, "stream": {"media": )" + media +
         R"(, "auth": true, "key": "digest", "pacing": "realtime", "end": "loop"}}}})";
}

}  // namespace tlx::test
