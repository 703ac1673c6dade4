// One read of keys through a real pseudo-terminal: key bursts, window changes and
// the interrupt key reach the waiting thread as events, and everything is undone.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "backend/posix/events.hpp"
#include "backend_pty_fixture.hpp"

namespace quenlo {
namespace {

using namespace std::chrono_literals;
using testing::Pty;

void (*currentHandler(int sig))(int) {
  struct sigaction now{};
  ::sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

struct Terminal {
  Pty pty;
  platform::Handle in = platform::Handle::fromFd(pty.slave(), platform::IOMode::ReadMode, "tty-in",
                                                 platform::Ownership::Borrowed);
  platform::Handle out = platform::Handle::fromFd(pty.slave(), platform::IOMode::WriteMode, "tty-out",
                                                  platform::Ownership::Borrowed);
  Handles hs{externalHandle(in), externalHandle(out), [] {}};
  EventQueue queue;

  template <class Body>
  auto read(Body&& body) {
    return withPosixGetEvent(queue, hs, {}, Prefs{}, body);
  }
};

std::vector<Key> keysOf(const Event& e) {
  const auto* k = std::get_if<KeyInput>(&e);
  return k ? k->keys : std::vector<Key>{};
}

TEST(PosixGetEvent, KeysTypedTogetherAreOneEvent) {
  Terminal t;
  t.pty.type("\x1b[A\x1b[B");
  std::this_thread::sleep_for(20ms);
  Event e = t.read([](const NextEvent& next) { return next(); });
  EXPECT_EQ(keysOf(e), (std::vector<Key>{simpleKey(UpKey{}), simpleKey(DownKey{})}));

  // A character split across two writes is one character, not two replacements.
  std::thread user([&] {
    t.pty.type("\xe4\xb8");
    std::this_thread::sleep_for(30ms);
    t.pty.type("\x80");
  });
  std::vector<Key> keys = t.read([](const NextEvent& next) {
    std::vector<Key> all = keysOf(next());
    if (all.empty() || all.back() != simpleChar(0x4E00)) {
      std::vector<Key> more = keysOf(next());
      all.insert(all.end(), more.begin(), more.end());
    }
    return all;
  });
  user.join();
  EXPECT_EQ(keys, std::vector<Key>{simpleChar(0x4E00)});
}

TEST(PosixGetEvent, QueuedEventsComeFirstAndResizesArrive) {
  Terminal t;
  t.queue.post(KeyInput{{simpleChar('s')}});
  t.pty.type("k");
  std::this_thread::sleep_for(20ms);
  auto [first, second, third] = t.read([&](const NextEvent& next) {
    Event a = next();
    Event b = next();
    std::thread([] {
      std::this_thread::sleep_for(20ms);
      ::raise(SIGWINCH);
    }).detach();
    Event c = next();
    return std::tuple(a, b, c);
  });
  EXPECT_EQ(keysOf(first), std::vector<Key>{simpleChar('s')});
  EXPECT_EQ(keysOf(second), std::vector<Key>{simpleChar('k')});
  EXPECT_TRUE(std::holds_alternative<WindowResize>(third));
  EXPECT_EQ(currentHandler(SIGWINCH), SIG_DFL);
}

// Prints that end waits while keys arrive: every key typed is delivered once, in order.
TEST(PosixGetEvent, NoKeyIsLostWhenPrintsEndTheWaits) {
  Terminal t;
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::atomic<bool> done{false};
  std::thread printer([&] {
    while (!done) {
      t.queue.post(ExternalPrint{"p"});
      std::this_thread::sleep_for(300us);
    }
  });
  std::thread user([&] {
    for (char c : typed) {
      t.pty.type(std::string(1, c));
      std::this_thread::sleep_for(1ms);
    }
  });
  std::string got = t.read([&](const NextEvent& next) {
    std::string keys;
    while (keys.size() < typed.size()) {
      for (const Key& k : keysOf(next())) keys += static_cast<char>(*k.baseKey.character());
    }
    return keys;
  });
  done = true;
  user.join();
  printer.join();
  EXPECT_EQ(got, typed);
}

TEST(PosixGetEvent, ModesAndHandlersAreBackAfterAFailingBody) {
  Terminal t;
  termios before = t.pty.attrs();
  EXPECT_THROW(t.read([&](const NextEvent&) -> int {
    termios raw = t.pty.attrs();
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
    EXPECT_NE(currentHandler(SIGWINCH), SIG_DFL);
    EXPECT_NE(currentHandler(SIGINT), SIG_DFL);  // the terminal rescue
    throw std::runtime_error("body");
  }),
               std::runtime_error);
  termios after = t.pty.attrs();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(currentHandler(SIGWINCH), SIG_DFL);
  EXPECT_EQ(currentHandler(SIGINT), SIG_DFL);
}

// Input that is no terminal has no erase or kill character: the read fails while its
// key table is built, before any handler is installed, and the handles are as before.
TEST(PosixGetEvent, KeyTableFailureLeavesNothingBehind) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  platform::Handle in = platform::Handle::fromFd(fds[0], platform::IOMode::ReadMode, "pipe");
  platform::Handle out = platform::Handle::fromFd(fds[1], platform::IOMode::WriteMode, "pipe-out");
  Handles hs{externalHandle(in), externalHandle(out), [] {}};
  in.setEncoding(platform::TextEncoding::latin1());
  const auto buffering = in.buffering();
  const auto coding = in.encoding();
  EventQueue queue;
  bool ran = false;
  EXPECT_THROW(withPosixGetEvent(queue, hs, {}, Prefs{}, [&](const NextEvent&) { ran = true; }), platform::IOError);
  EXPECT_FALSE(ran);
  EXPECT_EQ(in.buffering(), buffering);
  EXPECT_EQ(in.encoding(), coding);
  EXPECT_EQ(currentHandler(SIGWINCH), SIG_DFL);
  EXPECT_EQ(currentHandler(SIGINT), SIG_DFL);
}

// A hang-up of the terminal while keys are awaited is one error event, not a loop of
// reads; the modes cannot be put back on a hung-up terminal, which fails the read.
TEST(PosixGetEvent, HangUpIsAnErrorEvent) {
  Terminal t;
  std::optional<Event> seen;
  EXPECT_THROW(t.read([&](const NextEvent& next) {
    t.pty.closeMaster();
    seen = next();
    return 0;
  }),
               platform::IOError);
  ASSERT_TRUE(seen && std::holds_alternative<ErrorEvent>(*seen));
  EXPECT_THROW(std::rethrow_exception(std::get<ErrorEvent>(*seen).error), platform::IOError);
  EXPECT_TRUE(t.queue.empty());
  EXPECT_EQ(currentHandler(SIGWINCH), SIG_DFL);
}

TEST(SigIntHandler, InterruptReachesTheWaitingThread) {
  Terminal t;
  ASSERT_EQ(currentHandler(SIGINT), SIG_DFL);
  std::thread user;
  EXPECT_THROW(withSigIntHandler([&] {
                 // The key is pressed once the wrapper is in place, while the read waits.
                 user = std::thread([] {
                   std::this_thread::sleep_for(30ms);
                   ::kill(::getpid(), SIGINT);
                 });
                 return t.read([](const NextEvent& next) {
                   Event e = next();
                   if (auto* err = std::get_if<ErrorEvent>(&e)) std::rethrow_exception(err->error);
                   return 0;
                 });
               }),
               Interrupt);
  user.join();
  EXPECT_EQ(currentHandler(SIGINT), SIG_DFL);
}

// Pressed while a command runs, the interrupt is raised once: here by the end of the
// wrapper, and not again by a later read.
TEST(SigIntHandler, InterruptDuringACommandIsRaisedOnce) {
  Terminal t;
  EXPECT_THROW(withSigIntHandler([&] {
                 return t.read([](const NextEvent&) {
                   ::kill(::getpid(), SIGINT);
                   std::this_thread::sleep_for(50ms);
                   return 0;
                 });
               }),
               Interrupt);
  t.pty.type("k");
  Event e = t.read([](const NextEvent& next) { return next(); });
  EXPECT_EQ(keysOf(e), std::vector<Key>{simpleChar('k')});
}

TEST(SigIntHandler, InterruptOutsideAWaitIsRaisedWhenTheActionEnds) {
  EXPECT_THROW(withSigIntHandler([] {
                 ::raise(SIGINT);
                 return 1;
               }),
               Interrupt);
  EXPECT_EQ(withSigIntHandler([] { return 2; }), 2);
  EXPECT_EQ(currentHandler(SIGINT), SIG_DFL);
}

}  // namespace
}  // namespace quenlo
