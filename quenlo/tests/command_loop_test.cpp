/*
 * Tests runCommandLoop by feeding it scripted events through a fake terminal and recording every
 * renderer call as text. The Loop fixture owns the event queue, the layout, the prefs, the kill
 * ring and the history. ScriptedTerm reads these by reference, pops one event per request and
 * throws when the queue is empty, and every renderer it makes logs into the fixture's shared call
 * list. read() builds a new LineEditor, clears the log and runs one loop, so each expectation
 * covers a single read. Keys left over after a line ends reach saveUnusedKeys and gather in saved.
 */
#include "command_loop.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "platform/utf8.hpp"
#include "support/test_key_map.hpp"

namespace quenlo::testing {
namespace {

std::string text(const Graphemes& g) { return platform::toUtf8(graphemesToString(g)); }
// Shows what is before the cursor, a bar, then what is after, so "> a|" is the prompt and 'a' with
// the cursor at the end.
std::string str(const LineChars& lc) { return text(lc.first) + "|" + text(lc.second); }
// One plain key per character, with no modifiers.
std::vector<Key> keys(std::u32string_view typed) {
  std::vector<Key> out;
  for (char32_t c : typed) out.push_back(simpleChar(c));
  return out;
}

// Records every Term call as a short text.
class RecordingTerm : public Renderer {
 public:
  // The log is borrowed from the fixture, and the layout is held by reference and read again at
  // each reposition, so both must outlive the renderer.
  explicit RecordingTerm(std::vector<std::string>& log, const Layout& layout) : calls(log), layout_(layout) {}
  std::vector<std::string>& calls;
  void reposition(const Layout& old, const LineChars& cur) override {
    // Logs the old width and the width at the time of the call, e.g. "reposition 80->40 |".
    calls.push_back("reposition " + std::to_string(old.width) + "->" + std::to_string(layout_.width) + " " +
                    str(cur));
  }
  void moveToNextLine(const LineChars&) override { calls.push_back("next"); }
  void printLines(const std::vector<std::string>& ls) override {
    std::string all = "print";
    for (const auto& l : ls) all += " [" + l + "]";
    calls.push_back(all);
  }
  void drawLineDiff(const LineChars& a, const LineChars& b) override {
    calls.push_back("diff " + str(a) + " -> " + str(b));
  }
  void clearLayout() override { calls.push_back("clear"); }
  // The tests below show the audible style logging "bell" and the visual style logging "flash".
  void ringBell(bool audible) override { calls.push_back(audible ? "bell" : "flash"); }

 private:
  const Layout& layout_;
};

// The calls of the renderers made for the reads, in one list.
struct RecordedCalls {
  std::vector<std::string> calls;
};

struct Loop : ::testing::Test {
  // Shared, so every renderer made during a read logs into the same list.
  std::shared_ptr<RecordedCalls> term = std::make_shared<RecordedCalls>();
  std::deque<Event> events;
  // Each call of saveUnusedKeys adds one batch.
  std::vector<std::vector<Key>> saved;
  Layout size{80, 24};
  Prefs prefs;
  KillRing ring;
  History history;

  // The fixture's terminal: events from its list, renderers recording into its log.
  struct ScriptedTerm final : TermOps {
    Loop& f;
    explicit ScriptedTerm(Loop& fixture) : f(fixture) {}
    // Read at each call, so changing size during a test changes what the loop sees at its next
    // query.
    Layout getLayout() const override { return f.size; }
    void withGetEvent(const Prefs&, const std::function<void(const std::function<Event()>&)>& body) const override {
      body([this]() -> Event {
        // An empty queue throws, which ends the read with that exception; the failure test uses
        // this as the event source itself failing.
        if (f.events.empty()) throw std::runtime_error("no more events");
        Event e = f.events.front();
        f.events.pop_front();
        return e;
      });
    }
    std::unique_ptr<Renderer> newRenderer(const Layout& layout) const override {
      // Every renderer gets the fixture's log, but the layout the loop passes in.
      return std::make_unique<RecordingTerm>(f.term->calls, layout);
    }
    void saveUnusedKeys(std::vector<Key> k) const override { f.saved.push_back(std::move(k)); }
    std::function<void(std::string)> externalPrint() const override {
      return [](std::string) {};
    }
  };
  ScriptedTerm ops() { return ScriptedTerm(*this); }
  // A new editor for each read, so only the history, kill ring and prefs carry over between reads;
  // the log is cleared first so that it holds only this read's calls.
  Out read(std::string_view prompt = "> ", InsertMode initial = emptyIM) {
    LineEditor m(prefs, size, history, ring, noCompletion);
    term->calls.clear();
    return runCommandLoop(m, ops(), stringToGraphemes(platform::decodeUtf8(prompt)), testKeyMap(), initial);
  }
  // Queues all the typed characters as a single KeyInput event.
  void type(std::u32string_view typed) { events.push_back(KeyInput{keys(typed)}); }
};

TEST_F(Loop, KeysOfOneEventAreDrawnOnceAndLeftoverKeysAreSaved) {
  type(U"abc\ndef\n");
  EXPECT_EQ(read(), U"abc");
  // All eight keys come in one event: the first diff draws the empty line with its prompt, the
  // second draws "abc" once for all three keys, and "next" follows Enter; "def\n" is saved as one
  // batch.
  EXPECT_EQ(term->calls, (std::vector<std::string>{"diff | -> > |", "diff > | -> > abc|", "next"}));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], keys(U"def\n"));
}

