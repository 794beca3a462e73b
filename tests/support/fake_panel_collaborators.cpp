/*
 * Implements the test host and the collaborator table of fakes. The constructor points the host at
 * the three port fakes and fills each table slot with a pointer to a fake or a lambda that records
 * the call and answers from a flag or script. It then installs the table, keeping the one it
 * replaced, and the destructor puts that one back. Host members record each call and answer from
 * their script; the last error and the ports are read under the lock their setters take.
 */
#include "support/fake_panel_collaborators.h"

namespace tlx::test {

namespace {

// Create records "pCreate" in the port's log and answers the port unless it
// is to fail; delete records "bDelete" and answers its script (TRUE unless
// set).
template <typename Port, typename Fake>
void BindPort(std::function<Port*()>& create, std::function<BOOL()>& remove, Fake& port, const bool& fail) {
  // Both lambdas hold references to the fake and to its fail flag, so a flag changed after
  // construction applies to the next create, and the create is recorded even when it fails.
  create = [&port, &fail]() -> Port* {
    port.Log().Record("pCreate");
    return fail ? nullptr : &port;
  };
  // Delete takes no pointer; its answer comes from the port's own script under "bDelete", so a
  // test scripts it on that port's Answers.
  remove = [&port]() -> BOOL {
    port.Log().Record("bDelete");
    return static_cast<BOOL>(port.Answers().Next("bDelete", TRUE));
  };
}

}  // namespace

void FakePanelHost::SetLastError(const CTlxPcCmnErrInfo& info) {
  std::lock_guard lock(mutex_);
  lastError_ = info;
}

void FakePanelHost::SetPorts(CTlxPcPanelSetUpPort* setUp, CTlxPcPanelWizardPort* wizard,
                             CTlxPcPanelRemoconPort* remocon) {
  std::lock_guard lock(mutex_);
  setUp_ = setUp;
  wizard_ = wizard;
  remocon_ = remocon;
}

int FakePanelHost::nHotKeyEvent(MSG* msg) {
  // Requires a non-null msg; message, wParam and lParam are recorded in that order, which is the
  // order tests match on.
  log_.Record("nHotKeyEvent", {msg->message, static_cast<intptr_t>(msg->wParam), msg->lParam});
  return static_cast<int>(answers_.Next("nHotKeyEvent", 0));
}

void FakePanelHost::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) {
  log_.Record("vGetLastErrorInfo");
  std::lock_guard lock(mutex_);
  info = lastError_;
}

CTlxPcPanelSetUpPort* FakePanelHost::pGetSetUp() {
  std::lock_guard lock(mutex_);
  return setUp_;
}

CTlxPcPanelWizardPort* FakePanelHost::pGetWizard() {
  std::lock_guard lock(mutex_);
  return wizard_;
}

CTlxPcPanelRemoconPort* FakePanelHost::pGetRemocon() {
  std::lock_guard lock(mutex_);
  return remocon_;
}

BOOL FakePanelHost::bNotifyExtendTimer() {
  log_.Record("bNotifyExtendTimer");
  return static_cast<BOOL>(answers_.Next("bNotifyExtendTimer", TRUE));
}

BOOL FakePanelHost::bGetTopMostWindowStatus() {
  log_.Record("bGetTopMostWindowStatus");
  return static_cast<BOOL>(answers_.Next("bGetTopMostWindowStatus", FALSE));
}

BOOL FakePanelHost::bCloseRemocon() {
  log_.Record("bCloseRemocon");
  return static_cast<BOOL>(answers_.Next("bCloseRemocon", TRUE));
}

int FakePanelHost::nRunBusy(int mode) {
  log_.Record("nRunBusy", {mode});
  return static_cast<int>(answers_.Next("nRunBusy", 0));
}

FakePanelCollaborators::FakePanelCollaborators() {
  // The host is bound to the port fakes first, so pGetSetUp and its siblings answer these members
  // rather than null.
  host.SetPorts(&setUp, &wizard, &remocon);
  // Every lambda captures this, so a copy would install slots that still point at the original;
  // this is why copying is deleted.
  table_.pCreateRavixStream = [this](const WCHAR* registryPath) -> CTlxPcStmModeIf* {
    ravix.Log().Record("create", {}, registryPath != nullptr ? std::u16string(registryPath) : std::u16string());
    return failRavix ? nullptr : &ravix;
  };
  table_.pCreateFileStream = [this]() -> CTlxPcStmModeIf* {
    file.Log().Record("create");
    return failFile ? nullptr : &file;
  };
  // The stream is only recorded, not freed, so its log stays readable afterwards; the cast holds
  // because the two creates above hand out only the two fake streams.
  table_.vDeleteStream = [](CTlxPcStmModeIf* stream) {
    static_cast<FakePanelStream*>(stream)->Log().Record("vDeleteStream");
  };
  BindPort(table_.pCreateSetUp, table_.bDeleteSetUp, setUp, failSetUp);
  BindPort(table_.pCreateWizard, table_.bDeleteWizard, wizard, failWizard);
  BindPort(table_.pCreateRemocon, table_.bDeleteRemocon, remocon, failRemocon);
  table_.pWindows = &windows;
  table_.pClock = &clock;
  // While hostBound is false the table answers null, so a test can run the panel before its facade
  // exists.
  table_.pGetPanel = [this]() -> CTlxPcPanelHost* { return hostBound ? &host : nullptr; };
  table_.nWSAStartup = [this] {
    platform.Record("WSAStartup");
    return failWSAStartup ? 10091 : 0;
  };
  table_.nWSACleanup = [this] {
    platform.Record("WSACleanup");
    return 0;
  };
  table_.hCoInitialize = [this] {
    platform.Record("CoInitialize");
    return failCoInitialize ? E_FAIL : S_OK;
  };
  table_.vCoUninitialize = [this] { platform.Record("CoUninitialize"); };
  // Only the step whose line equals failStep reports failure; every other step succeeds.
  table_.bCreateStepFails = [this](int line) -> BOOL { return line == failStep; };
  // The destructor restores the previous table before the fake members are destroyed, so no
  // installed slot outlives its fake.
  previous_ = TlxPcPanelSetCollaborators(&table_);
}

FakePanelCollaborators::~FakePanelCollaborators() { TlxPcPanelSetCollaborators(previous_); }

}  // namespace tlx::test
