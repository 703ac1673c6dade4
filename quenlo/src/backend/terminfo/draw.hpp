#pragma once
// The terminfo renderer's drawing context and drawing steps, its model of the cursor
// and of the rows written, text output that tracks the right margin, and the redraw of
// a changed line.
//
// The terminal is never asked where the cursor is and is never addressed absolutely:
// every move is relative and computed from the model, so every step that moves the
// real cursor keeps TermPos in step with it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "backend/posix/handles.hpp"
#include "backend/terminfo/capabilities.hpp"
#include "layout.hpp"
#include "line_state.hpp"

namespace quenlo {

// Row 0 is the row on which the current drawing (the prompt) begins.
struct TermPos {
  std::int64_t termRow = 0;
  std::int64_t termCol = 0;
  friend bool operator==(const TermPos&, const TermPos&) = default;
};

// Cells written per row, ordered by row. Flat, so that a drawing step copies it into
// storage it already has rather than allocating per row.
class RowLengths {
 public:
  using value_type = std::pair<std::int64_t, std::int64_t>;
  using const_iterator = std::vector<value_type>::const_iterator;

  RowLengths() = default;
  RowLengths(const std::map<std::int64_t, std::int64_t>& rows)  // NOLINT(google-explicit-constructor)
      : rows_(rows.begin(), rows.end()) {}

  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }
  const_iterator find(std::int64_t row) const {
    auto it = lowerBound(row);
    return it != rows_.end() && it->first == row ? it : rows_.end();
  }
  // The length of a recorded row; throws std::out_of_range for another.
  std::int64_t at(std::int64_t row) const;
  // The length of the row, recorded as 0 if it was not.
  std::int64_t& operator[](std::int64_t row);
  std::size_t size() const { return rows_.size(); }
  void reserve(std::size_t rows) { rows_.reserve(rows); }
  friend bool operator==(const RowLengths&, const RowLengths&) = default;

 private:
  std::vector<value_type>::const_iterator lowerBound(std::int64_t row) const;
  std::vector<value_type> rows_;
};

struct TermRows {
  RowLengths rowLengths;    // cells written per row; absent reads as 0
  std::int64_t lastRow = 0;  // the row recorded most recently
  friend bool operator==(const TermRows&, const TermRows&) = default;
};

inline constexpr TermPos originTermPos{};
inline const TermRows emptyTermRows{};

// The state of every drawing step: the primitives, the description and the handles,
// fixed for the renderer's life, the window's size as the command loop keeps it, and
// the cursor model of the current drawing.
class Draw {
 public:
  Draw(const Layout& layout, std::shared_ptr<const Actions> actions, std::shared_ptr<const Terminal> terminal,
       Handles handles)
      : layout_(&layout),
        actions_(std::move(actions)),
        terminal_(std::move(terminal)),
        handles_(std::move(handles)) {}

  const Layout& layout() const { return *layout_; }
  const Actions& actions() const { return *actions_; }
  const Terminal& terminal() const { return *terminal_; }
  const Handles& handles() const { return handles_; }

  TermPos termPos;
  TermRows termRows;
  // The rows as a step found them (to undo a failed step) and as a redraw found them:
  // kept here so that each key copies into storage already there.
  TermRows rowsAtStep;
  TermRows rowsAtRedraw;
  // The bytes the current step has collected, and the pieces being turned into them:
  // kept here for the same reason.
  std::string stepBytes;
  TermOutput stepPieces;

 private:
  const Layout* layout_;
  std::shared_ptr<const Actions> actions_;
  std::shared_ptr<const Terminal> terminal_;
  Handles handles_;
};

// One piece of a step's output, in terms of the primitives; applied when the step is written.
using TermAction = std::function<void(const Actions& a, TermOutput& out)>;

// A drawing step: a run over Draw that collects its output instead of writing it.
// Each piece is made and turned into bytes as it is appended, for the drawing's
// primitives (fixed for the renderer's life), into storage the Draw keeps from step to
// step.
class ActionT {
 public:
  // Starts a step with nothing collected.
  explicit ActionT(Draw& draw) : draw_(&draw) { draw.stepBytes.clear(); }
  Draw& draw() const { return *draw_; }
  TermPos& pos() const { return draw_->termPos; }
  TermRows& rows() const { return draw_->termRows; }
  std::int64_t layoutWidth() const { return draw_->layout().width; }

  // Appends what piece (a TermAction, or any callable of its shape) makes.
  template <class Piece>
  void output(Piece&& piece) {
    TermOutput& pieces = draw_->stepPieces;
    pieces.pieces.clear();
    piece(draw_->actions(), pieces);
    renderOutput(draw_->terminal(), pieces, draw_->stepBytes);
  }
  void outputText(std::string_view text) { draw_->stepBytes += text; }
  // The bytes collected so far, in order; text may be appended to them directly.
  std::string& textOut() const { return draw_->stepBytes; }
  const std::string& collected() const { return draw_->stepBytes; }

  // Writes what has been collected once it reaches kChunkBytes, so that a step drawing
  // a huge line holds a bounded amount. Called where the model matches what is
  // collected; what is written then stays written should the step fail later.
  void writeIfLarge();
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 16;

 private:
  Draw* draw_;
};

// Sends what the step collected to the drawing's output handle and flushes it.
void writeOutput(Draw& draw);

// Runs step (a callable taking ActionT&), then writes all it collected in one write.
// A step that throws writes nothing and leaves the model as it found it.
template <class Step>
auto runActionT(Draw& draw, Step&& step) -> std::invoke_result_t<Step&, ActionT&> {
  const TermPos savedPos = draw.termPos;
  draw.rowsAtStep = draw.termRows;
  ActionT t(draw);
  auto finish = [&] { writeOutput(draw); };
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Step&, ActionT&>>) {
      step(t);
      finish();
    } else {
      auto result = step(t);
      finish();
      return result;
    }
  } catch (...) {
    draw.termPos = savedPos;
    draw.termRows = draw.rowsAtStep;
    throw;
  }
}

// ---- output pieces ----

TermAction outputText(std::string text);
// n blanks as one text piece; nothing for n <= 0.
TermAction spaces(std::int64_t n);

// ---- cursor model ----

// Rows of the drawing below the cursor; never negative.
std::int64_t getLinesLeft(const ActionT& t);
TermAction changePos(TermPos from, TermPos to);
void moveToPos(ActionT& t, TermPos to);
// n cells forward (negative: back) along the text as it wraps over the recorded rows.
void moveRelative(ActionT& t, std::int64_t n);

// ---- text ----

// Writes the graphemes from the cursor on, row by row, relying on the automatic margin.
void printText(ActionT& t, const Graphemes& gs);

// ---- the line redraw ----

// Control characters as they are drawn: caret notation (ESC is "^[", DEL "^?", and the
// C1 controls "M-^" and the letter), so that no text of the line reaches the terminal
// as a control. A control sequence between ESC and STX (from a prompt) stays as it is.
// The redraw applies it to what it draws and moves over.
Graphemes caretNotation(const Graphemes& gs);

void changeLeft(ActionT& t, std::int64_t n);
void changeRight(ActionT& t, std::int64_t n);
void clearDeadText(ActionT& t, const TermRows& oldRows);
void drawLineDiffT(ActionT& t, const LineChars& old, const LineChars& next);

}  // namespace quenlo
