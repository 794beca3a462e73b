/*
 * RegisterPlayer swaps in a scripted message presenter, starts the link library, runs the settings
 * steps, and calls the link library's cleanup whatever those steps returned. Its result is the
 * first failure found: a settings step, then a non-zero cleanup, then any message box shown.
 * RegisterThroughSettings returns "" or a description of the first step that failed, and it
 * deletes the settings interface on every return.
 */
#include "support/registered_player.h"

#include <memory>

#include "link/tlx_bcf.h"
#include "messages/presenter.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_if.h"
#include "support/gui_app.h"

namespace tlx::test {
namespace {

// The registration's steps through the settings library, with the link
// library started.
std::string RegisterThroughSettings(const PeerProcess& peer, const std::u16string& baseId) {
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pCreate();
  if (setUp == nullptr) return "the settings interface could not be made";
  // The destructor of this local calls bDelete on every return below, failed ones included, once
  // pCreate has succeeded.
  struct Release {
    ~Release() { CTlxPcSetUpIF::bDelete(); }
  } release;
  if (!setUp->bLoad()) return "the settings did not load";
  CTlxPcSetUpDataManager& model = *setUp->pGetDataMng();

  STLXPC_SETUP_PC_RAVIX_INFO monitored;
  monitored.strIpAddr = u"127.0.0.1";
  monitored.nPort = peer.port();
  monitored.strBaseId = baseId.c_str();
  model.vSetMonitorRavixPortInfo(monitored);
  // As the connect dialog leaves a base station chosen from its list: the
  // history's first entry.
  BASESETINFO chosen;
  chosen.strIpAddr = u"127.0.0.1";
  // strPortNum of chosen is read on the next line, so the port is set through SetPortNum first.
  chosen.SetPortNum(peer.port());
  if (!model.GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{chosen.strIpAddr, chosen.strPortNum, u""}, chosen)) {
    return "the base station did not enter the connection history";
  }

  // Only 0 counts as success here, and the registration status must read 1 afterwards.
  const int registered = setUp->nRegisterAuto(nullptr, 0, nullptr, false);
  if (registered != 0) return "the easy registration returned " + std::to_string(registered);
  if (setUp->nGetEntryRegistStatus() != 1) return "the registration status is not 1";

  // The registration status and the history stay the settings' own until
  // written; the current base then goes over what that wrote.
  if (!setUp->bSave()) return "the settings could not be written";
  if (!model.GetConnInfo()->bSave()) return "the connection history could not be written";
  BASESETINFO current;
  if (!model.bGetCurBaseSet(&current, nullptr)) return "the current base could not be read";
  current.bAutoConnect = true;
  if (!model.bSaveCurBaseSet(&current, nullptr, false)) return "the current base could not be saved";
  return "";
}

}  // namespace

std::string RegisterPlayer(const PeerProcess& peer, const std::u16string& baseId, int modelId) {
  mfc_test::EnsureApp();
  const auto presenter = std::make_shared<messages::ScriptedPresenter>();
  struct Restore {
    std::shared_ptr<messages::Presenter> previous;
    ~Restore() { messages::SetPresenter(previous); }
  } restore{messages::SetPresenter(presenter)};
  // Six options, the region model first and the rest zero.
  int options[6] = {modelId, 0, 0, 0, 0, 0};
  if (tlxInit(options) != 0) return "the link library did not start";
  std::string failed = RegisterThroughSettings(peer, baseId);
  // Cleanup runs even when a settings step failed, but a failed step's text takes precedence over
  // the cleanup's status.
  const int ended = tlxCleanup();
  if (failed.empty() && ended != 0) failed = "the link library's cleanup returned " + std::to_string(ended);
  // Checked after cleanup, so boxes shown during cleanup count too.
  if (failed.empty() && !presenter->shown().empty()) {
    failed = std::to_string(presenter->shown().size()) + " message boxes showed, the first message " +
             std::to_string(presenter->shown().front().id);
  }
  return failed;
}

}  // namespace tlx::test
