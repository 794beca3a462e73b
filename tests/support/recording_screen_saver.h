// The screen saver's inhibition recorded instead of asked of the session:
// "Inhibit" (answering cookies 1, 2, ...) and "UnInhibit" with its cookie,
// each with its thread. Installed while the recorder lives.
#pragma once

#include <memory>
#include <optional>

#include "mfc/screen_saver.h"
#include "support/panel_call_log.h"

namespace tlx::test {

class RecordingScreenSaver : public tlx::mfc::ScreenSaverInhibitor {
 public:
  PanelCallLog& Log() { return log_; }
  std::optional<uint32_t> Inhibit() override {
    const uint32_t cookie = static_cast<uint32_t>(log_.Count("Inhibit") + 1);
    log_.Record("Inhibit", {static_cast<intptr_t>(cookie)});
    return cookie;
  }
  void UnInhibit(uint32_t cookie) override { log_.Record("UnInhibit", {static_cast<intptr_t>(cookie)}); }

 private:
  PanelCallLog log_;
};

class ScreenSaverRecorder {
 public:
  ScreenSaverRecorder() : previous_(tlx::mfc::SetScreenSaverInhibitor(saver_)) {}
  ~ScreenSaverRecorder() { tlx::mfc::SetScreenSaverInhibitor(previous_); }
  ScreenSaverRecorder(const ScreenSaverRecorder&) = delete;
  ScreenSaverRecorder& operator=(const ScreenSaverRecorder&) = delete;

  PanelCallLog& Log() { return saver_->Log(); }

 private:
  std::shared_ptr<RecordingScreenSaver> saver_ = std::make_shared<RecordingScreenSaver>();
  std::shared_ptr<tlx::mfc::ScreenSaverInhibitor> previous_;
};

}  // namespace tlx::test
