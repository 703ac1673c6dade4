// Signal handlers for the time of an action, the window-change relay, interrupt
// scopes, and the terminal put back when the interrupt key ends the process.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "backend/posix/signals.hpp"
#include "backend_pty_fixture.hpp"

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
  std::atomic<int> resizes{0};
  {
    WindowHandler handler([&] { resizes.fetch_add(1); });
    ::raise(SIGWINCH);
    for (int i = 0; i < 200 && resizes.load() == 0; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_GE(resizes.load(), 1);
  }
  EXPECT_EQ(currentHandler(SIGWINCH), SIG_DFL);
  int before = resizes.load();
  ::raise(SIGWINCH);  // ignored by default, and nobody relays it now
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(resizes.load(), before);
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
      ::raise(SIGINT);
      EXPECT_TRUE(readableWithin(inner.fd(), 1000ms));
      EXPECT_FALSE(readableWithin(outer.fd(), 0ms));
      EXPECT_TRUE(inner.take());
      EXPECT_FALSE(inner.take());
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

// The interrupt key at its default ends the process, but not with the terminal raw
// nor with a mode of the renderer left on.
TEST(RestoreTerminalOnInterrupt, TerminalIsBackBeforeTheProcessEnds) {
  testing::Pty pty;
  const termios cooked = pty.attrs();
  ASSERT_TRUE(cooked.c_lflag & ECHO);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    termios raw = cooked;
    raw.c_lflag &= ~(ICANON | ECHO);
    ::tcsetattr(pty.slave(), TCSANOW, &raw);
    ResetOnInterrupt keypadOff(pty.slave(), "<reset>");
    { ResetOnInterrupt gone(pty.slave(), "<not this>"); }
    RestoreTerminalOnInterrupt guard(pty.slave(), cooked);
    ::raise(SIGINT);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  termios after = pty.attrs();
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_EQ(pty.screen(), "<reset>");
}

TEST(RestoreTerminalOnInterrupt, LeavesAHostHandlerAlone) {
  testing::Pty pty;
  ::signal(SIGINT, SIG_IGN);
  {
    RestoreTerminalOnInterrupt guard(pty.slave(), pty.attrs());
    EXPECT_EQ(currentHandler(SIGINT), SIG_IGN);
  }
  ::signal(SIGINT, SIG_DFL);
  {
    RestoreTerminalOnInterrupt guard(pty.slave(), pty.attrs());
    EXPECT_NE(currentHandler(SIGINT), SIG_DFL);
  }
  EXPECT_EQ(currentHandler(SIGINT), SIG_DFL);
}

}  // namespace
}  // namespace quenlo
