#include "app/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>

#include "mfc/afxwin.h"

namespace {

// The signal's self-pipe: the handler writes a byte, the user-interface
// thread reads it. Both ends stay open for the process's life.
int g_pipe[2] = {-1, -1};
QPointer<QSocketNotifier> g_reader;

void OnTerminate(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void vEndSession() {
  char bytes[64];
  while (read(g_pipe[0], bytes, sizeof(bytes)) > 0) {
  }
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && IsWindow(main->GetSafeHwnd())) main->SendMessage(WM_QUERYENDSESSION, 0, 0);
}

}  // namespace

void vTlxAppWatchSessionEnd() {
  if (g_pipe[0] < 0) {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
  }
  if (g_reader != nullptr || QCoreApplication::instance() == nullptr) return;
  g_reader = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(g_reader, &QSocketNotifier::activated, [] { vEndSession(); });
}
