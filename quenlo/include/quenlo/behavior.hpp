#pragma once
// How an input context talks to the user: a Behavior is chosen when the context is
// opened (runInputTBehavior) and performed when the run starts, once per run. Making
// one does no input or output.
#include <memory>
#include <string>
#include <utility>

#include "platform/handle.hpp"

#pragma GCC visibility push(default)
namespace quenlo {

class Behavior {
 public:
  struct Action;  // what a run performs to obtain its back end, defined by the library
  explicit Behavior(std::shared_ptr<const Action> action) : action_(std::move(action)) {}
  const Action& action() const { return *action_; }

 private:
  std::shared_ptr<const Action> action_;
};

// Lines edited on the terminal of standard input (drawn on "/dev/tty") when standard
// input is a terminal with echo on; otherwise lines read plainly from standard input.
Behavior defaultBehavior();
// Lines edited on the controlling terminal "/dev/tty" when it opens, also when standard
// input is redirected; otherwise lines read plainly from standard input.
Behavior preferTerm();
// Lines read plainly from h, output to standard output; h stays open after the run.
Behavior useFileHandle(platform::Handle h);
// Lines read plainly from the file at path, opened when the run starts (an error
// opening it leaves the run operation) and closed when it ends.
Behavior useFile(std::string path);

}  // namespace quenlo
#pragma GCC visibility pop
