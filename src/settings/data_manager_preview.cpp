// The settings model's previews: while the player is connected, a channel or
// picture the user chooses is posted to the main window at once. The record
// travels with the message; the window frees it, and a record that is not
// delivered is freed here or by the post's disposer.
#include <algorithm>
#include <memory>

#include "mfc/win_thread.h"
#include "settings/tlx_pc_setup_data_manager.h"

namespace {

// Posts the record to the application's main window, which takes it over.
template <typename Record>
void PostToMainWindow(UINT message, std::unique_ptr<Record> record) {
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr) return;
  const WPARAM wParam = reinterpret_cast<WPARAM>(record.get());
  const auto dispose = [](WPARAM undelivered, LPARAM) { delete reinterpret_cast<Record*>(undelivered); };
  if (main->PostMessage(message, wParam, 0, dispose)) record.release();
}

}  // namespace

void CTlxPcSetUpDataManager::vChangeChannel(const STLXPC_SETUP_JP_CHANNEL_CONFIG* config) {
  if (config == nullptr || m_nRavixStatus != 0) return;
  auto record = std::make_unique<CTlxPcCmnWmNotifySetChNumber>();
  record->m_nIndex = config->nSelectChannel;
  record->m_nChNumber = config->nChNumber;
  record->m_nSecondChNumber = config->nChNumber2;
  const int length = std::min(config->strChLabel.GetLength(), CTlxPcCmnWmNotifySetChNumber::kLabelLength - 1);
  std::copy_n(static_cast<const WCHAR*>(config->strChLabel), length, record->m_szLabel);
  PostToMainWindow(WM_TLXAPP_SETCHNUMBER, std::move(record));
}

void CTlxPcSetUpDataManager::vChangePicture(const STLXPC_SETUP_PICTURE* picture) {
  if (picture == nullptr || m_nRavixStatus != 0) return;
  PostToMainWindow(WM_TLXAPP_SETPICTURECTRL, std::make_unique<STLXPC_SETUP_PICTURE>(*picture));
}
