/*
 * Gives the printed forms of layouts, interrupts and events. A form with arguments is
 * parenthesised when it stands as an argument itself, at precedence 11 or more. The two line
 * helpers draw or erase a whole line through the renderer's diff.
 */
#include "term.hpp"

#include "platform/show.hpp"

namespace quenlo {

std::string showsPrec(int prec, const Layout& l) {
  return platform::showParen(prec >= 11, "Layout {width = " + std::to_string(l.width) +
                                             ", height = " + std::to_string(l.height) + "}");
}
std::string show(const Layout& l) { return showsPrec(0, l); }
std::ostream& operator<<(std::ostream& os, const Layout& l) { return os << show(l); }

std::string show(const Interrupt&) { return "Interrupt"; }

namespace {

// The printed form of a stored exception: its message.
std::string showException(const std::exception_ptr& error) {
  // A null pointer and a thrown value that is not a std::exception give the same text.
  if (!error) return "unknown exception";
  try {
    // Rethrowing is how the stored exception's type and message are reached.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

std::string showsPrec(int prec, const Event& e) {
  // WindowResize has no argument, so it is never parenthesised.
  if (std::holds_alternative<WindowResize>(e)) return "WindowResize";
  std::string out;
  if (const auto* k = std::get_if<KeyInput>(&e)) {
    out = "KeyInput " + show(k->keys);
  } else if (const auto* err = std::get_if<ErrorEvent>(&e)) {
    out = "ErrorEvent " + showException(err->error);
  } else {
    // The remaining alternative is ExternalPrint; its text is shown as a quoted string literal.
    out = "ExternalPrint " + platform::showStringLiteral(std::get<ExternalPrint>(e).text);
  }
  return platform::showParen(prec >= 11, std::move(out));
}

std::string show(const Event& e) { return showsPrec(0, e); }

// Diffing from the empty line draws all of s; clearLine diffs the other way, down to empty.
void drawLine(Renderer& renderer, const LineChars& s) { renderer.drawLineDiff(emptyLineChars, s); }

void clearLine(Renderer& renderer, const LineChars& s) { renderer.drawLineDiff(s, emptyLineChars); }

bool isTerminalStyle(const RunTerm& rt) { return rt.termOps() != nullptr; }

}  // namespace quenlo
