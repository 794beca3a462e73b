// Recording stand-ins for the remote control's windows and their factory.
// Each window and dialog writes what is done to it, one line a step, through
// the factory's recorder ("make remote", "create remote 20845", "show remote
// 5", "close tv", "deleted tv", "SHOWREMOCON", ...); scripts make a kind fail
// to be made or created, or come up invisible. A modeless window closes as
// the real ones do: it reports to the interface, which deletes it, then
// sends its notice to the main window (here: records it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "remote/rcn_windows.h"

namespace rcn_test {

using Recorder = std::function<void(const std::string& line)>;

// What a kind of window does wrong.
struct WindowScript {
  bool noObject = false;  // the factory makes none
  bool noWindow = false;  // its creation fails
  bool invisible = false;  // it does not show itself while created
};

class RecordingFactory : public RcnWindowFactory {
 public:
  explicit RecordingFactory(Recorder record) : record_(std::move(record)) {}

  std::unique_ptr<RcnRemoteWindow> pMakeRemoteWindow() override;
  std::unique_ptr<RcnTvWindow> pMakeTvWindow() override;
  std::unique_ptr<RcnCustomDialog> pMakeCustomDialog() override;
  std::unique_ptr<RcnFindDialog> pMakeFindDialog() override;

  WindowScript remote, tv, custom, find;
  // Runs while a dialog is modal.
  std::function<void()> whileModal;
  // What the find-remote dialog answers.
  int findResult = -1;

 private:
  Recorder record_;
};

// A transcript kept in memory, and the factory that writes it.
struct Transcript {
  std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
  Recorder recorder() const {
    return [lines = lines](const std::string& line) { lines->push_back(line); };
  }
  // The lines written since the last call.
  std::vector<std::string> take() { return std::exchange(*lines, {}); }
};

std::string ShowInfoText(const RcnShowInfo& info);

}  // namespace rcn_test
