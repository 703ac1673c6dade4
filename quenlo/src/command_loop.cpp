/*
 * Drives one line read: terminal events become keys, the keys go one at a time into the walk of
 * the command program, and the line changes the program emits are drawn lazily. A line change
 * waits in pending_ until flush draws it as a diff against drawn_, which holds what the terminal
 * shows. Any other effect, any action and every pause for input flushes first, so the screen keeps
 * the order of the effects. Before drawing, shownForm turns each line into its terminal form, with
 * controls in caret notation.
 */
#include "command_loop.hpp"

#include <deque>
#include <optional>
#include <vector>

#include "caret.hpp"
#include "command/history_commands.hpp"
#include "platform/utf8.hpp"

namespace quenlo::detail {

namespace {

// Each character of the caret form becomes a base grapheme of its own.
void appendCaret(std::vector<Grapheme>& out, char32_t c) {
  for (char32_t v : caretNotation(c)) out.push_back(baseGrapheme(v));
}

bool needsCaret(const Grapheme& g) { return isControlChar(g.gBaseChar); }

bool plainFrom(Graphemes::const_iterator it) {
  for (const Graphemes::const_iterator end; it != end; ++it) {
    if (needsCaret(*it)) return false;
  }
  return true;
}
bool plain(const Graphemes& gs) { return plainFrom(gs.begin()); }

Graphemes visible(const Graphemes& gs) {
  // A line with nothing to convert is returned unchanged.
  if (plain(gs)) return gs;
  std::vector<Grapheme> out;
  for (const Grapheme& g : gs) {
    if (!needsCaret(g)) {
      out.push_back(g);
      continue;
    }
    // A control base is shown in caret notation, and each of its combining characters becomes a
    // grapheme of its own, so no mark sits on a caret.
    appendCaret(out, g.gBaseChar);
    for (char32_t c : g.combiningChars) {
      if (isControlChar(c)) appendCaret(out, c);
      else out.push_back(baseGrapheme(c));
    }
  }
  return Graphemes::fromRange(out.begin(), out.end());
}

// Splits on '\n' with no empty line after a final newline: "a\n\nb" gives "a", "", "b"; "a\n"
// gives only "a"; "" gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace

LineRead::LineRead(LineEditor& editor, const TermOps& ops, Renderer& renderer, const Graphemes& prompt,
                   std::unique_ptr<Frame> root)
    : editor_(editor), ops_(ops), renderer_(renderer), prompt_(prompt), walk_(std::move(root)) {}

void LineRead::start(const LineChars& initial) {
  drawn_ = shownForm(initial);
  drawLine(renderer_, drawn_);
  proceed();
}

void LineRead::feed(const Event& ev) {
  if (std::holds_alternative<WindowResize>(ev)) {
    const Layout old = editor_.layout;
    editor_.layout = ops_.getLayout();
    if (!(old == editor_.layout)) renderer_.reposition(old, drawn_);
  } else if (const auto* input = std::get_if<KeyInput>(&ev)) {
    if (input->alreadyBound) {
      keys_.insert(keys_.end(), input->keys.begin(), input->keys.end());
    } else {
      // Each key's custom binding, or the key itself: lookupKeyBinding, without a list
      // made for every key typed.
      const auto& bindings = editor_.prefs.customBindings;
      for (const Key& k : input->keys) {
        const auto bound = bindings.find(k);
        if (bound == bindings.end()) {
          keys_.push_back(k);
        } else {
          keys_.insert(keys_.end(), bound->second.begin(), bound->second.end());
        }
      }
    }
  } else if (const auto* error = std::get_if<ErrorEvent>(&ev)) {
    // The cursor moves below the line before the error leaves feed.
    abandon();
    std::rethrow_exception(error->error);
  } else if (const auto* print = std::get_if<ExternalPrint>(&ev)) {
    // The line is cleared, the text is printed where it stood, and the line is drawn again below
    // the text.
    clearLine(renderer_, drawn_);
    renderer_.printLines(splitLines(print->text));
    drawLine(renderer_, drawn_);
  }
  proceed();
}

void LineRead::abandon() { renderer_.moveToNextLine(drawn_); }

void LineRead::proceed() {
  for (;;) {
    // A true from advance ends the read: the last line change is drawn, the keys left over go back
    // through saveUnusedKeys, and the cursor moves below the line.
    if (walk_.advance(editor_, *this)) {
      finished_ = true;
      flush();
      ops_.saveUnusedKeys(std::vector<Key>(keys_.begin(), keys_.end()));
      renderer_.moveToNextLine(drawn_);
      return;
    }
    // The program waits for a key.
    if (keys_.empty()) {
      // Drawing only when the keys run out lets a burst of keys that only change the line end in
      // one redraw.
      flush();
      return;
    }
    const Key key = keys_.front();
    keys_.pop_front();
    switch (walk_.feedKey(key)) {
      case KeyOutcome::Unbound:
        // The keys after an unbound one in the same event are dropped.
        keys_.clear();
        // The line is drawn before the bell, so the bell comes after the changes that preceded it.
        flush();
        actBell();
        break;
      // The key goes back to the front, so the next advance sees it again.
      case KeyOutcome::NotConsumed: keys_.push_front(key); break;
      case KeyOutcome::Consumed: break;
    }
  }
}

void LineRead::showEffect(const Effect& e) {
  if (const auto* change = std::get_if<LineChange>(&e)) {
    // Only the last of adjacent line changes is drawn.
    pending_ = change->lineChars;
  } else {
    // The pending line is drawn first, so other effects keep their order with line changes.
    flush();
    drawEffect(e);
  }
}

void LineRead::beforeAction() { flush(); }

void LineRead::flush() {
  if (!pending_) return;
  const LineChars next = (*pending_)(prompt_);
  pending_.reset();
  LineChars shown = shownForm(next);
  renderer_.drawLineDiff(drawn_, shown);
  drawn_ = std::move(shown);
}

// What visibleLineChars gives, without looking at the whole line on every key: when
// the line shown last was plain, only the graphemes after what the two lines share
// (usually the one typed) are looked at.
LineChars LineRead::shownForm(const LineChars& line) {
  if (shownAs_ != ShownAs::Converted) {
    Graphemes::const_iterator oldFirst = shownLine_.first.begin(), newFirst = line.first.begin();
    // skipCommon moves both iterators past the graphemes the two lines share; only the count for
    // the part left of the cursor is used.
    const std::size_t common = Graphemes::skipCommon(oldFirst, newFirst);
    Graphemes::const_iterator oldSecond = shownLine_.second.begin(), newSecond = line.second.begin();
    Graphemes::skipCommon(oldSecond, newSecond);
    // After the prompt, the shared part was plain; before it, the prompt must still be there.
    const bool promptKept = shownAs_ == ShownAs::Plain || common >= prompt_.size();
    // Example with prompt "> ": an old left part "> ab" and a new one "> abc" share 4 graphemes,
    // which cover the prompt, so only "c" and the new right part are checked.
    if (promptKept && plainFrom(newFirst) && plainFrom(newSecond)) {
      shownLine_ = line;
      return line;
    }
  }
  shownLine_ = line;
  // The whole line is classed again: the right part must be plain, and the left part must be plain
  // throughout or plain after the prompt.
  if (!plain(line.second)) {
    shownAs_ = ShownAs::Converted;
  } else if (plain(line.first)) {
    shownAs_ = ShownAs::Plain;
  } else if (auto rest = dropPrefix(prompt_, line.first); rest && plain(*rest)) {
    shownAs_ = ShownAs::PlainAfterPrompt;
  } else {
    shownAs_ = ShownAs::Converted;
  }
  return shownAs_ == ShownAs::Converted ? visibleLineChars(prompt_, line) : line;
}

void LineRead::actBell() {
  switch (editor_.prefs.bellStyle) {
    case BellStyle::NoBell: break;
    case BellStyle::VisualBell: renderer_.ringBell(false); break;
    case BellStyle::AudibleBell: renderer_.ringBell(true); break;
  }
}

bool LineRead::drawnEmpty() const { return drawn_.first.empty() && drawn_.second.empty(); }

void LineRead::drawEffect(const Effect& e) {
  if (std::holds_alternative<ClearScreen>(e)) {
    renderer_.clearLayout();
    drawLine(renderer_, drawn_);
  } else if (const auto* p = std::get_if<PrintLines>(&e)) {
    // Text goes below a line that holds anything, so the text does not cover it; the line is then
    // drawn again under the text.
    if (!drawnEmpty()) renderer_.moveToNextLine(drawn_);
    std::vector<std::string> lines;
    for (const std::string& l : p->lines) lines.push_back(visibleText(l));
    renderer_.printLines(lines);
    drawLine(renderer_, drawn_);
  } else if (std::holds_alternative<RingBell>(e)) {
    actBell();
  }
}

LineChars visibleLineChars(const Graphemes& prompt, const LineChars& line) {
  // A prompt passes raw only at the very start; a left part that does not begin with it is
  // converted whole.
  if (auto rest = dropPrefix(prompt, line.first)) {
    Graphemes shown = visible(*rest);
    if (shown == *rest) return {line.first, visible(line.second)};
    return {detail::append(prompt, shown), visible(line.second)};
  }
  return {visible(line.first), visible(line.second)};
}

std::string visibleText(std::string_view text) {
  const std::u32string chars = platform::decodeUtf8(text);
  bool any = false;
  for (char32_t c : chars) any = any || isControlChar(c);
  if (!any) return std::string(text);
  std::vector<Grapheme> out;
  for (char32_t c : chars) {
    if (isControlChar(c)) appendCaret(out, c);
    else out.push_back(baseGrapheme(c));
  }
  return platform::toUtf8(graphemesToString(Graphemes::fromRange(out.begin(), out.end())));
}

void runProgramLoop(LineEditor& editor, const TermOps& ops, const Graphemes& prompt, const LineChars& initial,
                    std::unique_ptr<Frame> root) {
  const std::unique_ptr<Renderer> renderer = ops.newRenderer(editor.layout);
  ops.withGetEvent(editor.prefs, [&](const std::function<Event()>& nextEvent) {
    LineRead read(editor, ops, *renderer, prompt, std::move(root));
    read.start(initial);
    while (!read.finished()) {
      Event ev;
      try {
        ev = nextEvent();
      } catch (...) {
        // A failed wait for an event still leaves the cursor below the line before the error goes
        // on.
        read.abandon();
        throw;
      }
      read.feed(ev);
    }
  });
}

}  // namespace quenlo::detail
