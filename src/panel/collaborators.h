// The panel's collaborators: one table of functions through which the panel
// creates and deletes what it owns (the two stream objects, the settings,
// wizard and remote-control interfaces, its windows), reads the time and
// reaches the panel facade from its windows. The defaults are the real
// libraries; a test installs a table of fakes before the panel is created and
// takes it out after the panel is gone, so the controller and its windows run
// deterministically through their real entry points.
//
// The settings, wizard and remote-control interfaces are bound through
// their adapters (panel/port_adapters.h); the panel treats an empty entry of
// a test's table as an interface that could not be created. The default
// panel entry is the panel facade while one exists.
#pragma once

#include <functional>

#include "mfc/afxwin.h"
#include "panel/panel_clock.h"
#include "panel/panel_ports.h"
#include "panel/panel_windows.h"

class CTlxPcStmModeIf;
class CTlxPcCmnErrInfo;

// The panel facade as its windows reach it: the keyboard shortcuts, the last
// error and the interfaces the windows ask where the player's dialogs are.
class CTlxPcPanelHost {
 public:
  virtual ~CTlxPcPanelHost() = default;
  // 1 consumed, 2 failed (the last error says why), else not a shortcut.
  virtual int nHotKeyEvent(MSG* msg) = 0;
  virtual void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) = 0;
  // The interfaces the panel holds now; null while it holds none.
  virtual CTlxPcPanelSetUpPort* pGetSetUp() = 0;
  virtual CTlxPcPanelWizardPort* pGetWizard() = 0;
  virtual CTlxPcPanelRemoconPort* pGetRemocon() = 0;
  // What the windows ask of the controller: user activity (the panel windows
  // stay longer); whether the frame stays above other windows; the remote
  // window closed, its position kept (FALSE: the last error says why); the
  // busy dialog run in `mode` with the panel's transparency, answering its
  // result. User-interface thread.
  virtual BOOL bNotifyExtendTimer() = 0;
  virtual BOOL bGetTopMostWindowStatus() = 0;
  virtual BOOL bCloseRemocon() = 0;
  virtual int nRunBusy(int mode) = 0;
};

struct STLXPC_PANEL_COLLABORATORS {
  // The live stream (given the application's registry path) and the file
  // stream; null when they cannot be made. Both go with vDeleteStream.
  std::function<CTlxPcStmModeIf*(const WCHAR* registryPath)> pCreateRavixStream;
  std::function<CTlxPcStmModeIf*()> pCreateFileStream;
  std::function<void(CTlxPcStmModeIf* stream)> vDeleteStream;
  // The three interfaces: create answers the port (null on failure), delete
  // answers the interface's own delete result.
  std::function<CTlxPcPanelSetUpPort*()> pCreateSetUp;
  std::function<BOOL()> bDeleteSetUp;
  std::function<CTlxPcPanelWizardPort*()> pCreateWizard;
  std::function<BOOL()> bDeleteWizard;
  std::function<CTlxPcPanelRemoconPort*()> pCreateRemocon;
  std::function<BOOL()> bDeleteRemocon;
  // The panel's windows and cursor hider; never null.
  CTlxPcPanelWindowFactory* pWindows = nullptr;
  // The time; never null.
  CTlxPcPanelClock* pClock = nullptr;
  // The panel facade, null while there is none (an empty entry: none).
  std::function<CTlxPcPanelHost*()> pGetPanel;
  // Winsock and COM as the panel starts and ends them: WSAStartup (0 on
  // success), WSACleanup, CoInitialize and CoUninitialize; never empty.
  std::function<int()> nWSAStartup;
  std::function<int()> nWSACleanup;
  std::function<HRESULT()> hCoInitialize;
  std::function<void()> vCoUninitialize;
  // Tests only: asked before each step of the panel's creation that makes an
  // object of the panel's own (the controller thread, line 474; the
  // panel-hiding watcher, 608; the mouse poll, 619) with the step's failure
  // line; TRUE makes the step fail as if the object could not be made. An
  // empty entry fails nothing.
  std::function<BOOL(int line)> bCreateStepFails;
};

// The table in use: the defaults unless one was installed. Any thread.
const STLXPC_PANEL_COLLABORATORS& TlxPcPanelGetCollaborators();
// Puts `table` in use (null: the defaults again) and returns the table that
// was in use. The table must outlive its use: install it before the panel
// starts and take it out after the panel is gone.
const STLXPC_PANEL_COLLABORATORS* TlxPcPanelSetCollaborators(const STLXPC_PANEL_COLLABORATORS* table);
// The facade of the table in use, null when there is none.
CTlxPcPanelHost* TlxPcPanelGetHost();
