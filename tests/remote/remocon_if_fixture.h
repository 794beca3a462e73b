// The remote-control interface over a small region and four remote-code
// files, with the recording windows as its window factory and the link
// library's stand-in.
//
// All-indexes: 0 Deck (5/10, VCR, two power codes), 1 Player (5/11, DVD),
// 2 Slot A (121/1, VCR), 3 Slot B (121/12, DVD), then the files in name
// order: 4 My deck (Slot A's learned file), 5 My player (Slot B's learned
// file), 6 Plug remote (a user remote of GUID {PLUGIN-1}).
#pragma once

#include <string>
#include <vector>

#include "rcn_database_fixture.h"
#include "rcn_recording_windows.h"
#include "remote/tlx_pc_remocon_if.h"

namespace rcn_test {

inline const RcnRegionTables kInterfaceRegion = {
    .makers = "@M|Alpha|5\nDeck|VCR|10\nPlayer|DVD|11\n@M|Custom|121\nSlot A|VCR|1\nSlot B|DVD|12\n",
    .codes = "@M|5\n@N|10\nPOWER|HEX|0a0b\nPOWER|HEX|0c0d\nPLAY|HEX|01\n@N|11\nPLAY|HEX|02\n",
    .kindPairs = "VCR|TV|Deck and TV\n",
    .rawCodes = "raw codes\n"};

inline constexpr int kDeck = 0;
inline constexpr int kPlayer = 1;
inline constexpr int kSlotA = 2;
inline constexpr int kSlotB = 3;
inline constexpr int kMyDeck = 4;
inline constexpr int kMyPlayer = 5;
inline constexpr int kPlugRemote = 6;
inline constexpr int kRemoteCount = 7;

inline std::vector<std::string> fileHeader(const char* type, const char* makeName, const char* name,
                                           const char* guid = nullptr) {
  std::vector<std::string> lines = {"Name: " + std::string(name), "Type: " + std::string(type),
                                    "RCode-Encoding: hex"};
  if (makeName != nullptr) lines.push_back("Make-Name: " + std::string(makeName));
  if (guid != nullptr) lines.push_back("GUID: " + std::string(guid));
  return lines;
}

class RemoconIfTest : public RcnDatabaseTest {
 protected:
  void SetUp() override {
    RcnDatabaseTest::SetUp();
    storeFile(learnedFile(1), rcdRemote(fileHeader("VCR", "Custom", "My deck"), {"POWER\tOn\t11"}));
    storeFile(learnedFile(12), rcdRemote(fileHeader("DVD", "Custom", "My player"), {"PLAY\t\t12"}));
    storeFile("user.rcd", rcdRemote(fileHeader("USER", nullptr, "Plug remote", "{PLUGIN-1}"), {}));
  }
  void TearDown() override {
    CTlxPcRemoconIf::bDelete();
    RcnDatabaseTest::TearDown();
  }

  // The learned file of the custom maker's model `number`.
  std::string learnedFile(int number) const {
    char name[32];
    std::snprintf(name, sizeof name, "%s%04d.rcd", region_.customPrefix.c_str(), number);
    return name;
  }

  // Makes the region the resource handle, creates the interface and gives
  // it the recording windows.
  CTlxPcRemoconIf& create() {
    region(region_);
    CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pCreate();
    EXPECT_NE(nullptr, remocon);
    auto factory = std::make_unique<RecordingFactory>(recorder_);
    windows_ = factory.get();
    remocon->vSetWindowFactory(std::move(factory));
    return *remocon;
  }

  RcnRegionTables region_ = kInterfaceRegion;
  Transcript transcript_;
  // Where the windows record; the transcript unless a test routes it.
  Recorder recorder_ = transcript_.recorder();
  RecordingFactory* windows_ = nullptr;  // owned by the interface
};

}  // namespace rcn_test
