#include "wizard/connect_dlg_port.h"

#include <utility>

namespace {

TlxPcWzdConnectDlgCreator& Creator() {
  static TlxPcWzdConnectDlgCreator creator;
  return creator;
}

}  // namespace

TlxPcWzdConnectDlgCreator TlxPcWzdSetConnectDlgCreator(TlxPcWzdConnectDlgCreator creator) {
  return std::exchange(Creator(), std::move(creator));
}

std::unique_ptr<CTlxPcWzdConnectDlgPort> TlxPcWzdCreateConnectDlg() {
  return Creator() ? Creator()() : nullptr;
}
