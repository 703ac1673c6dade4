/*
 * Each operation runs as one runActionT step on the renderer's Draw, so its bytes go out in one
 * write and a throwing step leaves the cursor model as it found it. Steps that leave the drawing
 * reset the model to row 0, column 0.
 */
#include "backend/terminfo/renderer.hpp"

#include <vector>

namespace quenlo {

void TerminfoRenderer::reposition(const Layout&, const LineChars& current) {
  // This step ends on row 0 after clearing the rows below it. For example, with the cursor on row
  // 1 and 2 rows below, two newlines reach row 3, then three clear-and-up pairs clear rows 3, 2
  // and 1 and stop on row 0.
  runActionT(draw_, [&](ActionT& t) {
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

void TerminfoRenderer::moveToNextLine(const LineChars&) {
  runActionT(draw_, [](ActionT& t) {
    const std::int64_t left = getLinesLeft(t);
    // One newline past the drawing's last row, so the row below it becomes row 0 of the next
    // drawing.
    t.output([left](const Actions& a, TermOutput& out) { out += mreplicate(left + 1, a.nl); });
    t.pos() = originTermPos;
    t.rows() = emptyTermRows;
  });
}

void TerminfoRenderer::printLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    runActionT(draw_, [&](ActionT& t) {
      t.outputText(line);
      t.output([](const Actions& a, TermOutput& out) { out += a.nl; });
    });
  }
}

void TerminfoRenderer::drawLineDiff(const LineChars& shown, const LineChars& next) {
  runActionT(draw_, [&](ActionT& t) { drawLineDiffT(t, shown, next); });
}

void TerminfoRenderer::clearLayout() {
  runActionT(draw_, [&](ActionT& t) {
    const std::int64_t height = draw_.layout().height;
    t.output([height](const Actions& a, TermOutput& out) { out += a.clearAllA(height); });
    t.pos() = originTermPos;
  });
}

void TerminfoRenderer::ringBell(bool audible) {
  runActionT(draw_, [audible](ActionT& t) {
    t.output([audible](const Actions& a, TermOutput& out) { out += audible ? a.bellAudible : a.bellVisual; });
  });
}

RendererMaker terminfoRenderer(std::shared_ptr<const Terminal> terminal, std::shared_ptr<const Actions> actions,
                               const Handles& handles) {
  return [=](const Layout& layout) -> std::unique_ptr<Renderer> {
    return std::make_unique<TerminfoRenderer>(layout, actions, terminal, handles);
  };
}

}  // namespace quenlo
