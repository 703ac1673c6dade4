// Key sequences of a description, its size, the keypad mode around reads, and the
// choice of the renderer for a terminal: symbolic descriptions for the rules, and
// descriptions compiled with tic into a scratch TERMINFO over a real pseudo-terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "backend/posix/window_size.hpp"
#include "backend/terminfo/setup.hpp"
#include "backend_pty_fixture.hpp"
#include "terminfo_fixture.hpp"

namespace quenlo {
namespace {

using namespace std::chrono_literals;
using testing::symbolicTerminal;
using testing::WriteLog;
using Writes = std::vector<std::string>;

// Each capability is set to ESC followed by its own name so every sequence is distinct; the result
// comes out in the key table's order (arrows, backspace, delete, home, end, page down, page up,
// enter), not the order of caps here, and kent maps to the character '\n' rather than a named key.
TEST(TerminfoKeys, EveryKeyInTableOrder) {
  auto t = symbolicTerminal();
  const char* caps[] = {"kent", "kpp", "knp", "kend", "khome", "kdch1", "kbs", "kcud1", "kcuu1", "kcuf1", "kcub1"};
  for (const char* cap : caps) t->strs[cap] = std::string("\x1b") + cap;
  std::vector<KeySequence> expected = {
      {U"\x1bkcub1", simpleKey(LeftKey{})}, {U"\x1bkcuf1", simpleKey(RightKey{})}, {U"\x1bkcuu1", simpleKey(UpKey{})},
      {U"\x1bkcud1", simpleKey(DownKey{})}, {U"\x1bkbs", simpleKey(Backspace{})},  {U"\x1bkdch1", simpleKey(Delete{})},
      {U"\x1bkhome", simpleKey(Home{})},    {U"\x1bkend", simpleKey(End{})},       {U"\x1bknp", simpleKey(PageDown{})},
      {U"\x1bkpp", simpleKey(PageUp{})},    {U"\x1bkent", simpleChar(U'\n')},
  };
  EXPECT_EQ(terminfoKeys(*t), expected);
}

// Missing capabilities give no entry, an empty string gives none either, and a description with no
// key capabilities gives an empty list.
TEST(TerminfoKeys, OnlyTheKeysTheDescriptionStates) {
  auto t = symbolicTerminal();
  t->strs["kent"] = "\x1bOM";
  t->strs["kcub1"] = "\x1bOD";
  t->strs["kbs"] = "";  // empty: could never be told from the keys after it
  EXPECT_EQ(terminfoKeys(*t),
            (std::vector<KeySequence>{{U"\x1bOD", simpleKey(LeftKey{})}, {U"\x1bOM", simpleChar(U'\n')}}));
  EXPECT_TRUE(terminfoKeys(*symbolicTerminal()).empty());
}

// The layout source yields a size only when both cols and lines are set; either number missing
// gives nullopt.
TEST(TerminfoLayout, TheDescriptionsOwnSize) {
  struct Case {
    std::optional<int> cols, lines;
    std::optional<Layout> layout;
  } cases[] = {
      {100, 30, Layout{100, 30}},
      {std::nullopt, 30, std::nullopt},
      {100, std::nullopt, std::nullopt},
      {2, 30, Layout{2, 30}},  // not judged here
  };
  for (const Case& c : cases) {
    auto t = symbolicTerminal();
    if (c.cols) t->nums["cols"] = *c.cols;
    if (c.lines) t->nums["lines"] = *c.lines;
    EXPECT_EQ(tinfoLayout(t)(), c.layout);
  }
  auto narrow = symbolicTerminal();
  narrow->nums = {{"cols", 2}, {"lines", 30}};
  // tinfoLayout returns the size as stated, but tryGetLayouts with that single source gives 80x24,
  // so the 2-column size is not taken there.
  EXPECT_EQ(tryGetLayouts({tinfoLayout(narrow)}), (Layout{80, 24}));
}

// smkx is held back until the wrapped action's first flush and then prefixed to that write; rmkx
// is written after the action returns.
TEST(TerminfoKeypad, ModeOnAroundTheReadAndOffOnEveryExit) {
  auto t = symbolicTerminal();
  t->strs["smkx"] = "<smkx>";
  t->strs["rmkx"] = "<rmkx>";
  WriteLog log;
  EventWrapper wrap = wrapKeypad(log.handle(), t);
  // The mode goes out with the read's first drawing, in the same write.
  Writes before, during;
  wrap([&] {
    before = log.writes();
    platform::Handle out = log.handle();
    out.putStr("> ");
    out.flush();
    during = log.writes();
  });
  EXPECT_EQ(before, Writes{});
  EXPECT_EQ(during, Writes{"<smkx>> "});
  EXPECT_EQ(log.writes(), Writes{"<rmkx>"});

  // When the action throws before writing anything, smkx and rmkx still go out, together in one
  // write, and the exception passes through.
  EXPECT_THROW(wrap([] { throw Interrupt(); }), Interrupt);
  EXPECT_EQ(log.writes(), Writes{"<smkx><rmkx>"});

  WriteLog quiet;
  bool ran = false;
  // With no smkx or rmkx the action still runs and nothing is written.
  wrapKeypad(quiet.handle(), symbolicTerminal())([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(quiet.writes().empty());
}

// ---- choosing the renderer for a real terminal ----

// Descriptions compiled into a scratch TERMINFO directory for the test's life.
class TerminfoSetup : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX of the buffer in place, so the string must be writable and the
  // path is read back from it.
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quenlo-terminfo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // The shared capabilities end with a comma and newline so the second entry can follow
    // directly; only quenlo-kp has am and the keypad strings, which are visible braced text the
    // pty can show.
    const std::string caps =
        "cols#40, lines#12, cub1=^H, cub=\\E[%p1%dD, cuf1=\\E[C, cuf=\\E[%p1%dC, cuu1=\\E[A, cuu=\\E[%p1%dA, "
        "el=\\E[K, clear=\\E[H\\E[2J, nel=\\r\\n, cr=\\r, bel=^G, kcub1=\\EOD, kent=\\EOM,\n";
    const std::string source = "quenlo-kp|keypad test terminal,\n\tam, smkx={smkx}, rmkx={rmkx}, " + caps +
                               "quenlo-noam|test terminal without the automatic margin,\n\t" + caps;
    std::ofstream(dir_ / "test.src") << source;
    // tic compiles both entries into the scratch directory; its diagnostics go to /dev/null and
    // only the exit status is checked.
    const std::string cmd = "tic -o '" + dir_.string() + "' '" + (dir_ / "test.src").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // TERMINFO points the lookup at the scratch directory for each test; TearDown drops it before
    // removing the directory.
    terminfo_.emplace("TERMINFO", dir_.string());
  }
  void TearDown() override {
    terminfo_.reset();
    std::filesystem::remove_all(dir_);
  }

  static Handles ptyHandles(testing::Pty& pty) {
    using platform::Handle;
    using platform::IOMode;
    // The input handle borrows the slave descriptor; output gets its own dup so the Handles closer
    // can close it without closing the slave.
    Handle in = Handle::fromFd(pty.slave(), IOMode::ReadMode, "tty-in", platform::Ownership::Borrowed);
    Handle out = Handle::fromFd(::dup(pty.slave()), IOMode::WriteMode, "tty-out");
    return Handles{externalHandle(in), ExternalHandle{ExternalMode::CodingMode, out}, [out]() mutable { out.close(); }};
  }

  std::filesystem::path dir_;
  std::optional<testing::ScopedEnv> terminfo_;
};

// Each name fails set-up: unknown, dumb, a description lacking am, the empty name and TERM unset;
// none may write to the pty.
TEST_F(TerminfoSetup, UnusableTerminalsFallBackWithNothingWritten) {
  const std::optional<std::string> names[] = {"no-such-terminal-quenlo", "dumb", "quenlo-noam", "", std::nullopt};
  for (const auto& name : names) {
    testing::ScopedEnv term("TERM", name);
    testing::Pty pty;
    Handles h = ptyHandles(pty);
    EXPECT_FALSE(runTerminfoDraw(h)) << name.value_or("(unset)");
    h.closeHandles();
    EXPECT_EQ(pty.screen(20ms), "") << name.value_or("(unset)");
  }
}

TEST_F(TerminfoSetup, ADescriptionDrivesReadsAndDrawing) {
  testing::ScopedEnv term("TERM", std::string("quenlo-kp"));
  // ROWS and COLUMNS are unset so the size comes from the window and the description only.
  testing::ScopedEnv rows("ROWS", std::nullopt);
  testing::ScopedEnv columns("COLUMNS", std::nullopt);
  testing::Pty pty;
  Handles h = ptyHandles(pty);
  std::optional<RunTerm> rt = runTerminfoDraw(h);
  ASSERT_TRUE(rt);
  ASSERT_TRUE(isTerminalStyle(*rt));
  const TermOps& ops = *rt->termOps();
  EXPECT_EQ(pty.screen(20ms), "") << "nothing is written at set-up";
  EXPECT_EQ(ops.getLayout(), (Layout{80, 24}));  // the window's size comes first

  const Prefs prefs;
  std::vector<Key> keys;
  ops.withGetEvent(prefs, [&](const std::function<Event()>& next) {
    // kent's \x1bOM gives '\n', x gives itself, and kcub1's \x1bOD gives the left arrow; one event
    // may carry several keys, so the loop collects until three.
    pty.type("\x1bOMx\x1bOD");  // echo is off by now
    while (keys.size() < 3) {
      const Event e = next();
      for (const Key& k : std::get<KeyInput>(e).keys) keys.push_back(k);
    }
  });
  EXPECT_EQ(keys, (std::vector<Key>{simpleChar(U'\n'), simpleChar(U'x'), simpleKey(LeftKey{})}));
  // Each capture holds what arrived since the previous one: here the read wrapped in the two
  // keypad strings.
  EXPECT_EQ(pty.screen(20ms), "{smkx}{rmkx}");

  EXPECT_THROW(ops.withGetEvent(prefs, [](const std::function<Event()>&) { throw Interrupt(); }), Interrupt);
  // The interrupted read writes both strings again.
  EXPECT_EQ(pty.screen(20ms), "{smkx}{rmkx}");

  for (int read = 0; read < 2; ++read) {  // each read draws from row 0, column 0
    const Layout layout{40, 12};
    // A new renderer per read, at the description's 40x12.
    const std::unique_ptr<Renderer> renderer = ops.newRenderer(layout);
    drawLine(*renderer, LineChars{testing::tg(U"> ab"), testing::tg(U"c")});
    renderer->moveToNextLine(LineChars{});
  }
  // \b is cub1 stepping back over c, and nel writes \r\n after the line.
  EXPECT_EQ(pty.screen(20ms), "> abc\b\r\r\n> abc\b\r\r\n");  // the driver adds its own \r to \n
  rt->closeTerm();
}

}  // namespace
}  // namespace quenlo
