#include "support/x_display.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

namespace tlx::test {

namespace {

constexpr char kXvfb[] = "/usr/bin/Xvfb";
constexpr char kXdotool[] = "/usr/bin/xdotool";
constexpr char kOpenbox[] = "/usr/bin/openbox";
constexpr char kXprop[] = "/usr/bin/xprop";
constexpr char kSetpriv[] = "/usr/bin/setpriv";

// The arguments of kSetpriv that run `program` with `arguments` so that it
// is killed when this program ends, however it ends: a test that a
// sanitizer stops leaves no server or window manager behind holding its
// output open. (The signal comes when the thread that started it ends: the
// displays are made on the test's main thread.)
std::vector<std::string> EndingWithUs(const char* program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--pdeathsig", "KILL", "--", program});
  return arguments;
}

// Whether a window manager has named its window on the root window.
bool WindowManagerAnnounced() {
  ChildProcess told(kXprop, {"-root", "_NET_SUPPORTING_WM_CHECK"});
  const std::string line = told.ReadLine(5000);
  told.Wait();
  return line.find("window id") != std::string::npos;
}

}  // namespace

std::string XDisplay::MissingTools(bool windowManager) {
  std::string missing;
  std::vector<const char*> tools{kXvfb, kXdotool, kSetpriv};
  if (windowManager) tools.insert(tools.end(), {kOpenbox, kXprop});
  for (const char* tool : tools) {
    if (!std::filesystem::exists(tool)) missing += std::string(missing.empty() ? "" : " ") + tool;
  }
  return missing;
}

XDisplay::XDisplay(bool windowManager, const std::string& size)
    : server_(kSetpriv, EndingWithUs(kXvfb, {"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"})) {
  if (!server_.started()) return;
  const std::string number = server_.ReadLine();
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  if (windowManager) {
    windowManager_ = std::make_unique<ChildProcess>(kSetpriv, EndingWithUs(kOpenbox, {"--sm-disable"}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!WindowManagerAnnounced()) {
      if (std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ready_ = true;
}

int XDisplay::Xdotool(const std::vector<std::string>& arguments) {
  ChildProcess run(kXdotool, arguments);
  return run.Wait();
}

std::string XDisplay::Properties(unsigned long window, const std::vector<std::string>& names) {
  std::vector<std::string> arguments{"-id", std::to_string(window)};
  arguments.insert(arguments.end(), names.begin(), names.end());
  ChildProcess xprop(kXprop, arguments);
  std::string text;
  for (std::string line = xprop.ReadLine(); !line.empty(); line = xprop.ReadLine()) text += line + "\n";
  xprop.Wait();
  return text;
}

XDisplay::Place XDisplay::WindowPlace(unsigned long window) {
  // Lines of NAME=number, among them X, Y, WIDTH and HEIGHT.
  ChildProcess xdotool(kXdotool, {"getwindowgeometry", "--shell", std::to_string(window)});
  Place place;
  const std::pair<const char*, int*> fields[] = {
      {"X=", &place.x}, {"Y=", &place.y}, {"WIDTH=", &place.width}, {"HEIGHT=", &place.height}};
  for (std::string line = xdotool.ReadLine(); !line.empty(); line = xdotool.ReadLine()) {
    for (const auto& [name, value] : fields) {
      if (line.rfind(name, 0) == 0) *value = std::atoi(line.c_str() + std::strlen(name));
    }
  }
  if (xdotool.Wait() != 0) return Place{};
  return place;
}

}  // namespace tlx::test
