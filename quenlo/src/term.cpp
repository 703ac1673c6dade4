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
  if (!error) return "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

std::string showsPrec(int prec, const Event& e) {
  if (std::holds_alternative<WindowResize>(e)) return "WindowResize";
  std::string out;
  if (const auto* k = std::get_if<KeyInput>(&e)) {
    out = "KeyInput " + show(k->keys);
  } else if (const auto* err = std::get_if<ErrorEvent>(&e)) {
    out = "ErrorEvent " + showException(err->error);
  } else {
    out = "ExternalPrint " + platform::showStringLiteral(std::get<ExternalPrint>(e).text);
  }
  return platform::showParen(prec >= 11, std::move(out));
}

std::string show(const Event& e) { return showsPrec(0, e); }

void drawLine(Term& term, CommandMonad& context, const LineChars& s) {
  term.drawLineDiff(context, emptyLineChars, s);
}

void clearLine(Term& term, CommandMonad& context, const LineChars& s) {
  term.drawLineDiff(context, s, emptyLineChars);
}

bool isTerminalStyle(const RunTerm& rt) { return std::holds_alternative<TermOps>(rt.termOps); }

EvalTerm mapEvalTerm(ContextMap f, ContextMap g, EvalTerm et) {
  EvalTerm out;
  out.term = et.term;
  out.commandMonad = et.commandMonad;
  out.eval = [f, eval = et.eval](CommandMonad& loop, const TermWork& work) {
    f(loop, [&](CommandMonad& inner) { eval(inner, work); });
  };
  out.liftE = [g, liftE = et.liftE](CommandMonad& renderer, const LoopAction& action) {
    liftE(renderer, [&](CommandMonad& inner) { g(inner, action); });
  };
  return out;
}

EvalTerm liftedEvalTerm(std::shared_ptr<Term> term) {
  EvalTerm out;
  out.term = std::move(term);
  out.eval = [makeContext = out.commandMonad](CommandMonad& loop, const TermWork& work) {
    const std::unique_ptr<CommandMonad> renderer = makeContext(loop);
    work(*renderer);
  };
  out.liftE = [](CommandMonad& renderer, const LoopAction& action) {
    if (auto* lifted = dynamic_cast<LiftedCommandMonad*>(&renderer)) {
      action(lifted->below());
    } else {
      action(renderer);
    }
  };
  return out;
}

}  // namespace quenlo
