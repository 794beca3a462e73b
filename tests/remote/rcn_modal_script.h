// Drives modal dialogs from inside their loops: a script of steps, each run
// once its condition holds, from a timer that fires in whatever loop runs
// (a step may open the next dialog; the steps after it then run inside that
// dialog's loop). A step that does not come within the time-out stops the
// script and ends the dialogs, so a test that goes wrong fails instead of
// hanging.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace rcn_test {

class ModalScript {
 public:
  // Waits until `ready` holds, then runs `act`.
  ModalScript& then(std::string name, std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back(Step{std::move(name), std::move(ready), std::move(act)});
    return *this;
  }
  // Runs `act` when the step before it has run.
  ModalScript& then(std::string name, std::function<void()> act) {
    return then(std::move(name), [] { return true; }, std::move(act));
  }

  // Runs `modal` (which returns when its dialogs have ended) while the steps
  // run. A step that is not ready within `timeoutMs` of the one before is
  // named in stalled() and `abort` is called to end the dialogs. True when
  // every step ran.
  bool run(const std::function<void()>& modal, const std::function<void()>& abort, int timeoutMs = 10000) {
    QTimer timer;
    QElapsedTimer sinceStep;
    sinceStep.start();
    size_t next = 0;
    bool aborted = false;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (aborted) return;
      if (next < steps_.size() && steps_[next].ready()) {
        // Counted before it runs: the step may run the loop that runs the
        // next one.
        const Step& step = steps_[next++];
        sinceStep.restart();
        step.act();
        return;
      }
      if (sinceStep.elapsed() > timeoutMs) {
        aborted = true;
        stalled_ = next < steps_.size() ? steps_[next].name : "the dialogs did not end";
        abort();
      }
    });
    timer.start();
    modal();
    timer.stop();
    if (!aborted && next < steps_.size()) stalled_ = "the dialogs ended before " + steps_[next].name;
    return stalled_.empty();
  }

  const std::string& stalled() const { return stalled_; }

 private:
  struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  std::vector<Step> steps_;
  std::string stalled_;
};

}  // namespace rcn_test
