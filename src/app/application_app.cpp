/*
 * Application object for the player. InitInstance checks the single-instance mutex and starts OLE,
 * the control container and the session-end watch. It then creates the main frame and hands it the
 * mutex to hold. bCheckSingleInstance classifies the CreateMutexW result and lets bStartsInstance
 * decide, given StartKeysNow(), whether this start goes ahead; when it does not, it notifies the
 * user and brings the running player's window forward. ExitInstance turns a recorded run failure
 * into kExitRunFailed.
 */
#include "app/application_app.h"

#include "app/about_dlg.h"
#include "app/instance_rule.h"
#include "app/main_frame.h"
#include "app/session_end.h"
#include "app/shell_failure.h"
#include "app/shell_ids.h"
#include "messages/tlx_pc_message.h"
#include "win32/named_mutex.h"
#include "win32/synch.h"

BEGIN_MESSAGE_MAP(CTlxPcApplicationApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CTlxPcApplicationApp::CTlxPcApplicationApp() : CWinApp(kInstanceMutexName) {}

BOOL CTlxPcApplicationApp::InitInstance() {
  InitCommonControls();
  CWinApp::InitInstance();
  HANDLE mutex = nullptr;
  if (!bCheckSingleInstance(mutex)) return FALSE;
  if (!AfxOleInit()) {
    vShowFailure(kIdsOleFailed, nullptr);
    CloseHandle(mutex);
    return FALSE;
  }
  AfxEnableControlContainer();
  vTlxAppWatchSessionEnd();

  auto* frame = new CMainFrame;
  m_pMainWnd = frame;
  // A frame that refused its creation is gone already, and so is the main
  // window: the run ends at once.
  if (!frame->LoadFrame(kIdrMainFrame, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    // No frame holds the mutex yet, so it is closed here.
    CloseHandle(mutex);
    return TRUE;
  }
  // From here the frame owns the handle.
  frame->vSetInstanceMutex(mutex);
  return TRUE;
}

int CTlxPcApplicationApp::ExitInstance() {
  const int code = CWinApp::ExitInstance();
  // A recorded failure overrides the code that CWinApp returns.
  return m_bRunFailed ? kExitRunFailed : code;
}

void CTlxPcApplicationApp::vSetRunFailed() { m_bRunFailed = true; }

BOOL CTlxPcApplicationApp::bCheckSingleInstance(HANDLE& mutex) {
  mutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
  // GetLastError is read straight after CreateMutexW, which returns a handle to an existing mutex
  // while reporting ERROR_ALREADY_EXISTS.
  const eInstanceMutex found = mutex == nullptr                         ? eInstanceMutex::kFailed
                               : GetLastError() == ERROR_ALREADY_EXISTS ? eInstanceMutex::kExisted
                                                                        : eInstanceMutex::kCreated;
  if (bStartsInstance(found, StartKeysNow())) return TRUE;
  nTlxPcMessageBoxEx(kIdsAlreadyRunning, MB_ICONINFORMATION, nullptr, nullptr);
  CString title;
  title.LoadString(kIdsMainWindowTitle);
  if (HWND running = tlx::mfc::FindWindowOfOtherProcess(title)) {
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetActiveWindow(running);
  }
  // The handle to the other player's mutex is closed so this process does not keep it open.
  if (mutex != nullptr) CloseHandle(mutex);
  mutex = nullptr;
  return FALSE;
}

void CTlxPcApplicationApp::OnAppAbout() {
  CTlxPcAppAboutDlg about;
  about.DoModal();
}
