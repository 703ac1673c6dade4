#include "backend/terminfo/draw.hpp"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "backend/posix/signals.hpp"  // [signals]
#include "backend/wcwidth.hpp"
#include "caret.hpp"
#include "platform/unicode.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace {

std::int64_t rowLength(const TermRows& rows, std::int64_t row) {
  auto it = rows.rowLengths.find(row);
  return it == rows.rowLengths.end() ? 0 : it->second;
}

void recordRow(TermRows& rows, std::int64_t row, std::int64_t width) {
  rows.rowLengths[row] = width;
  rows.lastRow = row;
}

void appendGrapheme(std::string& out, const Grapheme& g) {
  platform::appendUtf8(out, g.gBaseChar);
  for (char32_t m : g.combiningChars) platform::appendUtf8(out, m);
}

// The redraw walks the lines with iterators: a suffix of a line is its iterator, the
// end is the default iterator, and two equal iterators start equal suffixes.
using GIter = Graphemes::const_iterator;

// The suffixes from xs and ys are equal.
bool sameFrom(GIter xs, GIter ys) {
  Graphemes::skipCommon(xs, ys);
  return xs == GIter() && ys == GIter();
}

// The suffix from xs followed by the one from ys equals the one from zs.
bool joinedEquals(GIter xs, GIter ys, GIter zs) {
  for (; xs != GIter(); ++xs, ++zs) {
    if (zs == GIter() || !(*zs == *xs)) return false;
  }
  return sameFrom(ys, zs);
}

std::int64_t widthFrom(GIter it) {
  std::int64_t total = 0;
  for (; it != GIter(); ++it) total += gWidth(*it);
  return total;
}

constexpr char32_t kESC = 0x1B;


// The grapheme of a control sequence written between ESC and STX.
bool isControlSequence(const Grapheme& g) {
  return g.gBaseChar == kESC && !g.combiningChars.empty() && !platform::isNonSpacingMark(g.combiningChars.front());
}

bool needsCaret(const Grapheme& g) { return isControlChar(g.gBaseChar) && !isControlSequence(g); }

// The same for the grapheme at it, without making it when it is plain.
bool needsCaret(const GIter& it) {
  const Cell c = it.cell();
  return c.plain() ? isControlChar(c.plainChar()) : needsCaret(*it);
}

void appendCaret(std::vector<Grapheme>& out, const Grapheme& g) {
  const std::u32string caret = caretNotation(g.gBaseChar);
  for (std::size_t i = 0; i + 1 < caret.size(); ++i) out.push_back(baseGrapheme(caret[i]));
  // The marks stay on the visible letter.
  out.push_back(Grapheme{caret.back(), g.combiningChars});
}

// The suffix from it as drawn: it itself when it holds no control, else a new list kept
// in holder.
GIter visibleFrom(GIter it, Graphemes& holder) {
  GIter p = it;
  while (p != GIter() && !needsCaret(p)) ++p;
  if (p == GIter()) return it;
  std::vector<Grapheme> out;
  for (; it != GIter(); ++it) {
    if (needsCaret(*it)) {
      appendCaret(out, *it);
    } else {
      out.push_back(*it);
    }
  }
  holder = Graphemes::fromRange(out.begin(), out.end());
  return holder.begin();
}

}  // namespace

std::vector<RowLengths::value_type>::const_iterator RowLengths::lowerBound(std::int64_t row) const {
  return std::lower_bound(rows_.begin(), rows_.end(), row,
                          [](const value_type& entry, std::int64_t r) { return entry.first < r; });
}

std::int64_t RowLengths::at(std::int64_t row) const {
  auto it = find(row);
  if (it == rows_.end()) throw std::out_of_range("no such row");
  return it->second;
}

std::int64_t& RowLengths::operator[](std::int64_t row) {
  // Rows are mostly written in order, each after the last.
  if (rows_.empty() || rows_.back().first < row) return rows_.emplace_back(row, 0).second;
  auto it = rows_.begin() + (lowerBound(row) - rows_.cbegin());
  if (it == rows_.end() || it->first != row) it = rows_.insert(it, value_type{row, 0});
  return it->second;
}

void writeOutput(Draw& draw) {
  std::string& bytes = draw.stepBytes;
  platform::Handle h = ehOut(draw.handles());
  h.putBytes(bytes);
  h.flush();
  bytes.clear();
  // [signals] Where the cursor stands in the drawing, for the handlers that leave it.
  noteCursorRows(draw.termPos.termRow, draw.termRows.lastRow - draw.termPos.termRow);
}

