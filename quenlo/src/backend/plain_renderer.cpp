/*
 * Draws the edited line on a single row using only CR, CRLF, backspaces, blanks and the bell, and
 * keeps the cursor's column in window.pos. refitLine redraws the whole row: the frame of the left
 * text that holds the cursor, then as much right text as fits. drawLineDiff compares the old and
 * new line and writes only what changed while the cursor stays inside the row, and falls back to
 * refitLine otherwise. runDumbTerm joins this renderer to the POSIX run-term and writes each
 * update to the output handle.
 */
#include "backend/plain_renderer.hpp"

#include <memory>
#include <utility>

#include "backend/posix/run_term.hpp"
#include "backend/posix/window_size.hpp"
#include "backend/wcwidth.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace dumb {
std::string backs(std::int64_t n) { return n > 0 ? std::string(static_cast<std::size_t>(n), '\b') : std::string(); }
std::string spaces(std::int64_t n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }
// Blanks n columns and steps back over them, so the cursor ends where it started; zero or negative
// n gives nothing.
std::string clearDeadText(std::int64_t n) { return n > 0 ? spaces(n) + backs(n) : std::string(); }
}  // namespace dumb

namespace {

using dumb::backs;
using dumb::spaces;

const std::string kCr = "\r";
const std::string kCrlf = "\r\n";

// Usable columns are one fewer than the layout width, so drawn text never fills the row's last
// column.
std::int64_t maxWidth(const DumbRenderer& d) { return d.layout().width - 1; }

void appendGraphemes(std::string& out, const Graphemes& gs) {
  for (const Grapheme& g : gs) {
    platform::appendUtf8(out, g.gBaseChar);
    for (char32_t c : g.combiningChars) platform::appendUtf8(out, c);
  }
}

// What is left of gs past the graphemes that fit in budget columns, and the columns
// left over (as splitAtWidthPrime cuts, without building what it takes).
std::pair<Graphemes, std::int64_t> dropWidth(std::int64_t budget, const Graphemes& gs) {
  // Stops at the first grapheme wider than what is left; e.g. budget 5 and widths 2,2,2 take two
  // and leave 1 column.
  std::size_t taken = 0;
  for (const Grapheme g : gs) {
    const std::int64_t w = gWidth(g);
    if (w > budget) break;
    budget -= w;
    ++taken;
  }
  return {gs.drop(taken), budget};
}

// The last frame of gs in rows of u columns, with its width: the whole list when it fits.
std::pair<Graphemes, std::int64_t> dropFrames(std::int64_t u, Graphemes gs) {
  // E.g. u=10 and 23 one-column graphemes: the first 10 are dropped, then the next 10, and the
  // last 3 fit, giving them with width 3.
  for (;;) {
    auto [rest, left] = dropWidth(u, gs);
    if (rest.empty()) return {std::move(gs), u - left};
    gs = std::move(rest);
  }
}

// After CR it prints the kept frame (k columns) and the shown right text (s columns), pads to u
// with blanks over old text, then backs up u-k columns to stand at column k.
void refitLine(DumbRenderer& d, const LineChars& lc) {
  const std::int64_t u = maxWidth(d);
  auto [kept, k] = dropFrames(u, lc.first);
  auto [shown, rest, left] = splitAtWidthPrime(u - k, lc.second);
  const std::int64_t s = (u - k) - left;
  std::string text = kCr;
  appendGraphemes(text, kept);
  appendGraphemes(text, shown);
  text += spaces(u - k - s);
  text += backs(u - k);
  d.printText(text);
  d.window.pos = k;
}

// What is left of xs and ys after their longest common beginning.
std::pair<Graphemes, Graphemes> dropCommonBeginning(const Graphemes& xs, const Graphemes& ys) {
  Graphemes::const_iterator i = xs.begin();
  Graphemes::const_iterator j = ys.begin();
  const std::size_t common = Graphemes::skipCommon(i, j);
  return {xs.drop(common), ys.drop(common)};
}

// xs followed by ys equals zs, compared grapheme by grapheme.
bool appendsTo(const Graphemes& xs, const Graphemes& ys, const Graphemes& zs) {
  Graphemes rest = zs;
  for (const Grapheme& g : xs) {
    if (rest.empty() || !(rest.front() == g)) return false;
    rest = rest.tail();
  }
  return rest == ys;
}

void drawLineDiffPrime(DumbRenderer& d, const LineChars& old, const LineChars& next) {
  const std::int64_t p = d.window.pos;
  const std::int64_t u = maxWidth(d);
  // d1 and d2 are the old and new left-of-cursor text past their common start; d1 fills the w1
  // columns just left of the cursor.
  auto [d1, d2] = dropCommonBeginning(old.first, next.first);
  const std::int64_t w1 = gsWidth(d1);
  const std::int64_t w2 = gsWidth(d2);
  const std::int64_t newP = p + w2 - w1;
  // When the old tail starts left of the row (w1 > p) or the new cursor would reach u, the row is
  // redrawn whole.
  if (w1 > p || newP >= u) {
    refitLine(d, next);
    return;
  }
  d.window.pos = newP;
  const Graphemes& a1 = old.second;
  const Graphemes& a2 = next.second;
  if (d1.empty() && d2.empty() && a1 == a2) return;
  // The cursor moved left over text that is unchanged on screen, so backspaces are enough.
  if (d2.empty() && appendsTo(d1, a1, a2)) {
    d.printText(backs(w1));
    return;
  }
  // The cursor moved right over text already on screen, so reprinting d2 moves it.
  if (d1.empty() && appendsTo(d2, a2, a1)) {
    std::string text;
    appendGraphemes(text, d2);
    d.printText(text);
    return;
  }
  auto [shown, rest2, left2] = splitAtWidthPrime(u - newP, a2);
  const std::int64_t s = (u - newP) - left2;
  auto [oldShown, rest1, left1] = splitAtWidthPrime(u - p, a1);
  const std::int64_t o = (u - p) - left1;
  // n is how far the old drawing reached past the back-up point minus how far the new one reaches.
  // E.g. deleting "c" before "de" at p=3 gives w1=1, o=2, w2=0, s=2 and n=1: one column is
  // blanked, then backs(s) returns to newP=2.
  const std::int64_t n = w1 + o - w2 - s;
  std::string text = backs(w1);
  appendGraphemes(text, d2);
  appendGraphemes(text, shown);
  text += dumb::clearDeadText(n);
  text += backs(s);
  d.printText(text);
}

}  // namespace

