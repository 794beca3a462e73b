/*
 * Shared fixture for the remote set-up page tests. It points the resource directory at the fixture
 * bundle before the base suite set-up runs, then creates the remote control interface in each test
 * and deletes it afterwards. It reads and writes the four remote indices through the wizard's data
 * manager. It also turns the link's recorded configuration calls into notice strings, and NoticeOf
 * builds matching strings from all-indices so the tests can compare the two directly.
 */
#include "remote_pages.h"

#include <cstdlib>
#include <cstring>

#include "link/tlx_bcf.h"
#include "remote/data/rcn_read_data.h"
#include "settings/tlx_pc_setup_connect_info.h"
#include "settings/tlx_pc_setup_data_manager.h"

namespace wizard_test {

namespace {

// The remote commander's function bit of a base station that takes its
// remotes' settings (BASESETINFO::IsRemoteConfigSharingAvailable).
constexpr int kRemoteSharing = 0x2;
// A device of the configuration block named by its ids, and the ids of no
// device.
constexpr uint8_t kEquipById = 1;
// A by-id device whose maker and model both equal this is shown as "none".
constexpr uint16_t kNoEquip = 0xFFFF;

}  // namespace

void RemotePagesTest::SetUpTestSuite() {
  // The region's bundle with the fixture's made-up remotes.
  setenv("TLX_RESOURCE_DIR", TLX_REGION_FIXTURE_DIR, 1);
  PagesTest::SetUpTestSuite();
}

void RemotePagesTest::SetUp() {
  PagesTest::SetUp();
  // Paired with bDelete in TearDown, so each test starts with a new instance.
  remocon_ = CTlxPcRemoconIf::pCreate();
  ASSERT_NE(remocon_, nullptr);
}

void RemotePagesTest::TearDown() {
  CTlxPcRemoconIf::bDelete();
  PagesTest::TearDown();
}

void RemotePagesTest::SetIndices(RemoconIndices indices) { wizard_->pGetDataMng()->vSetRemoconIndex(indices.data()); }

RemoconIndices RemotePagesTest::GetIndices() {
  RemoconIndices indices{};
  wizard_->pGetDataMng()->vGetRemoconIndex(indices.data());
  return indices;
}

std::string RemotePagesTest::PowerCodeOf(int allIndex) {
  CTlxPcRcnReadData database;
  EXPECT_TRUE(database.tlxRcnLoad());
  std::vector<RcnIrCode> codes;
  EXPECT_TRUE(database.tlxRcnGetPowerCodes(allIndex, codes, 1)) << allIndex;
  // No power code gives an empty string, which never equals a sent command.
  if (codes.empty()) return "";
  // Copies exactly length() bytes, so any zero bytes inside the code are kept.
  return std::string(reinterpret_cast<const char*>(codes.front().data()), static_cast<size_t>(codes.front().length()));
}

void RemotePagesTest::UseBaseSharingRemotes() {
  BASESETINFO record;
  record.strIpAddr = u"10.0.0.1";
  record.strPortNum = u"5021";
  record.nRcomFunctions = kRemoteSharing;
  const CONNECTHISTORY_ENTRY entry{u"10.0.0.1", u"5021", u""};
  ASSERT_TRUE(wizard_->pGetDataMng()->GetConnInfo()->bAddHistory(entry, record));
}

std::vector<std::string> RemotePagesTest::Notices() const {
  std::vector<std::string> notices;
  for (const auto& call : link_.CallsOf("tlxUiRcomMgr_SetConfig")) {
    UIRCOM_CONFIG block{};
    // A call of another size is reported by its byte count instead of being copied, so the memcpy
    // below never reads past the recorded bytes.
    if (call.bytes.size() != sizeof block) {
      notices.push_back("a block of " + std::to_string(call.bytes.size()) + " bytes");
      continue;
    }
    std::memcpy(&block, call.bytes.data(), sizeof block);
    std::string notice = "input " + std::to_string(block.input) + ":";
    // Only the first two devices of the block are read; NoticeOf builds the same two.
    for (int n = 0; n < 2; ++n) {
      const UIRCOM_CONFIG_EQUIP& device = block.equip[n];
      notice += n == 0 ? " " : ", ";
      if (device.kind == kEquipById && device.makerId == kNoEquip && device.modelId == kNoEquip) {
        notice += "none";
      } else if (device.kind == kEquipById) {
        notice += std::to_string(device.makerId) + "/" + std::to_string(device.modelId);
      } else {
        // strnlen stops at the field size when a name fills its field without a terminating zero.
        notice += std::string(device.makerName, strnlen(device.makerName, sizeof device.makerName)) + "/" +
                  std::string(device.modelName, strnlen(device.modelName, sizeof device.modelName));
      }
    }
    notices.push_back(notice);
  }
  return notices;
}

std::string RemotePagesTest::NoticeOf(int input, int device1, int device2) {
  std::string notice = "input " + std::to_string(input) + ":";
  const int devices[2] = {device1, device2};
  for (int n = 0; n < 2; ++n) {
    const int allIndex = devices[n];
    notice += n == 0 ? " " : ", ";
    int maker = 0;
    int model = 0;
    if (allIndex == -1) {
      notice += "none";
    } else if (remocon_->bGetMakeModelIdFromAllIndex(allIndex, &maker, &model)) {
      notice += std::to_string(maker) + "/" + std::to_string(model);
    } else {
      // Notices never produces "unknown", so an all-index with no maker and model makes the
      // comparison fail.
      notice += "unknown " + std::to_string(allIndex);
    }
  }
  return notice;
}

bool RemotePagesTest::Shown(CWnd& page, UINT id) {
  CWnd* control = page.GetDlgItem(static_cast<int>(id));
  return control != nullptr && control->IsWindowVisible();
}

std::string RemotePagesTest::TextOf(CWnd& page, UINT id) {
  CString text;
  // A missing control gives an empty string.
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id))) control->GetWindowText(text);
  return text.ToUtf8();
}

// Returns the wizard's own array, so writes through it change the choices the pages read.
int* RemotePagesTest::Choices(CTlxPcWzdFrameDlg& frame) { return frame.pGetWizardInfo()->nRemoconChoice; }

}  // namespace wizard_test