void ActionT::writeIfLarge() {
  if (draw_->stepBytes.size() >= kChunkBytes) writeOutput(*draw_);
}

TermAction outputText(std::string text) {
  return [text = std::move(text)](const Actions&, TermOutput& out) { out += TermOutput::text(text); };
}

TermAction spaces(std::int64_t n) {
  if (n <= 0) return [](const Actions&, TermOutput&) {};
  if (n == 1) {
    static const TermOutput oneBlank = TermOutput::text(" ");
    return [](const Actions&, TermOutput& out) { out += oneBlank; };
  }
  return outputText(std::string(static_cast<std::size_t>(n), ' '));
}

// ---- cursor model ----

std::int64_t getLinesLeft(const ActionT& t) {
  const std::int64_t left = t.rows().lastRow - t.pos().termRow;
  return left < 0 ? 0 : left;
}

TermAction changePos(TermPos from, TermPos to) {
  return [from, to](const Actions& a, TermOutput& out) {
    if (from.termRow == to.termRow) {
      if (from.termCol < to.termCol) {
        out += a.rightA(to.termCol - from.termCol);
      } else {
        out += a.leftA(from.termCol - to.termCol);
      }
    } else if (to.termRow < from.termRow) {
      out += a.cr;
      out += a.upA(from.termRow - to.termRow);
      out += a.rightA(to.termCol);
    } else {
      out += a.cr;
      out += mreplicate(to.termRow - from.termRow, a.nl);
      out += a.rightA(to.termCol);
    }
  };
}

void moveToPos(ActionT& t, TermPos to) {
  if (to == t.pos()) return;  // a move of nothing sends nothing
  t.output(changePos(t.pos(), to));
  t.pos() = to;
}

void moveRelative(ActionT& t, std::int64_t n) {
  const TermPos here = t.pos();
  const TermRows& rows = t.rows();
  const std::int64_t w = t.layoutWidth();
  std::int64_t m = n + here.termCol;
  for (auto it = rows.rowLengths.begin(); it != rows.rowLengths.end() && it->first < here.termRow; ++it) {
    if (it->first >= 0) m += it->second;
  }
  std::int64_t row = 0;
  for (;;) {
    const std::int64_t s = rowLength(rows, row);
    if (m < s) break;
    if (m == s && m < w) break;  // just after the last cell of a row that is not full
    if (s <= 0) break;           // an unrecorded row ends the walk
    m -= s;
    ++row;
  }
  moveToPos(t, TermPos{row, m});
}

// ---- text ----

namespace {

// Printable ASCII: one cell, one byte, the character itself.
bool asciiCell(const Cell& c) { return c.plain() && c.plainChar() >= 0x20 && c.plainChar() < 0x7F; }

// Row by row, straight into the step's bytes, written in bounded chunks as they grow.
void printFrom(ActionT& t, GIter it) {
  const GIter end;
  if (it == end) return;
  const std::int64_t w = t.layoutWidth();
  std::string& out = t.textOut();
  std::string wrapBytes;  // what ends a full row, made at the first one
  bool wrapKnown = false;
  // A huge line's rows are recorded without the record moving again and again.
  if (const std::size_t rows = it.left() / static_cast<std::size_t>(std::max<std::int64_t>(w, 1)); rows > 1024) {
    t.rows().rowLengths.reserve(t.rows().rowLengths.size() + rows + 1);
  }
  for (;;) {
    const TermPos at = t.pos();
    std::int64_t cellsLeft = w - at.termCol;
    bool taken = false;
    while (it != end) {
      // Printable ASCII, as much of it as the row takes, in one copy.
      const std::span<const Cell> run = it.risingCells();
      const std::size_t most = std::min(run.size(), static_cast<std::size_t>(std::max<std::int64_t>(cellsLeft, 0)));
      std::size_t ascii = 0;
      while (ascii < most && asciiCell(run[ascii])) ++ascii;
      if (ascii > 0) {
        const std::size_t from = out.size();
        out.resize(from + ascii);
        for (std::size_t i = 0; i < ascii; ++i) out[from + i] = static_cast<char>(run[i].plainChar());
        cellsLeft -= static_cast<std::int64_t>(ascii);
        taken = true;
        it.skipInRun(ascii);
        continue;
      }
      const Cell c = it.cell();
      if (asciiCell(c) && cellsLeft > 0) {
        out.push_back(static_cast<char>(c.plainChar()));
        --cellsLeft;
        taken = true;
        ++it;
        continue;
      }
      const Grapheme g = *it;
      const std::int64_t gw = gWidth(g);
      if (gw > cellsLeft) {
        // A row narrower than the grapheme would never take it: put it at the start of
        // the row anyway rather than begin new rows for ever.
        if (taken || at.termCol != 0) break;
        cellsLeft = gw;
      }
      cellsLeft -= gw;
      appendGrapheme(out, g);
      taken = true;
      ++it;
    }
    const std::int64_t lineWidth = w - cellsLeft;
    recordRow(t.rows(), at.termRow, lineWidth);
    if (it == end && lineWidth < w) {
      t.pos() = TermPos{at.termRow, lineWidth};
      return;
    }
    t.pos() = TermPos{at.termRow + 1, 0};
    if (lineWidth == w) {
      if (!wrapKnown) {
        renderOutput(t.draw().terminal(), t.draw().actions().wrapLine, wrapBytes);
        wrapKnown = true;
      }
      out += wrapBytes;
    } else if (lineWidth < w) {
      out.append(static_cast<std::size_t>(w - lineWidth), ' ');
    }
    if (it == end) return;
    t.writeIfLarge();
  }
}

}  // namespace

