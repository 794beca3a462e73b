/*
 * Builds the encoder quality string the stream source gets. BuildQualityString takes a "DSPParam"
 * INI value when one is set, otherwise PresetQuality. PresetQuality picks a row of the fixed table
 * by codec family, block (TV tuner or colour system) and step, and may pass it through Rewrite,
 * which swaps items for the request's own values. The table is one flat array; PresetEntry turns
 * the three coordinates into an index and checks its bounds. Calls share no state and may come in
 * any order.
 */
#include "engine/quality_presets.h"

#include <string_view>

#include "engine/engine_ini.h"
#include "win32/text.h"

namespace tlx::engine {

namespace {

// Blocks 1 to 4 share a shape: small picture at step 1, large above it, and
// the colour system's frame rate; block 0 (TV tuner) has no vtype. The
// family's vfl word is 273, 1809 or 2833 (8 more at step 7). Family 2, block
// 1 differs at step 1 (vfr 15) and step 6 (640 x 240).
const char* const kPresets[kPresetEntries] = {
    // family 0, block 0
    "",
    "DSP/vbr=100000.vmbr=0.vfr=5.vw=160.vh=120.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=200000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=300000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=500000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=850000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=1500000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=500000.vmbr=1500000.vfr=30.vw=320.vh=240.vfl=281.abr=48000.ambr=0.asr=24000.afl=1298.",
    // family 0, block 1
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=160.vh=120.vtype=2.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=2.vfl=273.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=2.vfl=281.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 0, block 2
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=176.vh=144.vtype=3.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=3.vfl=273.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=3.vfl=281.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 0, block 3
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=176.vh=144.vtype=4.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=4.vfl=273.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=4.vfl=281.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 0, block 4
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=160.vh=120.vtype=5.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=5.vfl=273.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=5.vfl=281.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 1, block 0
    "",
    "DSP/vbr=100000.vmbr=0.vfr=5.vw=160.vh=120.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=200000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=300000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=500000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=850000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=1500000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=500000.vmbr=1500000.vfr=30.vw=320.vh=240.vfl=281.abr=48000.ambr=0.asr=24000.afl=1298.",
    // family 1, block 1
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=160.vh=120.vtype=2.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=2.vfl=1809.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=2.vfl=1817.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 1, block 2
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=176.vh=144.vtype=3.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=3.vfl=1809.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=3.vfl=1817.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 1, block 3
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=176.vh=144.vtype=4.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=4.vfl=1809.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=4.vfl=1817.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 1, block 4
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=160.vh=120.vtype=5.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=1809.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=5.vfl=1809.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=5.vfl=1817.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 2, block 0
    "",
    "DSP/vbr=100000.vmbr=0.vfr=5.vw=160.vh=120.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=200000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=300000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=500000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=850000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=1500000.vmbr=0.vfr=30.vw=320.vh=240.vfl=273.abr=48000.ambr=0.asr=24000.afl=1298.",
    "DSP/vbr=500000.vmbr=1500000.vfr=30.vw=320.vh=240.vfl=281.abr=48000.ambr=0.asr=24000.afl=1298.",
    // family 2, block 1
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=15.vw=160.vh=120.vtype=2.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=30.vw=640.vh=240.vtype=2.vfl=2833.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=2.vfl=2841.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 2, block 2
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=176.vh=144.vtype=3.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=3.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=3.vfl=2833.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=3.vfl=2841.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 2, block 3
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=176.vh=144.vtype=4.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=25.vw=352.vh=288.vtype=4.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=4.vfl=2833.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=4.vfl=2841.abr=48000.ambr=48000.asr=24000.afl=1810.",
    // family 2, block 4
    "",
    "DSP/vbr=100000.vmbr=850000.vfr=5.vw=160.vh=120.vtype=5.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=200000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=300000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=500000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=850000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=5.vfl=2833.abr=48000.ambr=48000.asr=24000.afl=1810.",
    "DSP/vbr=3000000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=5.vfl=2833.abr=128000.ambr=128000.asr=44100.afl=1810.",
    "DSP/vbr=500000.vmbr=3000000.vfr=30.vw=320.vh=240.vtype=5.vfl=2841.abr=48000.ambr=48000.asr=24000.afl=1810.",
};

// Maps the favourable codec to a family of 40 rows: 2 gives family 1, 4 gives family 2, and any
// other value, 1 and 0 included, gives family 0.
int FamilyOf(int favourableCodec) {
  if (favourableCodec == 2) return 1;
  if (favourableCodec == 4) return 2;
  return 0;
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing. Rewrite relies on this for short items such as "vw=1".
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Rebuilds the preset item by item. The video rate is the code with its units digit dropped,
// followed by four zeros: code 857 gives 85 and "850000". Items with no branch below, such as
// vtype, vfl and afl, are copied unchanged.
std::string Rewrite(const std::string& preset, const QualityRequest& request) {
  const std::string videoRate = std::to_string(request.code / 10) + "0000";
  std::string out;
  std::string_view rest = preset;
  // Splits on '.'. The piece after the last dot ends the loop: "a.b." yields "a", then "b", then
  // rest is empty. A text with no trailing dot still yields its last piece, because npos empties
  // rest. An empty preset gives an empty result.
  while (!rest.empty()) {
    const size_t dot = rest.find('.');
    const std::string_view item = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    // Empty pieces from ".." are dropped, so every kept item gets exactly one '.' after it.
    if (item.empty()) continue;
    std::string written(item);
    // A parameter of 0 keeps the preset's item. A non-zero one replaces the whole item, name
    // included: vw=320 with width 640 becomes "vw=640".
    auto replaceWhenSet = [&written](const char* name, int value) {
      if (value != 0) written = std::string(name) + "=" + std::to_string(value);
    };
    // The first item carries the "DSP/" prefix, so the video bit rate is matched with it. "ambr"
    // does not start with "abr", and "vfl" does not start with "vfr", so the branch order cannot
    // send an item to the wrong case.
    if (StartsWith(item, "DSP/vbr")) {
      written = "DSP/vbr=" + videoRate;
    } else if (StartsWith(item, "vmbr")) {
      // With automatic bit rate off, the maximum rate is pinned to the same rate as vbr. With it
      // on, the preset's own vmbr stays.
      if (request.autoBitrate == 0) written = "vmbr=" + videoRate;
    } else if (StartsWith(item, "vfr")) {
      replaceWhenSet("vfr", request.frameRate);
    } else if (StartsWith(item, "abr")) {
      replaceWhenSet("abr", request.audioBitrate);
    } else if (StartsWith(item, "asr")) {
      replaceWhenSet("asr", request.audioSampleRate);
    } else if (StartsWith(item, "ambr")) {
      // ambr takes the same request value as abr, so when an audio bit rate is given the two items
      // match.
      replaceWhenSet("ambr", request.audioBitrate);
    } else if (StartsWith(item, "vw")) {
      replaceWhenSet("vw", request.width);
    } else if (StartsWith(item, "vh")) {
      replaceWhenSet("vh", request.height);
    }
    out += written;
    out += '.';
  }
  return out;
}

// The code's step as the table and the INI keys see it: 7 is looked up as 3.
int LookupStep(int code) {
  // C++ % keeps the sign, so a negative code gives a negative step. PresetEntry then rejects it as
  // an index below zero. Examples: code 853 gives 3, and 857 also gives 3.
  const int step = code % 10;
  return step == 7 ? 3 : step;
}

}  // namespace

// Worked index: family 1, block 2, step 3 gives 1×40 + 2×8 + 3 = 59. The table has 3×5×8 = 120
// entries, so family 2, block 4, step 8 gives 120 and falls outside the table, returning "".
const char* PresetEntry(int family, int block, int step) {
  // Steps 8 and 9 (codes ending in 8 or 9) reach into the next block.
  const int index = family * kPresetBlocks * kPresetSteps + block * kPresetSteps + step;
  return index >= 0 && index < kPresetEntries ? kPresets[index] : "";
}

// Example: code 507, automatic off, base station offering no automatic rate, colour system 2,
// codec 2. The step 7 is read as 3, the family is 1 and the block is 2, giving entry 59. It is
// then rewritten because the code's step is 7, so vbr and vmbr both become "500000".
std::string PresetQuality(const QualityRequest& request) {
  int step = LookupStep(request.code);
  int tunerBlock = 0;
  // When the base station offers automatic bit rate, the TV-tuner rows move from block 0 to block
  // 1. If the automatic flag is also set, the step becomes 7, the row carrying the vmbr ceiling.
  // The colour-system rows ignore tunerBlock; only the forced step reaches them.
  if (request.autoAvailable != 0) {
    if (request.autoBitrate != 0) step = 7;
    tunerBlock = 1;
  }
  const int family = FamilyOf(request.favourableCodec);
  std::string preset;
  // The TV tuner takes precedence over the colour system. Without a tuner, a colour system outside
  // 1 to 4 leaves the preset empty, and Rewrite keeps it empty.
  if (request.tvTuner) {
    preset = PresetEntry(family, tunerBlock, step);
  } else if (request.colourSystem >= 1 && request.colourSystem <= 4) {
    preset = PresetEntry(family, request.colourSystem, step);
  }
  // The code's raw step 7 is tested here, not the looked-up step, so a code ending in 7 reads row
  // 3 and is then rewritten with the request's values.
  if (request.code % 10 == 7 || request.autoBitrate != 0) return Rewrite(preset, request);
  return preset;
}

std::string BuildQualityString(const QualityRequest& request) {
  // Key "0" overrides every code. Only when it is empty is the step's own key read, for example
  // "3" for codes ending in 3 or 7. An INI value is returned as written and never passes through
  // Rewrite.
  std::u16string value = ReadEngineIniString(u"DSPParam", u"0", u"");
  if (value.empty()) {
    const std::u16string key = win32::Utf8ToUtf16(std::to_string(LookupStep(request.code)));
    value = ReadEngineIniString(u"DSPParam", key.c_str(), u"");
  }
  if (!value.empty()) return win32::Utf16ToUtf8(value);
  return PresetQuality(request);
}

}  // namespace tlx::engine