TEST_F(Loop, AKeyNotConsumedHeadsTheSavedKeys) {
  // The command finishes without consuming its key, so that key heads the saved keys, ahead of the
  // rest of its event.
  const TestCmd finishNow = [](const InsertMode& s) { return finish(s); };
  type(U"xy");
  LineEditor m(prefs, size, history, ring, noCompletion);
  EXPECT_EQ(runCommandLoop(m, ops(), Graphemes{}, withoutConsuming(finishNow), emptyIM), U"");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], keys(U"xy"));
}

TEST_F(Loop, AnUnboundKeyRingsAndDropsTheRestOfItsEvent) {
  // The 'b' after the unbound ctrl-q in the same event is dropped, and the next event's "b\n"
  // makes "ab"; the bell is call 2, after the first draw and the draw of 'a'.
  events.push_back(KeyInput{{simpleChar(U'a'), ctrlChar(U'q'), simpleChar(U'b')}});
  type(U"b\n");
  EXPECT_EQ(read(), U"ab");
  EXPECT_EQ(term->calls[2], "bell");
  // With NoBell no bell is logged, and the result "a" shows that the 'b' is still dropped.
  prefs.bellStyle = BellStyle::NoBell;
  events.push_back(KeyInput{{simpleChar(U'a'), ctrlChar(U'q'), simpleChar(U'b')}});
  type(U"\n");
  EXPECT_EQ(read(), U"a");
  for (const auto& c : term->calls) EXPECT_NE(c, "bell");
  // With VisualBell "flash" comes right after the first draw, and the newline after ctrl-q is
  // dropped too, so the next event ends the line.
  prefs.bellStyle = BellStyle::VisualBell;
  events.push_back(KeyInput{{ctrlChar(U'q'), simpleChar(U'\n')}});
  type(U"\n");
  read();
  EXPECT_EQ(term->calls[1], "flash");
}

TEST_F(Loop, CustomBindingsExpandOnceAndMayBeEmpty) {
  // 'k' gives x y, which are not expanded again (x would give z), and 'q' gives nothing, so "kqa"
  // becomes "xya" with no bell.
  prefs.customBindings = {{simpleChar(U'k'), {simpleChar(U'x'), simpleChar(U'y')}},
                          {simpleChar(U'x'), {simpleChar(U'z')}},
                          {simpleChar(U'q'), {}}};
  type(U"kqa\n");
  EXPECT_EQ(read(), U"xya");
  for (const auto& c : term->calls) EXPECT_NE(c, "bell");
}

TEST_F(Loop, KeysSavedFromAnEarlierReadAreNotExpandedAgain) {
  // 'k' is bound to x k, and the k it produces is not expanded again, so each line reads as "xk".
  prefs.customBindings = {{simpleChar(U'k'), {simpleChar(U'x'), simpleChar(U'k')}}};
  type(U"k\nk\n");
  EXPECT_EQ(read(), U"xk");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], keys(U"xk\n"));  // the second line's keys, already bound
  // The next read meets them as saved keys, as the back end queues them.
  events.push_back(KeyInput{saved[0], true});
  EXPECT_EQ(read(), U"xk");
}

TEST_F(Loop, PrintedLinesMoveBelowTheLineOnlyWhenSomethingIsShown) {
  // With the "> " prompt something is shown, so "next" comes before the print and the line is
  // drawn again after it; with an empty prompt and an empty line nothing is shown, and the print
  // comes straight after the first draw.
  events.push_back(KeyInput{{ctrlChar(U'o')}});
  type(U"\n");
  read();
  EXPECT_EQ(term->calls, (std::vector<std::string>{"diff | -> > |", "next", "print [printed]", "diff | -> > |",
                                                   "next"}));
  events.push_back(KeyInput{{ctrlChar(U'o'), simpleChar(U'\n')}});
  read("");
  EXPECT_EQ(term->calls, (std::vector<std::string>{"diff | -> |", "print [printed]", "diff | -> |", "next"}));
}