void printText(ActionT& t, const Graphemes& gs) { printFrom(t, gs.begin()); }

// ---- the line redraw ----

void changeLeft(ActionT& t, std::int64_t n) {
  if (n > 0) moveRelative(t, -n);
}

void changeRight(ActionT& t, std::int64_t n) {
  if (n > 0) moveRelative(t, n);
}

void clearDeadText(ActionT& t, const TermRows& oldRows) {
  const TermPos here = t.pos();
  const std::int64_t extra = oldRows.lastRow - here.termRow;
  if (extra < 0) return;
  if (extra == 0 && here.termCol >= rowLength(oldRows, here.termRow)) return;
  recordRow(t.rows(), here.termRow, here.termCol);
  if (extra != 0) t.pos() = TermPos{here.termRow + extra, 0};
  t.output([](const Actions& a, TermOutput& out) { out += a.clearToLineEnd; });
  if (extra == 0) return;
  // Each row below the same bytes, made once: a huge line leaves many.
  std::string nextRowCleared;
  const Actions& a = t.draw().actions();
  renderOutput(t.draw().terminal(), a.nl + a.clearToLineEnd, nextRowCleared);
  std::string& out = t.textOut();
  for (std::int64_t i = 0; i < extra; ++i) {
    out += nextRowCleared;
    t.writeIfLarge();
  }
}

Graphemes caretNotation(const Graphemes& gs) {
  Graphemes holder;
  return visibleFrom(gs.begin(), holder) == gs.begin() ? gs : holder;
}

// The common beginning is found on the lines as given, and only what follows it is put in
// caret notation: equal graphemes are drawn alike, so the drawn lines share that beginning.
void drawLineDiffT(ActionT& t, const LineChars& old, const LineChars& next) {
  GIter o = old.first.begin();
  GIter n = next.first.begin();
  // What the two lines share is passed over without a look, so a key costs what it changes.
  Graphemes::skipCommon(o, n);
  Graphemes h1, h2, h3, h4;
  const GIter oldRest = visibleFrom(o, h1);
  const GIter newRest = visibleFrom(n, h2);
  const GIter oldAfter = visibleFrom(old.second.begin(), h3);
  const GIter newAfter = visibleFrom(next.second.begin(), h4);

  if (oldRest == GIter() && newRest == GIter() && sameFrom(oldAfter, newAfter)) return;
  if (newRest == GIter() && joinedEquals(oldRest, oldAfter, newAfter)) {
    changeLeft(t, widthFrom(oldRest));
    return;
  }
  if (oldRest == GIter() && joinedEquals(newRest, newAfter, oldAfter)) {
    changeRight(t, widthFrom(newRest));
    return;
  }
  TermRows& oldRows = t.draw().rowsAtRedraw;
  oldRows = t.rows();
  changeLeft(t, widthFrom(oldRest));
  printFrom(t, newRest);
  const TermPos saved = t.pos();
  printFrom(t, newAfter);
  clearDeadText(t, oldRows);
  moveToPos(t, saved);
}

}  // namespace quenlo
