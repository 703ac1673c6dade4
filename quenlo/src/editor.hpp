#pragma once
// The line editor every command runs on: the state of one line read (the window
// layout, the undo stacks, the position in the history, the vi record) over what the
// input context shares with it (the preferences, the kill ring and the completer).
#include <string>
#include <utility>

#include "command/hist_log.hpp"
#include "command/kill_ring_state.hpp"
#include "command/undo_state.hpp"
#include "completion.hpp"
#include "history.hpp"
#include "layout.hpp"
#include "prefs.hpp"
#include "vi/vi_record.hpp"

namespace quenlo {

class LineEditor {
 public:
  // A fresh line read: the undo stacks at the empty line, the history position at the
  // line being edited, nothing recorded by vi.
  LineEditor(const Prefs& preferences, Layout size, const History& history, KillRing& ring, CompletionFunc complete)
      : prefs(preferences),
        layout(size),
        histLog(quenlo::histLog(history)),
        killRing(ring),
        vi(vi::emptyViState()),
        complete_(std::move(complete)) {}
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // (text left of the cursor reversed, text right of it), as a CompletionFunc takes them.
  CompletionResult runCompletion(const std::pair<std::string, std::string>& around) const {
    return complete_(around.first, around.second);
  }

  const Prefs& prefs;  // shared with the input context for the whole read
  Layout layout;
  Undo undo = initialUndo;
  HistLog histLog;
  KillRing& killRing;  // the input context's: kills outlive the line read
  vi::ViState vi;

 private:
  CompletionFunc complete_;
};

}  // namespace quenlo
