// A line edited end to end: the run operations, the back-end choice, the plain
// renderer and the command loop, in a child process on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "command_loop.hpp"
#include "input_context.hpp"
#include "platform/utf8.hpp"
#include "support/pty_session.hpp"
#include "support/test_key_map.hpp"

namespace quenlo::testing {
namespace {

namespace fs = std::filesystem;

// Reads lines with the test key map until the end of input, echoing each as got[...].
void readLines(detail::InputContext& c) {
  const RunTerm& rt = c.runTerm;
  // Without a terminal UI the lines are read plainly and echoed as file[...], so each test can
  // tell which path ran.
  if (!haveTerminalUI(c)) {
    const FileOps& file = *rt.fileOps();
    while (auto line = file.getLocaleLine()) rt.putStrOut("file[" + *line + "]\n");
    return;
  }
  const TermOps& ops = *rt.termOps();
  const Graphemes prompt = stringToGraphemes(U"> ");
  for (;;) {
    // Each line gets a new editor from the context, so the line added to history just below is
    // what the next editor recalls.
    LineEditor m = lineEditor(c, ops.getLayout());
    Out line = runCommandLoop(m, ops, prompt, testKeyMap(), emptyIM);
    if (!line) return;
    const std::string text = platform::toUtf8(*line);
    modifyHistory(c, [&](const History& h) { return addHistory(text, h); });
    rt.putStrOut("got[" + text + "]\n");
  }
}

class Terminal : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so separate tests and processes use
  // separate folders.
  fs::path dir = fs::temp_directory_path() / ("quenlo_e2e_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string history = (dir / "history").string();
  void SetUp() override { fs::create_directories(dir / "home"); }
  void TearDown() override { fs::remove_all(dir); }
  void writeFile(const fs::path& p, const std::string& content) { std::ofstream(p) << content; }
  std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  PtyOptions options(std::optional<std::string> home = std::nullopt) {
    return PtyOptions{.rows = 10,
                      .cols = 20,
                      .env = {{"HOME", home ? *home : (dir / "home").string()}, {"TERM", "dumb"}},
                      .workDir = dir.string()};
  }
  PtySession start(const Settings& settings, PtyOptions o, Behavior (*behavior)() = defaultBehavior) {
    return PtySession::fork(
        [settings, behavior] {
          runInputTBehavior(behavior(), settings, readLines);
          return 0;
        },
        o);
  }
};

TEST_F(Terminal, TypingIsDrawnOneByteAKeyAndTheLineComesBack) {
  Settings s;
  s.historyFile = history;
  auto p = start(s, options());
  ASSERT_TRUE(p.waitFor("> "));
  p.settle();
  p.takeOutput();
  for (char c : std::string("hello")) {
    p.send(std::string(1, c));
    ASSERT_TRUE(p.waitFor(std::string(1, c)));
  }
  p.settle();
  EXPECT_EQ(p.takeOutput(), "hello");
  p.send("\x1b[D");  // left
  p.send("X");
  // After X is inserted before "o", the renderer redraws "Xo" and backs up once to leave the
  // cursor on "o".
  ASSERT_TRUE(p.waitFor("Xo\b"));
  p.send("\r");
  ASSERT_TRUE(p.waitFor("got[hellXo]"));
  EXPECT_EQ(p.row(0), "> hellXo");
  // Kill in one line, yank it back in the next; history back recalls the first line.
  p.send("abcd\x1b[D\x1b[D\x0b\r");
  ASSERT_TRUE(p.waitFor("got[ab]"));
  p.send("\x19\r");
  ASSERT_TRUE(p.waitFor("got[cd]"));
  p.send("\x1b[A\x1b[A\r");
  ASSERT_TRUE(p.waitFor("got[ab]"));
  p.settle();  // the next read has begun: its raw mode keeps ctrl-d from the line discipline
  p.send("\x04");
  EXPECT_EQ(p.wait(), 0) << ::testing::PrintToString(p.output());
  // The file holds every accepted line newest first, repeats included.
  EXPECT_EQ(readFile(history), "ab\ncd\nab\nhellXo\n");
}

TEST_F(Terminal, LongLinesScrollWithinTheRow) {
  auto p = start(Settings{}, options());
  ASSERT_TRUE(p.waitFor("> "));
  p.send("abcdefghijklmnopqrstuvwxyz");
  ASSERT_TRUE(p.waitForScreen([](const PtySession& s) { return s.row(0).find("z") != std::string::npos; }));
  // The row never reaches the last column, and shows the frame holding the cursor.
  EXPECT_LT(p.row(0).size(), 20u);
  // The cursor stays on row 0 because the 26 letters scroll within the 20 column row instead of
  // wrapping.
  EXPECT_EQ(p.cursor().first, 0);
  p.send("\r\x04");
  ASSERT_TRUE(p.waitFor("got[abcdefghijklmnopqrstuvwxyz]"));
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(Terminal, HistoryLinesAreShownWithTheirControlCharactersVisible) {
  writeFile(history, "\x1b]0;pwned\x07x\n");
  Settings s;
  s.historyFile = history;
  auto p = start(s, options());
  ASSERT_TRUE(p.waitFor("> "));
  p.send("\x1b[A");
  // The stored escape and bell bytes are drawn in caret form, so no raw sequence from the file
  // reaches the terminal.
  ASSERT_TRUE(p.waitForText("> ^[]0;pwned^Gx"));
  EXPECT_EQ(p.output().find("\x1b]0;"), std::string::npos);
  p.send("\r\x04");
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(Terminal, PreferencesComeFromTheHomeFolderOnly) {
  writeFile(dir / "home" / ".quenlo", "bellStyle: NoBell\n");
  writeFile(dir / ".quenlo", "bellStyle: NoBell\n");  // in the working folder
  struct Case {
    std::optional<std::string> home;
    bool bell;
  };
  // NoBell applies only when the home folder is read; with HOME empty the .quenlo in the working
  // folder is ignored, so the bell rings.
  const Case cases[] = {{(dir / "home").string(), false}, {"", true}};
  for (const Case& c : cases) {
    auto p = start(Settings{}, options(c.home));
    ASSERT_TRUE(p.waitFor("> "));
    p.send("\x1d");  // unbound: the keys after it in the same burst would be dropped
    p.settle(std::chrono::milliseconds(300));
    p.send("\r\x04");
    EXPECT_EQ(p.wait(), 0);
    EXPECT_EQ(p.output().find('\a') != std::string::npos, c.bell) << *c.home;
  }
}

TEST_F(Terminal, PlainReadingFromAPipeOrWithEchoOffAndTheTtyClosedAfterTheRun) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"pipe",
       [] {
         int fds[2];
         if (::pipe(fds) != 0) ::_exit(90);
         if (::write(fds[1], "one\ntwo\n", 8) != 8) ::_exit(91);
         ::close(fds[1]);
         ::dup2(fds[0], 0);
         ::close(fds[0]);
       }},
      {"echo off",
       [] {
         termios t{};
         ::tcgetattr(0, &t);
         t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
         ::tcsetattr(0, TCSANOW, &t);
       }},
  };
  for (const Case& c : cases) {
    auto p = PtySession::fork(
        [prepare = c.prepare] {
          prepare();
          runInputTBehavior(defaultBehavior(), Settings{}, readLines);
          return 0;
        },
        options());
    // The pipe already holds its input; with echo off standard input is still the terminal, so the
    // lines are typed there, and both cases must be read plainly.
    if (std::string(c.name) == "echo off") {
      p.send("one\ntwo\n\x04");
    }
    ASSERT_TRUE(p.waitFor("file[two]")) << c.name;
    EXPECT_EQ(p.wait(), 0);
  }
  // A terminal run closes the "/dev/tty" it opened and leaves standard input open.
  auto p = PtySession::fork(
      [] {
        const int before = ::open("/dev/null", O_RDONLY);
        ::close(before);
        runInputTBehavior(defaultBehavior(), Settings{}, [](detail::InputContext& c) {
          if (!haveTerminalUI(c)) ::_exit(80);
        });
        const int after = ::open("/dev/null", O_RDONLY);
        // An unchanged lowest free descriptor shows the terminal the run opened was closed, and
        // fcntl on descriptor 0 shows standard input is still open.
        return after == before && ::fcntl(0, F_GETFD) != -1 ? 0 : 81;
      },
      options());
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(Terminal, HistoryIsWrittenWhenTheHostActionThrowsAndNothingWithoutAFile) {
  Settings s;
  s.historyFile = history;
  auto p = PtySession::fork(
      [s] {
        try {
          // The action adds a line and then throws; the history file must still receive that line,
          // and the child returns 0 only after catching the exception.
          runInputTBehavior(useFileHandle(platform::stdinHandle()), s, [](detail::InputContext& c) {
            modifyHistory(c, [](const History& h) { return addHistory("added", h); });
            throw std::runtime_error("host");
          });
        } catch (const std::runtime_error&) {
          return 0;
        }
        return 1;
      },
      options());
  EXPECT_EQ(p.wait(), 0);
  EXPECT_EQ(readFile(history), "added\n");
  auto q = PtySession::fork(
      [] {
        runInputTBehavior(useFileHandle(platform::stdinHandle()), Settings{}, [](detail::InputContext& c) {
          modifyHistory(c, [](const History& h) { return addHistory("added", h); });
        });
        return 0;
      },
      options());
  EXPECT_EQ(q.wait(), 0);
  // The run with default Settings leaves nothing new, so dir holds only home and history.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // home, history
}

TEST_F(Terminal, UseFileOnAMissingFileFailsBeforeAnythingIsRead) {
  // A missing file makes the run throw std::system_error even with an empty action.
  EXPECT_THROW(runInputTBehavior(useFile((dir / "missing").string()), Settings{}, [](detail::InputContext&) {}),
               std::system_error);
}

}  // namespace
}  // namespace quenlo::testing
