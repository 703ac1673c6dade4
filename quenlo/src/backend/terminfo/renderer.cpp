#include "backend/terminfo/renderer.hpp"

#include <stdexcept>
#include <vector>

namespace quenlo {

namespace {

Draw& drawOf(CommandMonad& context) {
  if (auto* d = dynamic_cast<Draw*>(&context)) return *d;
  throw std::logic_error("terminfo renderer: operation outside its drawing context");
}

class TerminfoTerm final : public Term {
 public:
  void reposition(CommandMonad& context, const Layout&, const LineChars& current) override {
    Draw& d = drawOf(context);
    runActionT(d, [&](ActionT& t) {
      const std::int64_t row = t.pos().termRow;
      const std::int64_t left = getLinesLeft(t);
      t.output([left, row](const Actions& a, TermOutput& out) {
        out += a.cr;
        out += mreplicate(left, a.nl);
        out += mreplicate(left + row, a.clearToLineEnd + a.upA(1));
      });
      t.pos() = originTermPos;
      t.rows() = emptyTermRows;
      drawLineDiffT(t, LineChars{}, current);
    });
  }

  void moveToNextLine(CommandMonad& context, const LineChars&) override {
    runActionT(drawOf(context), [](ActionT& t) {
      const std::int64_t left = getLinesLeft(t);
      t.output([left](const Actions& a, TermOutput& out) { out += mreplicate(left + 1, a.nl); });
      t.pos() = originTermPos;
      t.rows() = emptyTermRows;
    });
  }

  void printLines(CommandMonad& context, const std::vector<std::string>& lines) override {
    Draw& d = drawOf(context);
    for (const std::string& line : lines) {
      runActionT(d, [&](ActionT& t) {
        t.output(outputText(line));
        t.output([](const Actions& a, TermOutput& out) { out += a.nl; });
      });
    }
  }

  void drawLineDiff(CommandMonad& context, const LineChars& shown, const LineChars& next) override {
    runActionT(drawOf(context), [&](ActionT& t) { drawLineDiffT(t, shown, next); });
  }

  void clearLayout(CommandMonad& context) override {
    Draw& d = drawOf(context);
    runActionT(d, [&](ActionT& t) {
      const std::int64_t height = d.layout().height;
      t.output([height](const Actions& a, TermOutput& out) { out += a.clearAllA(height); });
      t.pos() = originTermPos;
    });
  }

  void ringBell(CommandMonad& context, bool audible) override {
    runActionT(drawOf(context), [audible](ActionT& t) {
      t.output([audible](const Actions& a, TermOutput& out) { out += audible ? a.bellAudible : a.bellVisual; });
    });
  }
};

}  // namespace

std::shared_ptr<Term> terminfoTerm() { return std::make_shared<TerminfoTerm>(); }

EvalTerm evalDraw(std::shared_ptr<const Terminal> terminal, std::shared_ptr<const Actions> actions,
                  const Handles& handles) {
  EvalTerm et;
  et.term = terminfoTerm();
  et.commandMonad = [=](CommandMonad& loop) -> std::unique_ptr<CommandMonad> {
    return std::make_unique<Draw>(loop, actions, terminal, handles);
  };
  et.eval = [=](CommandMonad& loop, const TermWork& work) {
    Draw draw(loop, actions, terminal, handles);
    work(draw);
  };
  et.liftE = [](CommandMonad& renderer, const LoopAction& action) { action(drawOf(renderer).below()); };
  return et;
}

}  // namespace quenlo