TEST_F(Loop, ResizeExternalPrintAndClear) {
  // A resize that leaves the width at 80 logs no reposition. "one\ntwo" erases the line, prints
  // two lines and redraws; the empty text prints no lines; ctrl-l logs "clear" between two
  // redraws.
  events.push_back(WindowResize{});
  size = Layout{80, 24};
  type(U"a");
  events.push_back(ExternalPrint{"one\ntwo"});
  events.push_back(ExternalPrint{""});
  events.push_back(KeyInput{{ctrlChar(U'l'), simpleChar(U'\n')}});
  read();
  EXPECT_EQ(term->calls, (std::vector<std::string>{
                             "diff | -> > |", "diff > | -> > a|", "diff > a| -> |", "print [one] [two]",
                             "diff | -> > a|", "diff > a| -> |", "print", "diff | -> > a|", "clear",
                             "diff | -> > a|", "next"}));
  // The editor is made at 80 columns and the size is 40 by the time the resize is handled, so the
  // second call is "reposition 80->40 |" and the editor's layout becomes 40 by 24.
  LineEditor m(prefs, Layout{80, 24}, history, ring, noCompletion);
  events.push_back(WindowResize{});
  events.push_back(KeyInput{{simpleChar(U'\n')}});
  size = Layout{40, 24};
  term->calls.clear();
  runCommandLoop(m, ops(), Graphemes{}, testKeyMap(), emptyIM);
  EXPECT_EQ(term->calls.at(1), "reposition 80->40 |");
  EXPECT_EQ(m.layout, (Layout{40, 24}));
}

TEST_F(Loop, FailuresWhileWaitingMoveBelowTheLineButCommandFailuresDoNot) {
  // An error event while waiting, and the event source's own throw on an empty queue, both end
  // with "next" before the exception leaves; a failing command in the third read leaves the last
  // drawn line as the last call.
  type(U"a");
  events.push_back(ErrorEvent{std::make_exception_ptr(std::runtime_error("reader"))});
  EXPECT_THROW(read(), std::runtime_error);
  EXPECT_EQ(term->calls.back(), "next");
  type(U"b");  // then the event source itself fails, as an interrupt would
  EXPECT_THROW(read(), std::runtime_error);
  EXPECT_EQ(term->calls.back(), "next");
  events.push_back(KeyInput{{simpleChar(U'a'), ctrlChar(U'x')}});
  EXPECT_THROW(read(), std::runtime_error);
  EXPECT_EQ(term->calls.back(), "diff > | -> > a|");
}

TEST_F(Loop, ControlCharactersOutsideThePromptAreShownInCaretNotation) {
  // The line holds ESC, BEL and 0x02, and the prompt holds a bold sequence and 0x02. The read
  // returns the line without its 0x02, the prompt is shown with its escape sequence but without
  // its 0x02, and the line's ESC and BEL are shown as ^[ and ^G.
  const std::u32string evil = U"\x1b]0;x\x07\x02z";
  events.push_back(KeyInput{{simpleChar(U'\n')}});
  // The first part of InsertMode holds the text before the cursor in reverse, so reversing puts
  // the whole text before the cursor.
  Out r = read("\x1b[1m\x02> ", InsertMode{detail::reverse(stringToGraphemes(evil)), {}});
  EXPECT_EQ(*r, U"\x1b]0;x\x07z");  // the line itself keeps its characters
  EXPECT_EQ(term->calls.at(0), "diff | -> \x1b[1m> ^[]0;x^G" + std::string("z|"));
  EXPECT_EQ(detail::visibleText("a\tb\x7f"), "a^Ib^?");
}

// Each redraw shows the line's controls in caret notation however the line came to
// hold them (recalled, typed after, killed, yanked back), with a plain prompt and with
// one holding a control sequence.
TEST_F(Loop, EveryRedrawShowsTheControlsTheLineHoldsThen) {
  // One history entry with a BEL. The script types 'a', recalls the entry with Up, types 'b',
  // kills back to the start with ctrl-u, types 'c' and yanks with ctrl-y, giving "cx\x07yb".
  history = addHistory("x\x07y", History{});
  const std::vector<std::vector<Key>> script = {
      keys(U"a"), {simpleKey(UpKey{})}, keys(U"b"), {ctrlChar(U'u')}, keys(U"c"), {ctrlChar(U'y')}, keys(U"\n")};
  for (const auto& [prompt, shownPrompt] : {std::pair<std::string, std::string>{"> ", "> "},
                                            {"\x1b[1m\x02> ", "\x1b[1m> "}}) {
    for (const auto& k : script) events.push_back(KeyInput{k});
    EXPECT_EQ(read(prompt), U"cx\x07yb");
    std::vector<std::string> shown;
    // Keeps only the drawn-into side of each diff, which is each state the line was shown in.
    for (const std::string& call : term->calls) {
      if (call.starts_with("diff ")) shown.push_back(call.substr(call.find(" -> ") + 4));
    }
    const std::string p = shownPrompt;
    // With the second prompt, every redraw shows the prompt's escape sequence without its 0x02.
    EXPECT_EQ(shown, (std::vector<std::string>{p + "|", p + "a|", p + "x^Gy|", p + "x^Gyb|", p + "|", p + "c|",
                                               p + "cx^Gyb|"}))
        << prompt;
  }
}

}  // namespace
}  // namespace quenlo::testing
