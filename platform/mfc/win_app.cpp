/*
 * Keeps the application object and runs its main loop. Constructing a CWinApp makes it the object
 * AfxGetApp returns and the GUI thread's object. AfxWinMain makes a QApplication only when none
 * exists, starts the pump, then calls InitInstance and, if that succeeds, Run. Run needs a live
 * main window and spins a Qt event loop until MainWindowDestroyed quits it, ending through
 * ExitInstance either way.
 */
#include "mfc/win_app.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <memory>

#include "com/class_registry.h"
#include "mfc/internal/message_pump.h"
#include "mfc/wnd.h"

namespace tlx::mfc {
void SetGuiThreadObject(CWinThread* thread);
}  // namespace tlx::mfc

namespace {
CWinApp* g_app = nullptr;
}  // namespace

CWinApp::CWinApp(const WCHAR* appName) : m_pszAppName(appName) {
  m_bAutoDelete = FALSE;
  g_app = this;
  tlx::mfc::SetGuiThreadObject(this);
}

CWinApp::~CWinApp() {
  if (g_app == this) {
    g_app = nullptr;
    tlx::mfc::SetGuiThreadObject(nullptr);
  }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

int CWinApp::Run() {
  tlx::mfc::AssertGuiThread();
  if (m_pMainWnd == nullptr || !IsWindow(m_pMainWnd->m_hWnd)) return ExitInstance();
  QEventLoop loop;
  m_pLoop = &loop;
  // One above the level Run starts at, so any loop opened inside it reads as modal in InModalLoop.
  m_nRunLoopLevel = QThread::currentThread()->loopLevel() + 1;
  loop.exec();
  m_pLoop = nullptr;
  m_nRunLoopLevel = 0;
  return ExitInstance();
}

BOOL CWinApp::InModalLoop() const {
  return QThread::currentThread()->loopLevel() > m_nRunLoopLevel ? TRUE : FALSE;
}

void CWinApp::MainWindowDestroyed() {
  m_pMainWnd = nullptr;
  if (m_pLoop != nullptr) m_pLoop->quit();
}

CWinApp* AfxGetApp() { return g_app; }

BOOL AfxOleInit() { return SUCCEEDED(CoInitialize(nullptr)) ? TRUE : FALSE; }

void AfxEnableControlContainer() {}

int AfxWinMain(int argc, char** argv) {
  std::unique_ptr<QApplication> owned;
  if (QCoreApplication::instance() == nullptr) owned = std::make_unique<QApplication>(argc, argv);
  tlx::mfc::StartPump();
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
