// The tests' fixture preset database: the JP bundle built with the fixture's
// four remote tables, found through $TLX_RESOURCE_DIR under the region's
// bundle name, loads through the real reader and holds each item the tests
// of the remote windows, the power-on cycling and the finder need.
#include <functional>

#include "rcd_test_support.h"
#include "rcn_region_bundle.h"
#include "remote/data/rcn_read_data.h"
#include "remote/data/rcn_remote_finder.h"

namespace {

// The two fixture makers. The maker-list item expects them right after the region's makers 0 and
// 121. The kinds item's `>= kMakerA` filter takes in both of them.
constexpr int kMakerA = 901;
constexpr int kMakerB = 902;

// Gives each test its own scratch folder as the store's folder. The base SetUp runs first, so this
// folder overrides whatever the base sets.
class RcnRegionFixture : public RcdStoreTest {
 protected:
  void SetUp() override {
    RcdStoreTest::SetUp();
    // The folder is handed over with a trailing slash, as a UTF-16 string.
    rcdStore().folder = tlxUtf16Of(store_.path().string() + "/");
  }

  ScratchFolder store_;
};

// The first model of `maker` of `kind`.
const RcnModelInfo* modelOf(const CTlxPcRcnReadData& db, int maker, int kind) {
  // The first match in db.models() order wins. Callers must check for nullptr, which means no
  // model of that maker and kind.
  for (const auto& model : db.models()) {
    if (model->makerId == maker && model->kind == kind) return model.get();
  }
  return nullptr;
}

// Every code entry of that maker and model number, in db.codes() order. The pointers are owned by
// db and stay valid only while db lives.
std::vector<const RcnCodeEntry*> codesOf(const CTlxPcRcnReadData& db, int maker, int number) {
  std::vector<const RcnCodeEntry*> codes;
  for (const auto& code : db.codes()) {
    if (code->makerId == maker && code->modelNumber == number) codes.push_back(code.get());
  }
  return codes;
}

// Loads in the UI language that is current at the call, so command and mode names compare against
// the language the loop has set.
std::u16string text(int id) { return tlxRcnLoadString(id); }

TEST_F(RcnRegionFixture, TheFixtureBundleHoldsWhatTheTestsNeed) {
  // The bundle must stay alive while db loads, because tlxRcnLoad reads through it.
  const RegionBundle region(TLX_REGION_FIXTURE_DIR);
  ASSERT_NE(region.module(), nullptr);
  for (const std::string& language : kRegionLanguages) {
    SCOPED_TRACE(language);
    // db is built inside the loop, after the variable is set, so each language gets a fresh load.
    const ScopedEnv lang("TLX_UI_LANGUAGE", language);
    CTlxPcRcnReadData db;
    ASSERT_TRUE(db.tlxRcnLoad());
    const int vcr = tlxRcnFindKindByName(u"VCR");

    // Each item pairs a description with a predicate. Every predicate runs, and a failing one is
    // reported under its description without stopping the rest.
    const std::vector<std::pair<const char*, std::function<bool()>>> items = {
        {"the region's makers first, then the two fixture makers",
         [&] {
           const auto& m = db.pGetMakerList();
           // Exactly four makers, in this order: region maker 0, region maker 121, fixture A,
           // fixture B.
           return m.size() == 4 && m[0]->makerId == 0 && m[1]->makerId == 121 && m[2]->makerId == kMakerA &&
                  m[2]->name == u"Fixture maker A" && m[3]->makerId == kMakerB && m[3]->name == u"Fixture maker B";
         }},
        {"code sets of several kinds, kind 1 among them",
         [&] {
           std::set<int> kinds;
           for (const auto& m : db.models()) {
             // Kind-0 models are left out here; they are the combinations checked further down.
             if (m->makerId >= kMakerA && m->kind != 0) kinds.insert(m->kind);
           }
           for (const auto& s : db.codeSets()) kinds.insert(s->kind);
           // Needs at least five distinct kinds, taken from fixture models and code sets, and vcr
           // must be among them.
           return kinds.size() >= 5 && kinds.count(vcr) == 1;
         }},
        {"kind 1's code set has a code for the command that asks for confirmation",
         [&] {
           const RcnModelInfo* model = modelOf(db, kMakerA, vcr);
           if (model == nullptr) return false;
           for (const RcnCodeEntry* c : codesOf(db, kMakerA, model->modelNumber)) {
             if (c->command == text(21031) && !c->code.empty()) return true;
           }
           return false;
         }},
        {"a command with two codes, sent in turn",
         [&] {
           int kinds[2];
           const RcnModelInfo* model = modelOf(db, kMakerA, vcr);
           if (model == nullptr) return false;
           std::vector<RcnIrCode> play;
           for (const RcnButtonItem& b : db.tlxRcnGetButtonTable(model->allIndex, kinds)) {
             if (b.command == text(21013)) {
               if (b.mode != text(21080)) return false;  // alternatives take the mode with extra codes
               play.push_back(b.code);
             }
           }
           // Exactly two entries must carry command 21013, and their two codes must differ in
           // bytes.
           return play.size() == 2 && play[0].bytes() != play[1].bytes();
         }},
        {"a model with two power codes",
         [&] {
           const RcnModelInfo* model = modelOf(db, kMakerA, tlxRcnFindKindByName(u"TV_DIGITAL"));
           std::vector<RcnIrCode> codes;
           // Holds only if the digital-TV model exists, the call succeeds and it yields exactly
           // two distinct codes.
           return model != nullptr && db.tlxRcnGetPowerCodes(model->allIndex, codes, 1) && codes.size() == 2 &&
                  codes[0].bytes() != codes[1].bytes();
         }},
        {"a code set without a code for some commands of its kind",
         [&] {
           for (const auto& set : db.codeSets()) {
             // Only the first DVD_PLAYER code set is judged; the return below ends the loop.
             if (set->kind != tlxRcnFindKindByName(u"DVD_PLAYER")) continue;
             for (const RcnCodeEntry* c : codesOf(db, kMakerA, set->modelNumber)) {
               if (c->command == u"MENU") return false;
             }
             // That set must have some codes yet none named MENU.
             return !codesOf(db, kMakerA, set->modelNumber).empty();
           }
           return false;
         }},
        {"two kind-0 models of two code sets each, one whose kind A is 13, with their kind-pair texts",
         [&] {
           int combinations = 0;
           bool kindA13 = false;
           for (const auto& m : db.models()) {
             // Every kind-0 model counts as one combination. Each must match exactly two code sets
             // by allIndex, or the whole item fails.
             if (m->kind != 0) continue;
             ++combinations;
             std::vector<int> kinds;
             for (const auto& s : db.codeSets()) {
               if (s->allIndex == m->allIndex) kinds.push_back(s->kind);
             }
             if (kinds.size() != 2) return false;
             // kinds[0] follows db.codeSets() order, so "kind A" is the first matching set's kind.
             kindA13 = kindA13 || kinds[0] == 13;
             std::u16string device;
             // The device text must break onto a second line, with a non-empty first line; a
             // leading '\n' fails.
             if (!db.tlxRcnGetDeviceText(1, 0, m->allIndex, device) || device.find(u'\n') == std::u16string::npos ||
                 device.find(u'\n') == 0) {
               return false;
             }
           }
           return combinations >= 2 && kindA13;
         }},
        {"a code set written in the hex mode",
         [&] {
           for (const auto& c : db.codes()) {
             if (c->mode == text(21346) && !c->code.empty()) return true;
           }
           return false;
         }},
        {"format codes beginning with each byte that has a captured variant",
         [&] {
           std::set<uint8_t> first;
           for (const auto& c : db.codes()) {
             if (c->mode == text(21078) || c->mode == text(21080)) first.insert(c->code.data()[0]);
           }
           // The set of first bytes must match exactly: a missing byte fails, and so does an extra
           // one.
           return first == std::set<uint8_t>{0x00, 0x01, 0x02, 0x12};
         }},
        {"a code both fixture makers share, narrowed by the maker filter",
         [&] {
           // Takes the first maker-A code whose bytes some maker-B code repeats, then judges the
           // finder on that pair alone.
           for (const auto& a : db.codes()) {
             if (a->makerId != kMakerA || a->code.empty()) continue;
             for (const auto& b : db.codes()) {
               if (b->makerId != kMakerB || b->code.bytes() != a->code.bytes()) continue;
               RcnRemoteFinder finder(db.codes(), db.codeSets(), db.models());
               const char* bytes = reinterpret_cast<const char*>(a->code.data());
               std::vector<int> both;
               std::vector<int> onlyB;
               // A byte search across all makers (-1) against a filter on maker B with no bytes.
               // The results are compared with maker ids: A must come first in the byte search and
               // B must appear in it; B must come first in the filtered search.
               finder.nFindRemote(&both, bytes, a->code.length(), -1);
               finder.nFindRemote(&onlyB, nullptr, 0, kMakerB);
               return both.size() >= 4 && both[0] == kMakerA && onlyB.size() >= 2 && onlyB[0] == kMakerB &&
                      std::find(both.begin(), both.end(), kMakerB) != both.end();
             }
           }
           // Also reached when no code is shared between the two makers.
           return false;
         }},
    };
    for (const auto& [what, holds] : items) EXPECT_TRUE(holds()) << what;

    // Made-up codes only: none begins with the mark of a sealed code.
    auto sealed = [](const RcnIrCode& code) {
      // A code counts as sealed when its first four bytes are all 0xFF. Codes shorter than four
      // bytes never count.
      return code.length() >= 4 && code.data()[0] == 0xFF && code.data()[1] == 0xFF && code.data()[2] == 0xFF &&
             code.data()[3] == 0xFF;
    };
    for (const auto& c : db.codes()) EXPECT_FALSE(sealed(c->code)) << tlxUtf8Of(c->command);
    // Extra codes get the same check as the main codes.
    for (const auto& e : db.extraCodes()) EXPECT_FALSE(sealed(e->code)) << tlxUtf8Of(e->command);
  }
}

TEST_F(RcnRegionFixture, ThePlayersOwnBundleIsNotTheFixture) {
  // The bundle beside the programs is the region's, without the fixture.
  const RegionBundle region;
  // The default bundle is built without the fixture directory.
  ASSERT_NE(region.module(), nullptr);
  CTlxPcRcnReadData db;
  ASSERT_TRUE(db.tlxRcnLoad());
  // Only the region's own two makers appear: neither fixture maker, and no extra codes.
  EXPECT_EQ(db.pGetMakerList().size(), 2u);
  EXPECT_TRUE(db.extraCodes().empty());
}

}  // namespace
