// The POSIX run-terms: plain reading from a handle, and a terminal run-term with its
// event queue, its printing from other threads and its close.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "backend/posix/run_term.hpp"
#include "backend_pty_fixture.hpp"

namespace quenlo {
namespace {

using namespace std::chrono_literals;
using platform::Handle;
using platform::IOMode;
using testing::Pty;

// A pipe whose read end is a handle, its write end left to the test.
struct Pipe {
  int fds[2];
  Handle in;
  // fds is declared before in, so it is initialized first, and open can then fill it.
  Pipe() : fds{-1, -1}, in(open(fds)) {}
  // Only the write end is closed here; the read end is left to the handle in.
  ~Pipe() { closeWriteEnd(); }
  static Handle open(int* fds) {
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    return Handle::fromFd(fds[0], IOMode::ReadMode, "pipe");
  }
  void write(std::string_view s) const { ASSERT_EQ(::write(fds[1], s.data(), s.size()), ssize_t(s.size())); }
  void closeWriteEnd() {
    if (fds[1] >= 0) ::close(fds[1]);
    // Resetting to -1 makes a second call, from the test and then the destructor, close the write
    // end only once.
    fds[1] = -1;
  }
};

// The pointers are dereferenced unchecked, so each accessor is used only on a run-term of the
// matching kind.
const FileOps& fileOps(const RunTerm& rt) { return *rt.fileOps(); }
const TermOps& termOps(const RunTerm& rt) { return *rt.termOps(); }

TEST(FileRunTerm, ReadsLinesAndCharactersPlainly) {
  struct Case {
    std::string input;
    std::vector<std::optional<std::string>> lines;
  };
  // Lines come back without their newline, a final unterminated line still counts as a line, and
  // end of input gives nullopt, even straight away for empty input.
  const Case cases[] = {
      {"abc", {"abc", std::nullopt}},
      {"\nxy\n", {"", "xy", std::nullopt}},
      {"", {std::nullopt}},
  };
  for (const Case& c : cases) {
    Pipe p;
    p.write(c.input);
    p.closeWriteEnd();
    RunTerm rt = fileRunTerm(p.in);
    EXPECT_FALSE(isTerminalStyle(rt));
    for (const auto& expected : c.lines) EXPECT_EQ(fileOps(rt).getLocaleLine(), expected) << c.input;
  }

  Pipe p;
  p.write("a\nb");
  p.closeWriteEnd();
  RunTerm rt = fileRunTerm(p.in);
  EXPECT_EQ(fileOps(rt).getLocaleChar(), U'a');
  fileOps(rt).maybeReadNewline();
  // maybeReadNewline consumed the newline after 'a', so the next character read is 'b'.
  EXPECT_EQ(fileOps(rt).getLocaleChar(), U'b');
  fileOps(rt).maybeReadNewline();  // at the end: quietly nothing
  EXPECT_EQ(fileOps(rt).getLocaleChar(), std::nullopt);
}

TEST(FileRunTerm, LeavesTheCallersHandlesAsTheyWere) {
  Pipe p;
  p.write("x");
  RunTerm rt = fileRunTerm(p.in);
  bool ran = false;
  // Without a terminal there is nothing to switch, but the action still runs.
  fileOps(rt).withoutInputEcho([&] { ran = true; });  // no terminal: nothing to switch
  EXPECT_TRUE(ran);
  // Closing this run-term leaves both the caller's input handle and stdout open.
  rt.closeTerm();
  EXPECT_TRUE(p.in.isOpen());
  EXPECT_TRUE(platform::stdoutHandle().isOpen());

  // Output to a caller's handle in binary mode is coded for the write only.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  Handle out = Handle::fromFd(fds[1], IOMode::WriteMode, "out");
  out.setBinaryMode(true);
  // The caller's output handle is in binary mode; after the write its coding is still none, and
  // exactly the three bytes arrive.
  RunTerm toOut = posixFileRunTerm(Handles{externalHandle(p.in), externalHandle(out), [] {}});
  toOut.putStrOut("hi\n");
  EXPECT_EQ(out.encoding(), std::nullopt);
  char buf[8] = {};
  EXPECT_EQ(::read(fds[0], buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "hi\n");
  ::close(fds[0]);
}

TEST(FileRunTerm, InterruptKeyEndsAPlainWait) {
  Pipe p;  // nothing ever arrives
  RunTerm rt = fileRunTerm(p.in);
  std::thread user;
  // SIGINT comes from another thread 30 ms into a blocked getLocaleLine; wrapInterrupt turns it
  // into an Interrupt exception.
  EXPECT_THROW(rt.wrapInterrupt([&] {
                 user = std::thread([] {
                   std::this_thread::sleep_for(30ms);
                   ::kill(::getpid(), SIGINT);
                 });
                 (void)fileOps(rt).getLocaleLine();
               }),
               Interrupt);
  user.join();
  struct sigaction now{};
  ::sigaction(SIGINT, nullptr, &now);
  // Afterwards SIGINT's disposition is back to SIG_DFL.
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// Members initialize in declaration order: pty before the handles that use its slave, and log, out
// and wrapped before rt, whose lambdas use them through this.
struct TerminalRun {
  Pty pty;
  Handle in = Handle::fromFd(pty.slave(), IOMode::ReadMode, "tty-in", platform::Ownership::Borrowed);
  Handle out = Handle::fromFd(::dup(pty.slave()), IOMode::WriteMode, "tty-out");
  std::vector<std::string> log;
  int wrapped = 0;
  // The close action logs "closed" and then closes out; the layout is always 100 by 30; ESC O H
  // maps to Home; and the read wrapper counts how often it is called.
  RunTerm rt = posixRunTerm(
      Handles{externalHandle(in), ExternalHandle{ExternalMode::CodingMode, out},
              [this] {
                log.push_back("closed");
                out.close();
              }},
      {[] { return std::optional(Layout{100, 30}); }}, {{U"\x1bOH", simpleKey(Home{})}},
      [this](const std::function<void()>& read) {
        ++wrapped;
        read();
      },
      [](const Handles&) { return RendererMaker{}; });
};

TEST(PosixRunTerm, ReadsKeysThroughTheRendererWrapperAndSequences) {
  TerminalRun t;
  ASSERT_TRUE(isTerminalStyle(t.rt));
  EXPECT_EQ(termOps(t.rt).getLayout(), (Layout{100, 30}));
  const Prefs prefs;
  t.pty.type("\x1bOHa");
  // The pause lets the typed bytes arrive, so one event carries both keys.
  std::this_thread::sleep_for(20ms);
  std::vector<Key> keys;
  termOps(t.rt).withGetEvent(prefs, [&](const std::function<Event()>& next) {
    keys = std::get<KeyInput>(next()).keys;
  });
  EXPECT_EQ(keys, (std::vector<Key>{simpleKey(Home{}), simpleChar('a')}));
  // One withGetEvent call passes through the read wrapper exactly once.
  EXPECT_EQ(t.wrapped, 1);
}

TEST(PosixRunTerm, SavedKeysAndPrintsKeepTheirOrder) {
  TerminalRun t;
  const Prefs prefs;
  // A print queued before keys are saved is also the first event delivered.
  termOps(t.rt).externalPrint()("first");
  termOps(t.rt).saveUnusedKeys({simpleChar('k')});
  std::vector<Event> events;
  termOps(t.rt).withGetEvent(prefs, [&](const std::function<Event()>& next) {
    events.push_back(next());
    events.push_back(next());
  });
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<ExternalPrint>(events[0]).text, "first");
  EXPECT_EQ(std::get<KeyInput>(events[1]).keys, std::vector<Key>{simpleChar('k')});
}

TEST(PosixRunTerm, CloseTermPrintsQueuedTextThenClosesHandles) {
  TerminalRun t;
  auto print = termOps(t.rt).externalPrint();
  // Text printed from another thread is queued with text printed from this one, in the order
  // printed.
  std::thread([&] { print("one"); }).join();
  print("two");
  termOps(t.rt).saveUnusedKeys({simpleChar('x')});  // dropped at close
  // closeTerm writes the queued text, with the saved key dropped, and then runs the close action
  // once.
  t.rt.closeTerm();
  EXPECT_EQ(t.log, std::vector<std::string>{"closed"});
  EXPECT_EQ(t.pty.screen(), "one\r\ntwo\r\n");
  EXPECT_FALSE(t.out.isOpen());
}

}  // namespace
}  // namespace quenlo
