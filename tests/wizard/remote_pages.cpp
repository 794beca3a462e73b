#include "remote_pages.h"

#include <cstdlib>

#include "settings/tlx_pc_setup_data_manager.h"

namespace wizard_test {

void RemotePagesTest::SetUpTestSuite() {
  // The region's bundle with the fixture's made-up remotes.
  setenv("TLX_RESOURCE_DIR", TLX_REGION_FIXTURE_DIR, 1);
  PagesTest::SetUpTestSuite();
}

void RemotePagesTest::SetUp() {
  PagesTest::SetUp();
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
  const size_t before = link_.CallsOf("tlxUiRcomMgr_SendCommand").size();
  EXPECT_TRUE(remocon_->bSendPowerON(allIndex));
  const auto calls = link_.CallsOf("tlxUiRcomMgr_SendCommand");
  EXPECT_GT(calls.size(), before);
  return calls.size() > before ? calls[before].bytes : "";
}

bool RemotePagesTest::Shown(CWnd& page, UINT id) {
  CWnd* control = page.GetDlgItem(static_cast<int>(id));
  return control != nullptr && control->IsWindowVisible();
}

std::string RemotePagesTest::TextOf(CWnd& page, UINT id) {
  CString text;
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id))) control->GetWindowText(text);
  return text.ToUtf8();
}

int* RemotePagesTest::Choices(CTlxPcWzdFrameDlg& frame) { return frame.pGetWizardInfo()->nRemoconChoice; }

}  // namespace wizard_test
