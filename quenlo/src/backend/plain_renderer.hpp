#pragma once
// The plain renderer: draws the edited line on one row of a terminal that offers no
// cursor addressing, with nothing but text, CR, LF, BS, blanks and the bell. A line
// wider than the row shows the frame of it that holds the cursor.
#include <cstdint>
#include <functional>
#include <string>

#include "backend/posix/handles.hpp"
#include "term_renderer.hpp"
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

namespace dumb {
std::string backs(std::int64_t n);
std::string spaces(std::int64_t n);
std::string clearDeadText(std::int64_t n);
}  // namespace dumb

// The renderer of one run of the command loop: it starts at initWindow.
class DumbRenderer final : public Renderer {
 public:
  DumbRenderer(const Layout& layout, TextSink out) : layout_(&layout), out_(std::move(out)) {}

  void reposition(const Layout& previous, const LineChars& current) override;
  void moveToNextLine(const LineChars& current) override;
  void printLines(const std::vector<std::string>& lines) override;
  void drawLineDiff(const LineChars& shown, const LineChars& next) override;
  void clearLayout() override;
  void ringBell(bool audible) override;

  const Layout& layout() const { return *layout_; }
  void printText(const std::string& text) const { out_(text); }

  Window window = initWindow;

 private:
  const Layout* layout_;
  TextSink out_;
};

// A fresh DumbRenderer for each line read.
RendererMaker dumbRenderer(TextSink out);

// The plain renderer's terminal run-term over the pair; always present.
RunTerm runDumbTerm(const Handles& hs);

}  // namespace quenlo
