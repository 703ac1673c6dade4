// Signal handlers for the time of an action, the window-change relay, interrupt
// scopes, and the terminal put back when the interrupt key ends the process.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "backend/posix/signals.hpp"
#include "backend_pty_fixture.hpp"
#include "platform/event_queue.hpp"

namespace quenlo {
namespace {

using namespace std::chrono_literals;

void (*currentHandler(int sig))(int) {
  struct sigaction now{};
  ::sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

bool readableWithin(int fd, std::chrono::milliseconds t) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(t.count())) == 1;
}

std::atomic<int> seen{0};
void countSignal(int) { seen.fetch_add(1); }

TEST(WithHandler, InstallsForTheActionAndRestoresOnEveryExit) {
  ::signal(SIGUSR1, SIG_IGN);
  seen = 0;
  int r = withHandler(SIGUSR1, countSignal, [] {
    ::raise(SIGUSR1);
    return currentHandler(SIGUSR1) == countSignal ? 1 : 0;
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(seen.load(), 1);
  EXPECT_EQ(currentHandler(SIGUSR1), SIG_IGN);
  EXPECT_THROW(withHandler(SIGUSR1, countSignal, []() -> int { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(currentHandler(SIGUSR1), SIG_IGN);
  ::signal(SIGUSR1, SIG_DFL);
}

TEST(WindowHandler, RelaysResizesWhileItLivesOnly) {
  ASSERT_EQ(currentHandler(SIGWINCH), SIG_DFL);
  platform::WakeFd wake;
  ::raise(SIGWINCH);  // ignored by default; no handler notes it
  {
    WindowHandler handler(wake.fd());
    EXPECT_FALSE(WindowHandler::take());  // nothing from before
    ::raise(SIGWINCH);
    EXPECT_TRUE(readableWithin(wake.fd(), 1000ms));
    EXPECT_TRUE(WindowHandler::take());
    EXPECT_FALSE(WindowHandler::take());
    wake.drain();
  }
  EXPECT_EQ(currentHandler(SIGWINCH), SIG_DFL);
  ::raise(SIGWINCH);  // nobody relays it now
  EXPECT_FALSE(readableWithin(wake.fd(), 20ms));
  EXPECT_FALSE(WindowHandler::take());
}

TEST(InterruptScope, NotesSigintForTheInnermostScope) {
  ASSERT_EQ(currentHandler(SIGINT), SIG_DFL);
  EXPECT_EQ(InterruptScope::current(), nullptr);
  {
    InterruptScope outer;
    EXPECT_EQ(InterruptScope::current(), &outer);
    {
      InterruptScope inner;
      EXPECT_EQ(InterruptScope::current(), &inner);
      platform::WakeFd innerWait, outerWait;
      inner.wakeOn(innerWait.fd());
      outer.wakeOn(outerWait.fd());
      ::raise(SIGINT);
      EXPECT_TRUE(readableWithin(innerWait.fd(), 1000ms));
      EXPECT_FALSE(readableWithin(outerWait.fd(), 0ms));
      EXPECT_FALSE(outer.take());
      EXPECT_TRUE(inner.take());
      EXPECT_FALSE(inner.take());
      inner.wakeOn(-1);
      outer.wakeOn(-1);
    }
    EXPECT_EQ(InterruptScope::current(), &outer);
    ::raise(SIGINT);
    EXPECT_TRUE(outer.take());
    // Another thread is in no scope of its own.
    InterruptScope* other = &outer;
    std::thread([&] { other = InterruptScope::current(); }).join();
    EXPECT_EQ(other, nullptr);
  }
  EXPECT_EQ(InterruptScope::current(), nullptr);
  EXPECT_EQ(currentHandler(SIGINT), SIG_DFL);
}

// A forked child in raw mode on the pty with a guard armed and a renderer's reset
// registered, the cursor one row into a two-row drawing; it raises sig and, should it
// go on, reports by its exit code whether the read's modes are back.
pid_t raiseInGuardedRead(testing::Pty& pty, int sig) {
  const termios cooked = pty.attrs();
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // A group of its own, whose parent stays in the session: the kernel discards a stop
  // signal sent to an orphaned group, which the runner's group may be.
  ::setpgid(0, 0);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT leaves no core file behind
  termios raw = cooked;
  raw.c_lflag &= ~(ICANON | ECHO);
  ::tcsetattr(pty.slave(), TCSANOW, &raw);
  ResetOnSignals keypadOff(pty.slave(), "<reset>", "<set>");
  { ResetOnSignals gone(pty.slave(), "<not this>"); }
  platform::WakeFd wake;
  RestoreTerminalOnSignals guard(pty.slave(), pty.slave(), cooked, wake.fd());
  guard.setRaw(raw);
  noteCursorRows(1, 1);
  ::raise(sig);
  termios now{};
  ::tcgetattr(pty.slave(), &now);
  const bool rawAgain = (now.c_lflag & (ICANON | ECHO)) == 0;
  const bool redraw = readableWithin(wake.fd(), 1000ms) && RestoreTerminalOnSignals::takeContinued();
  ::_exit(rawAgain && redraw ? 0 : 1);
}

// The signals that end the process at their default: the terminal is back first, with
// the renderer's reset written and the cursor moved below the two-row drawing.
TEST(RestoreTerminalOnSignals, TerminalIsBackBeforeTheProcessEnds) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    testing::Pty pty;
    ASSERT_TRUE(pty.attrs().c_lflag & ECHO);
    pid_t pid = raiseInGuardedRead(pty, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    termios after = pty.attrs();
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_EQ(pty.screen(), "<reset>\r\r\n\r\n");  // cooked output turns each \n into \r\n
  }
}

// SIGTSTP at its default stops the process with the terminal given back; SIGCONT puts
// the read's modes and the renderer's set-up back, makes the row above the cursor again
// and asks for a redraw.
TEST(RestoreTerminalOnSignals, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  testing::Pty pty;
  pid_t pid = raiseInGuardedRead(pty, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(pty.attrs().c_lflag & ICANON);
  EXPECT_EQ(pty.screen(), "<reset>\r\r\n\r\n");
  ::kill(pid, SIGCONT);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(pty.screen(), "<set>\r\n");
}

std::atomic<int> hostSaw{-1};
void hostHandler(int sig) { hostSaw = sig; }

// A handler of the host's keeps getting the signal, after the terminal was given back;
// when it returns, the read takes the terminal again. Ignored signals stay ignored.
TEST(RestoreTerminalOnSignals, HostHandlersRunAfterTheTerminalIsBack) {
  testing::Pty pty;
  const termios cooked = pty.attrs();
  termios raw = cooked;
  raw.c_lflag &= ~(ICANON | ECHO);
  ::signal(SIGQUIT, SIG_IGN);
  struct sigaction host{};
  host.sa_handler = hostHandler;
  ::sigaction(SIGTERM, &host, nullptr);
  {
    pty.setAttrs(raw);
    RestoreTerminalOnSignals guard(pty.slave(), pty.slave(), cooked, -1);
    guard.setRaw(raw);
    EXPECT_EQ(currentHandler(SIGQUIT), SIG_IGN);
    ::raise(SIGTERM);
    EXPECT_EQ(hostSaw.load(), SIGTERM);
    EXPECT_FALSE(pty.attrs().c_lflag & ICANON);
    EXPECT_TRUE(RestoreTerminalOnSignals::takeContinued());
    EXPECT_EQ(pty.screen(), "\r\r\n");
  }
  EXPECT_EQ(currentHandler(SIGTERM), hostHandler);
  EXPECT_EQ(currentHandler(SIGINT), SIG_DFL);
  pty.setAttrs(cooked);
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
}

// Inside the interrupt wrapper SIGINT stays the library's: no terminal is given back.
TEST(RestoreTerminalOnSignals, LeavesTheInterruptRelayAlone) {
  testing::Pty pty;
  InterruptScope scope;
  auto relay = currentHandler(SIGINT);
  RestoreTerminalOnSignals guard(pty.slave(), pty.slave(), pty.attrs(), -1);
  EXPECT_EQ(currentHandler(SIGINT), relay);
}

}  // namespace
}  // namespace quenlo
