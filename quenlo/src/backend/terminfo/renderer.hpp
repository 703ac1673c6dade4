#pragma once
// The terminfo renderer: draws through the terminal's description, keeping its own
// model of the cursor and of the rows written (a Draw) for one line read.
#include <memory>

#include "backend/posix/handles.hpp"
#include "backend/terminfo/capabilities.hpp"
#include "backend/terminfo/draw.hpp"
#include "line_state.hpp"
#include "term_renderer.hpp"

namespace quenlo {

// Each operation runs as one drawing step (printLines: one per text).
class TerminfoRenderer final : public Renderer {
 public:
  // A fresh drawing: row 0, column 0, no rows recorded.
  TerminfoRenderer(const Layout& layout, std::shared_ptr<const Actions> actions,
                   std::shared_ptr<const Terminal> terminal, Handles handles)
      : draw_(layout, std::move(actions), std::move(terminal), std::move(handles)) {}

  void reposition(const Layout& previous, const LineChars& current) override;
  void moveToNextLine(const LineChars& current) override;
  void printLines(const std::vector<std::string>& lines) override;
  void drawLineDiff(const LineChars& shown, const LineChars& next) override;
  void clearLayout() override;
  void ringBell(bool audible) override;

  // The cursor model and the rows written, as the steps left them.
  Draw& draw() { return draw_; }

 private:
  Draw draw_;
};

// A fresh TerminfoRenderer for each line read.
RendererMaker terminfoRenderer(std::shared_ptr<const Terminal> terminal, std::shared_ptr<const Actions> actions,
                               const Handles& handles);

}  // namespace quenlo
