#pragma once
// The interface every renderer implements. A renderer is an object made for one line
// read: it owns what it knows of the screen (the terminfo renderer its cursor model
// and rows, the plain renderer its position on the row) and reads the window's size
// through the layout it was made with, which the command loop keeps current.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout.hpp"
#include "line_state.hpp"

namespace quenlo {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // The window changed size from `previous` to the current layout.
  virtual void reposition(const Layout& previous, const LineChars& current) = 0;
  // Moves the cursor to the start of the row below the displayed line.
  virtual void moveToNextLine(const LineChars& current) = 0;
  // Prints each text (UTF-8) as one line at the cursor.
  virtual void printLines(const std::vector<std::string>& lines) = 0;
  // Changes the screen from `shown` to `next`, the cursor between next's halves.
  virtual void drawLineDiff(const LineChars& shown, const LineChars& next) = 0;
  // Clears the screen; the cursor goes where a fresh prompt begins.
  virtual void clearLayout() = 0;
  // true: the audible bell; false: the visual bell.
  virtual void ringBell(bool audible) = 0;
};

// The LineChars with both halves empty.
inline const LineChars emptyLineChars{};

// Draws the whole line as if nothing of it were on the screen.
void drawLine(Renderer& renderer, const LineChars& s);
// Erases the line; the cursor ends where the line began.
void clearLine(Renderer& renderer, const LineChars& s);

// Makes the renderer of one line read, fresh, reading the window's size from `layout`
// (which must outlive it).
using RendererMaker = std::function<std::unique_ptr<Renderer>(const Layout& layout)>;

}  // namespace quenlo
