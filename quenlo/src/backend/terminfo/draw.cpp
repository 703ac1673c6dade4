#include "backend/terminfo/draw.hpp"

#include "backend/wcwidth.hpp"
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

// xs followed by ys equals zs, without building the joined list.
bool equalsJoined(Graphemes xs, const Graphemes& ys, Graphemes zs) {
  for (; !xs.empty(); xs = xs.tail(), zs = zs.tail()) {
    if (zs.empty() || !(zs.front() == xs.front())) return false;
  }
  return zs == ys;
}

}  // namespace

TermOutput ActionT::collected(const Actions& a) const {
  TermOutput out;
  for (const TermAction& f : actions_) f(a, out);
  return out;
}

void writeOutput(const Draw& draw, const TermOutput& out) {
  std::string bytes;
  renderOutput(draw.terminal(), out, bytes);
  platform::Handle h = ehOut(draw.handles());
  h.putBytes(bytes);
  h.flush();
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

void printText(ActionT& t, const Graphemes& gs) {
  auto it = gs.begin();
  const auto end = gs.end();
  if (it == end) return;
  for (;;) {
    const std::int64_t w = t.layoutWidth();
    const TermPos at = t.pos();
    std::int64_t cellsLeft = w - at.termCol;
    std::string text;
    bool taken = false;
    while (it != end) {
      const std::int64_t gw = gWidth(*it);
      if (gw > cellsLeft) {
        // A row narrower than the grapheme would never take it: put it at the start of
        // the row anyway rather than begin new rows for ever.
        if (taken || at.termCol != 0) break;
        cellsLeft = gw;
      }
      cellsLeft -= gw;
      appendGrapheme(text, *it);
      taken = true;
      ++it;
    }
    const std::int64_t lineWidth = w - cellsLeft;
    t.output(outputText(std::move(text)));
    recordRow(t.rows(), at.termRow, lineWidth);
    if (it == end && lineWidth < w) {
      t.pos() = TermPos{at.termRow, lineWidth};
      return;
    }
    t.pos() = TermPos{at.termRow + 1, 0};
    if (lineWidth == w) {
      t.output([](const Actions& a, TermOutput& out) { out += a.wrapLine; });
    } else {
      t.output(spaces(w - lineWidth));
    }
    if (it == end) return;
  }
}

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
  t.output([extra](const Actions& a, TermOutput& out) {
    out += a.clearToLineEnd;
    for (std::int64_t i = 0; i < extra; ++i) {
      out += a.nl;
      out += a.clearToLineEnd;
    }
  });
}

void drawLineDiffT(ActionT& t, const LineChars& old, const LineChars& next) {
  auto [oldRest, newRest] = matchInit(std::equal_to<>{}, old.first, next.first);
  if (oldRest.empty() && newRest.empty() && old.second == next.second) return;
  if (newRest.empty() && equalsJoined(oldRest, old.second, next.second)) {
    changeLeft(t, gsWidth(oldRest));
    return;
  }
  if (oldRest.empty() && equalsJoined(newRest, next.second, old.second)) {
    changeRight(t, gsWidth(newRest));
    return;
  }
  const TermRows oldRows = t.rows();
  changeLeft(t, gsWidth(oldRest));
  printText(t, newRest);
  const TermPos saved = t.pos();
  printText(t, next.second);
  clearDeadText(t, oldRows);
  moveToPos(t, saved);
}

}  // namespace quenlo
