#pragma once
// The plain renderer: draws the edited line on one row of a terminal that offers no
// cursor addressing, with nothing but text, CR, LF, BS, blanks and the bell. A line
// wider than the row shows the frame of it that holds the cursor.
#include <cstdint>
#include <functional>
#include <string>

#include "backend/posix/handles.hpp"
#include "term.hpp"

namespace quenlo {

// The column the cursor stands in on the current row (= columns of line text shown
// left of it).
struct Window {
  std::int64_t pos = 0;
};
inline constexpr Window initWindow{};

// Where the renderer's text goes: one call per update, written and flushed.
using TextSink = std::function<void(const std::string& text)>;

// The renderer's context for one run of the command loop: the Window over the loop's
// context, which still answers the layout, the preferences and completion.
class DumbTerm : public LiftedCommandMonad {
 public:
  DumbTerm(CommandMonad& below, TextSink out) : LiftedCommandMonad(below), out_(std::move(out)) {}
  Window window;
  void printText(const std::string& text) const { out_(text); }

 private:
  TextSink out_;
};

namespace dumb {
std::string backs(std::int64_t n);
std::string spaces(std::int64_t n);
std::string clearDeadText(std::int64_t n);
}  // namespace dumb

// The Term operations; the context they get must be the DumbTerm that evalDumb made.
class DumbRenderer : public Term {
 public:
  void reposition(CommandMonad& context, const Layout& previous, const LineChars& current) override;
  void moveToNextLine(CommandMonad& context, const LineChars& current) override;
  void printLines(CommandMonad& context, const std::vector<std::string>& lines) override;
  void drawLineDiff(CommandMonad& context, const LineChars& shown, const LineChars& next) override;
  void clearLayout(CommandMonad& context) override;
  void ringBell(CommandMonad& context, bool audible) override;
};

// eval starts each run from initWindow and drops the Window at its end.
EvalTerm evalDumb(TextSink out);

// The plain renderer's terminal run-term over the pair; always present.
RunTerm runDumbTerm(const Handles& hs);

}  // namespace quenlo