void DumbRenderer::reposition(const Layout&, const LineChars& current) { refitLine(*this, current); }

void DumbRenderer::moveToNextLine(const LineChars&) { printText(kCrlf); }

void DumbRenderer::printLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) printText(line + kCrlf);
}

void DumbRenderer::drawLineDiff(const LineChars& shown, const LineChars& next) { drawLineDiffPrime(*this, shown, next); }

void DumbRenderer::clearLayout() { printText(kCr + spaces(maxWidth(*this)) + kCr); }

void DumbRenderer::ringBell(bool audible) {
  // A visual bell draws nothing.
  if (audible) printText("\a");
}

RendererMaker dumbRenderer(TextSink out) {
  // Each renderer keeps a pointer to the layout it is given, so that layout must outlive it.
  return [out = std::move(out)](const Layout& layout) -> std::unique_ptr<Renderer> {
    return std::make_unique<DumbRenderer>(layout, out);
  };
}

RunTerm runDumbTerm(const Handles& hs) {
  // Each update is written with the output in the coding mode and flushed at once.
  auto sink = [out = hs.hOut](const std::string& text) {
    withCodingMode(out, [&] {
      platform::Handle h = out.eH;
      h.putStr(text);
      h.flush();
    });
  };
  // The read wrapper calls the read directly and sets nothing up around it.
  return posixRunTerm(
      hs, posixLayouts(hs), {}, [](const std::function<void()>& read) { read(); },
      [sink](const Handles&) { return dumbRenderer(sink); });
}

}  // namespace quenlo
