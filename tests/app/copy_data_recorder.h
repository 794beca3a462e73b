// A window of another program, as its proxy stands in this process: it
// records the copy-data blocks it gets (replies and notices).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "support/gui_app.h"

namespace app_test {

class CopyDataRecorder : public CWnd {
 public:
  struct Block {
    HWND from;
    ULONG_PTR id;
    DWORD size;
    std::string text;
  };
  CopyDataRecorder() {
    mfc_test::EnsureApp();
    CreateEx(0, nullptr, u"sender", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Block& block : blocks) texts.push_back(block.text);
    return texts;
  }
  std::vector<Block> blocks;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_COPYDATA) return CWnd::WindowProc(message, wParam, lParam);
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const char*>(record->lpData);
    blocks.push_back(Block{reinterpret_cast<HWND>(wParam), record->dwData, record->cbData,
                           std::string(bytes, strnlen(bytes, record->cbData))});
    return TRUE;
  }
};

}  // namespace app_test
