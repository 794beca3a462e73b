// A real X display of a test's own: an Xvfb on a number it picks itself,
// with openbox as its window manager or without one, and the process's
// application made for it. A process makes its application once, so a test
// program run holds one display.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/gui_app.h"

namespace mfc_test {

inline constexpr char kXvfb[] = "/usr/bin/Xvfb";
inline constexpr char kXdotool[] = "/usr/bin/xdotool";
inline constexpr char kOpenbox[] = "/usr/bin/openbox";
inline constexpr char kXprop[] = "/usr/bin/xprop";

// The first of `programs` this machine lacks, or "".
inline std::string MissingProgram(const std::vector<std::string>& programs) {
  for (const std::string& program : programs) {
    if (!std::filesystem::exists(program)) return program;
  }
  return "";
}

// Runs xdotool with `arguments` on the display and waits for its end.
inline void Xdotool(const std::vector<std::string>& arguments) {
  tlx::test::ChildProcess tool(kXdotool, arguments);
  ASSERT_EQ(tool.Wait(), 0) << "xdotool " << arguments.front();
}

class OwnXDisplay {
 public:
  explicit OwnXDisplay(bool windowManager)
      : server_(kXvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"}) {
    const std::string number = server_.started() ? server_.ReadLine() : "";
    if (number.empty()) {
      failure_ = "Xvfb gave no display";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (windowManager && !StartWindowManager()) return;
    EnsureApp();
    if (QGuiApplication::platformName() != "xcb") failure_ = "the application is not on the X display";
  }
  // Why the display is not there, or "" when it is.
  const std::string& failure() const { return failure_; }

 private:
  bool StartWindowManager() {
    windowManager_ = std::make_unique<tlx::test::ChildProcess>(kOpenbox, std::vector<std::string>{"--sm-disable"});
    // openbox has taken the display once it names itself on the root window.
    for (int tries = 0; tries < 100; ++tries) {
      tlx::test::ChildProcess ask(kXprop, {"-root", "_NET_SUPPORTING_WM_CHECK"});
      const std::string told = ask.ReadLine();
      ask.Wait();
      if (told.find("window id") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    failure_ = "openbox did not start";
    return false;
  }

  tlx::test::ChildProcess server_;
  std::unique_ptr<tlx::test::ChildProcess> windowManager_;
  std::string failure_;
};

}  // namespace mfc_test
