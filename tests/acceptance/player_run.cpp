#include "acceptance/player_run.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/tlx_pc_application.h"

namespace tlx::test {
namespace {

constexpr milliseconds kPoll(10);
// How long the entry may run on after the driver has ended.
constexpr milliseconds kEndBound(30000);

// Wakes the GUI thread for the driver's queue. Its one call is made by name,
// so the queued call is Qt's own and holds nothing of the driver's thread:
// the work goes through the queue under the driver's lock alone.
class Receiver : public QObject {
  Q_OBJECT
 public:
  explicit Receiver(std::function<void()> wake) : wake_(std::move(wake)) {}
  Q_INVOKABLE void Wake() { wake_(); }

 private:
  std::function<void()> wake_;
};

BOOL CollectWindow(HWND hwnd, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

}  // namespace

// One piece of work for the GUI thread. A call the driver gave up on before
// it began never runs.
struct PlayerDriver::Call {
  enum class State { kQueued, kRunning, kDone, kDropped };
  std::mutex lock;
  std::condition_variable changed;
  State state = State::kQueued;
  std::function<void()> work;
};

PlayerDriver::PlayerDriver() : receiver_(std::make_unique<Receiver>([this] { RunQueued(); })) {}

PlayerDriver::~PlayerDriver() = default;

bool PlayerDriver::WaitUntil(const std::function<bool()>& done, milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

std::vector<HWND> PlayerDriver::VisibleWindows() {
  std::vector<HWND> all;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> visible;
  for (HWND hwnd : all) {
    if (IsWindowVisible(hwnd)) visible.push_back(hwnd);
  }
  return visible;
}

std::vector<HWND> PlayerDriver::ChildWindows(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND PlayerDriver::WaitForWindow(const std::function<bool(HWND)>& match, milliseconds timeout) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND hwnd : VisibleWindows()) {
          if (match(hwnd)) {
            found = hwnd;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

bool PlayerDriver::Run(const std::function<void()>& work, milliseconds timeout, bool started) {
  auto call = std::make_shared<Call>();
  {
    std::lock_guard lock(lock_);
    call->work = work;
    queue_.push_back(call);
  }
  QMetaObject::invokeMethod(receiver_.get(), "Wake", Qt::QueuedConnection);
  std::unique_lock lock(call->lock);
  const auto begun = [&] { return call->state != Call::State::kQueued; };
  if (!call->changed.wait_for(lock, timeout, begun)) {
    call->state = Call::State::kDropped;
    return false;
  }
  // Begun: work that does not open a modal dialog returns soon.
  if (!started) call->changed.wait(lock, [&] { return call->state == Call::State::kDone; });
  return true;
}

void PlayerDriver::RunQueued() {
  for (;;) {
    std::shared_ptr<Call> call;
    {
      std::lock_guard lock(lock_);
      if (queue_.empty()) return;
      call = std::move(queue_.front());
      queue_.pop_front();
    }
    {
      std::lock_guard lock(call->lock);
      if (call->state != Call::State::kQueued) continue;
      call->state = Call::State::kRunning;
    }
    call->changed.notify_all();
    // A call that opens a modal dialog runs the later ones from its loop.
    call->work();
    {
      std::lock_guard lock(call->lock);
      call->state = Call::State::kDone;
    }
    call->changed.notify_all();
  }
}

bool PlayerDriver::OnGui(const std::function<void()>& work, milliseconds timeout) {
  return Run(work, timeout, false);
}

bool PlayerDriver::IsOfClass(HWND hwnd, const char* className) {
  bool is = false;
  OnGui([&] {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    if (wnd == nullptr) return;
    for (const CRuntimeClass* c = wnd->GetRuntimeClass(); c != nullptr && !is; c = c->m_pBaseClass) {
      is = std::string(c->m_lpszClassName) == className;
    }
  });
  return is;
}

namespace {

// Where a click on the control `id` of `dialog` at `at` (its middle when
// null) lands in its top-level window, once the mouse would reach it there:
// the control shown and enabled, its window blocked by no modal one, and no
// other control over that point. GUI thread.
std::optional<QPoint> ClickPoint(HWND dialog, int id, const std::optional<POINT>& at, QWidget** top) {
  CWnd* wnd = CWnd::FromHandle(dialog);
  CWnd* control = wnd != nullptr ? wnd->GetDlgItem(id) : nullptr;
  if (control == nullptr || !control->IsWindowVisible() || !control->IsWindowEnabled()) return std::nullopt;
  QWidget* widget = control->GetWidget();
  if (widget == nullptr || !widget->isEnabled()) return std::nullopt;
  *top = widget->window();
  if ((*top)->windowHandle() == nullptr) return std::nullopt;
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != *top) return std::nullopt;
  const POINT origin = control->ClientOrigin();
  const QPoint where = widget->mapTo(*top, at ? QPoint(origin.x + at->x, origin.y + at->y)
                                              : QPoint(widget->width() / 2, widget->height() / 2));
  const QWidget* hit = (*top)->childAt(where);
  if (hit != widget && !widget->isAncestorOf(hit)) return std::nullopt;
  return where;
}

}  // namespace

bool PlayerDriver::Click(HWND dialog, int id, const POINT* at) {
  const std::optional<POINT> point = at != nullptr ? std::optional<POINT>(*at) : std::nullopt;
  bool ready = false;
  WaitUntil(
      [&] {
        OnGui([&] {
          QWidget* top = nullptr;
          ready = ClickPoint(dialog, id, point, &top).has_value();
        });
        return ready;
      },
      milliseconds(10000));
  if (!ready) return false;
  // Through the top-level window, as the mouse's own click: Qt finds the
  // widget under it (a list's rows). The control is looked up again at the
  // click: it may have gone meanwhile.
  return Run(
      [dialog, id, point] {
        QWidget* top = nullptr;
        if (const std::optional<QPoint> where = ClickPoint(dialog, id, point, &top)) {
          QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, *where);
        }
      },
      milliseconds(10000), true);
}

bool PlayerDriver::Key(HWND window, int key, int modifiers) {
  if (!IsWindow(window)) return false;
  return Run(
      [window, key, modifiers] {
        CWnd* wnd = CWnd::FromHandle(window);
        if (wnd == nullptr || wnd->GetWidget() == nullptr) return;
        QWidget* own = wnd->GetWidget();
        // The focus of the window's top-level window, also while another
        // window is the active one.
        QWidget* focus = own->window()->focusWidget();
        QWidget* target = focus != nullptr && (focus == own || own->isAncestorOf(focus)) ? focus : own;
        QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
      },
      milliseconds(10000), true);
}

int RunPlayer(const std::u16string& commandLine, const std::function<void(PlayerDriver&)>& drive) {
  static char program[] = "tlxplayer";
  static char* argv[] = {program, nullptr};
  static int argc = 1;
  std::unique_ptr<QApplication> app;
  if (QCoreApplication::instance() == nullptr) app = std::make_unique<QApplication>(argc, argv);
  auto driver = std::make_unique<PlayerDriver>();

  std::mutex lock;
  std::condition_variable ended;
  bool entryEnded = false;
  std::thread driving([&] {
    drive(*driver);
    std::unique_lock held(lock);
    if (!ended.wait_for(held, kEndBound, [&] { return entryEnded; })) {
      std::fprintf(stderr, "the player still runs %lld ms after its driver ended\n",
                   static_cast<long long>(kEndBound.count()));
      std::fflush(stderr);
      std::_Exit(3);
    }
  });
  std::u16string line = commandLine;
  const int result = TlxPcApplicationWinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
  {
    std::lock_guard held(lock);
    entryEnded = true;
  }
  ended.notify_all();
  driving.join();
  driver.reset();
  app.reset();
  return result;
}

std::vector<std::string> ProcessThreads() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tlx::test

#include "player_run.moc"
