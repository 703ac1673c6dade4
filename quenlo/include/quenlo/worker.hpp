#pragma once
// One input context kept alive on a thread of its own, which host threads send work
// to. The history, kill ring and preferences carry over from one request to the next.
//
//   quenlo::InputState input = quenlo::initializeInput(quenlo::defaultSettings());
//   auto line = quenlo::queryInput(input, [](quenlo::InputT& in) { return in.getInputLine("> "); });
//   quenlo::closeInput(input);
//
// Requests from several threads run one after another. Once the worker is told to stop
// (closeInput, cancelInput, or an action that throws), every request not yet answered
// fails with InputStopped. Dropping the last copy of an InputState closes the worker.
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "quenlo/quenlo.hpp"

#pragma GCC visibility push(default)
namespace quenlo {

// A request that the worker did not (or could not) finish because it was stopped.
class InputStopped : public std::runtime_error {
 public:
  InputStopped() : std::runtime_error("quenlo: the input worker has stopped") {}
};

// The host's handle on the worker; copies share the one worker.
class InputState {
 public:
  struct Worker;  // the worker thread and its mailbox, defined by the library
  explicit InputState(std::shared_ptr<Worker> worker) : worker_(std::move(worker)) {}
  const std::shared_ptr<Worker>& worker() const { return worker_; }

 private:
  std::shared_ptr<Worker> worker_;
};

// Starts the worker thread; the input context is set up there afterwards.
InputState initializeInput(Settings settings);

namespace detail {
void queryInputErased(const InputState& state, const std::function<void(InputT&)>& action);
}

// Runs action in the worker's input context and gives its result; an exception it
// throws is rethrown here (and ends the worker). Fails with InputStopped once the
// worker is told to stop, and with std::logic_error when called from an action.
template <class F>
std::invoke_result_t<F&, InputT&> queryInput(const InputState& state, F&& action) {
  return detail::keepResult(action, [&](const std::function<void(InputT&)>& erased) {
    detail::queryInputErased(state, erased);
  });
}

// Lets the requests already made finish, then ends the worker and waits until it has
// cleaned up (history written, terminal restored). Called from an action, it only asks
// for the stop. Any number of calls may be made.
void closeInput(const InputState& state);

// Ends the worker as soon as it can: a read in progress is abandoned (its line is
// neither returned nor kept in the history), an action that is not reading is stopped
// at its next read, waiting requests fail with InputStopped. Waits for the clean-up,
// except when called from an action. Any number of calls may be made.
void cancelInput(const InputState& state);

}  // namespace quenlo
#pragma GCC visibility pop
