// The terminal handle pair, its text coding, and the raw state of one read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "backend/posix/handles.hpp"
#include "backend_pty_fixture.hpp"

namespace quenlo {
namespace {

using platform::BufferMode;
using platform::Handle;
using platform::IOMode;
using platform::TextEncoding;
using testing::Pty;

// Runs body in a child process and gives its exit status (the child never returns).
int inChild(const std::function<int()>& body) {
  // Every stdio stream is flushed before forking, so buffered output is not written a second time
  // by the child's copy of the buffers.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // 99 is the status the parent sees when body throws, because the exception is swallowed and
    // the child goes straight to _exit.
    int rc = 99;
    try {
      rc = body();
    } catch (...) {
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that did not exit normally, for example one killed by a signal, gives -1, which
  // callers comparing with 0 treat as failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// transliterateFailure keeps the wrapped coding's name but decodes bad bytes to U+FFFD instead of
// failing, while valid characters around them still decode.
TEST(TextCoding, RecoveryKeepsTheNameAndDecodesBytewise) {
  EXPECT_EQ(transliterateFailure(TextEncoding::utf8()).name(), "UTF-8");
  // quenloEncoding is expected to be exactly the recovering form of the locale's coding.
  EXPECT_EQ(quenloEncoding(), transliterateFailure(TextEncoding::locale()));
  TextEncoding enc = transliterateFailure(TextEncoding::utf8());
  // e2 starts a three-byte sequence but 28 is no continuation byte, so e2 becomes one U+FFFD, '('
  // is kept, and the stray a1 becomes a second U+FFFD.
  EXPECT_EQ(enc.decode("\xe2\x28\xa1"), U"\ufffd(\ufffd");
  EXPECT_EQ(enc.decode("\xff"), U"\ufffd");
  EXPECT_EQ(enc.decode("h\xc3\xa9"), U"h\u00e9");
}

TEST(TextCoding, WithCodingModeRestoresWhatTheHandleHad) {
  Pty pty;
  // The Pty destructor closes the slave descriptor itself.
  Handle h = Handle::fromFd(pty.slave(), IOMode::ReadMode, "pty", platform::Ownership::Borrowed);
  struct Case {
    ExternalMode mode;
    std::optional<TextEncoding> before;
    bool throws;
  };
  const Case cases[] = {
      {ExternalMode::OtherMode, std::nullopt, false},  {ExternalMode::OtherMode, std::nullopt, true},
      {ExternalMode::OtherMode, TextEncoding::latin1(), false}, {ExternalMode::OtherMode, TextEncoding::latin1(), true},
      {ExternalMode::CodingMode, TextEncoding::latin1(), false},
  };
  for (const Case& c : cases) {
    // Each case sets its starting coding first, so the state left by the case before cannot leak
    // into it.
    h.setEncoding(c.before);
    std::optional<TextEncoding> inside;
    auto action = [&] {
      inside = h.encoding();
      if (c.throws) throw std::runtime_error("boom");
      return 7;
    };
    ExternalHandle eh{c.mode, h};
    if (c.throws) {
      EXPECT_THROW(withCodingMode(eh, action), std::runtime_error);
    } else {
      EXPECT_EQ(withCodingMode(eh, action), 7);
    }
    // Our own handle is never recoded; someone else's is, and gets its own coding back.
    EXPECT_EQ(inside, c.mode == ExternalMode::CodingMode ? c.before : std::optional(quenloEncoding()));
    // After withCodingMode returns or throws, the handle's coding is back to what it was before,
    // whether that was a coding or none.
    EXPECT_EQ(h.encoding(), c.before);
  }
}

// These are the settings wrapTerminalOps switches and must restore; the defaulted == lets a whole
// state be compared in one assertion.
struct Snapshot {
  BufferMode inBuffering, outBuffering;
  bool echo;
  std::optional<TextEncoding> inCoding, outCoding;
  bool canonical;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Canonical mode is read from the descriptor's termios and the rest from the two handles; if
// tcgetattr fails, t stays zeroed and canonical reads false.
Snapshot snapshot(const Handles& hs, int fd) {
  termios t{};
  ::tcgetattr(fd, &t);
  return {ehIn(hs).buffering(), ehOut(hs).buffering(), ehIn(hs).echo(), ehIn(hs).encoding(), ehOut(hs).encoding(),
          (t.c_lflag & ICANON) != 0};
}

TEST(WrapTerminalOps, RawForTheActionAndRestoredOnEveryExit) {
  Pty pty;
  Handle in = Handle::fromFd(pty.slave(), IOMode::ReadMode, "in", platform::Ownership::Borrowed);
  // A dup gives the output handle a descriptor of its own to close, apart from the Pty's slave.
  Handle out = Handle::fromFd(::dup(pty.slave()), IOMode::WriteMode, "out");
  // The starting codings and buffering differ from the raw ones, so every restore shows in the
  // snapshot comparison.
  in.setEncoding(std::nullopt);
  out.setEncoding(TextEncoding::latin1());
  out.setBuffering(BufferMode::BlockBuffering);
  Handles hs{externalHandle(in), externalHandle(out), [] {}};
  const Snapshot before = snapshot(hs, pty.slave());
  ASSERT_TRUE(before.echo);
  ASSERT_TRUE(before.canonical);

  // Inside the wrapper: input unbuffered, output line-buffered, echo off, both codings
  // quenloEncoding, canonical mode off.
  const Snapshot raw{BufferMode::NoBuffering, BufferMode::LineBuffering, false, quenloEncoding(), quenloEncoding(),
                     false};
  EXPECT_EQ(wrapTerminalOps(hs, [&] { return snapshot(hs, pty.slave()); }), raw);
  EXPECT_EQ(snapshot(hs, pty.slave()), before);

  // A throwing action still leaves every setting as it was before the call.
  EXPECT_THROW(wrapTerminalOps(hs, [&]() -> int { throw std::runtime_error("inside"); }), std::runtime_error);
  EXPECT_EQ(snapshot(hs, pty.slave()), before);

  // A setting that cannot be changed fails the wrapper and leaves the rest as it was.
  Handle closedOut = Handle::fromFd(::dup(pty.slave()), IOMode::WriteMode, "gone");
  // Once the output handle is closed, changing its settings fails.
  closedOut.close();
  Handles broken{externalHandle(in), externalHandle(closedOut), [] {}};
  bool ran = false;
  // The failure comes before the action, so ran stays false, and input buffering and canonical
  // mode are left unchanged.
  EXPECT_ANY_THROW(wrapTerminalOps(broken, [&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(in.buffering(), before.inBuffering);
  termios t{};
  ::tcgetattr(pty.slave(), &t);
  EXPECT_TRUE(t.c_lflag & ICANON);
}

TEST(UnsafeHandleToFD, GivesTheDescriptorOrTheNamedError) {
  Pty pty;
  Handle h = Handle::fromFd(pty.slave(), IOMode::ReadMode, "pty", platform::Ownership::Borrowed);
  // While the handle is open, the raw descriptor is handed back unchanged.
  EXPECT_EQ(unsafeHandleToFD(h), pty.slave());
  h.close();
  // On a closed handle, the IOError is expected to carry IllegalOperation together with this exact
  // location and description text.
  try {
    unsafeHandleToFD(h);
    FAIL() << "no error";
  } catch (const platform::IOError& e) {
    EXPECT_EQ(e.type(), platform::IOErrorType::IllegalOperation);
    EXPECT_EQ(e.location(), "unsafeHandleToFd");
    EXPECT_EQ(e.description(), "handle is not a file descriptor");
  }
}

// Makes the slave of pty the controlling terminal of a new session (in a child).
bool becomeSessionOn(const Pty& pty) {
  // setsid drops any old controlling terminal; a forked child is never a process group leader, so
  // the call can succeed.
  if (::setsid() == -1) return false;
  // With no controlling terminal in the new session, TIOCSCTTY makes the slave the session's
  // controlling terminal.
  return ::ioctl(pty.slave(), TIOCSCTTY, 0) == 0;
}

// In a fresh session with no controlling terminal neither function may give handles; either one
// doing so makes the child exit with 1.
TEST(TerminalHandles, AbsentWithoutAControllingTerminal) {
  EXPECT_EQ(inChild([] {
              ::setsid();
              return ttyHandles() || stdinTTYHandles() ? 1 : 0;
            }),
            0);
}

TEST(TerminalHandles, TtyHandlesReadAndWriteTheControllingTerminal) {
  Pty pty;
  EXPECT_EQ(inChild([&] {
              // Each failing step returns its own status, so a nonzero result shows which step
              // went wrong.
              if (!becomeSessionOn(pty)) return 2;
              auto hs = ttyHandles();
              if (!hs || hs->hIn.externalMode != ExternalMode::CodingMode) return 3;
              ehOut(*hs).putStr("to the tty\n");
              ehOut(*hs).flush();
              Handle in = ehIn(*hs);
              Handle out = ehOut(*hs);
              hs->closeHandles();
              // Copies taken before closeHandles are expected to see the close too, so Handle
              // copies share one open state.
              return in.isOpen() || out.isOpen() ? 4 : 0;
            }),
            0);
  // The text written through the pair's output has to show up on the master side.
  EXPECT_NE(pty.screen().find("to the tty"), std::string::npos);
}

// Standard input is the tty and standard output is /dev/null; the pair's input must be stdinHandle
// in OtherMode, and its output must still reach the terminal.
TEST(TerminalHandles, StdinPairWritesToTheTerminalWhateverStdoutIs) {
  Pty pty;
  EXPECT_EQ(inChild([&] {
              if (!becomeSessionOn(pty)) return 2;
              ::dup2(pty.slave(), 0);
              int devnull = ::open("/dev/null", O_WRONLY);
              ::dup2(devnull, 1);
              auto hs = stdinTTYHandles();
              if (!hs || ehIn(*hs) != platform::stdinHandle()) return 3;
              if (hs->hIn.externalMode != ExternalMode::OtherMode) return 4;
              ehOut(*hs).putStr("drawn\n");
              ehOut(*hs).flush();
              hs->closeHandles();
              // Standard input stays usable after the pair is closed.
              return platform::stdinHandle().isOpen() && ::fcntl(0, F_GETFD) != -1 ? 0 : 5;
            }),
            0);
  EXPECT_NE(pty.screen().find("drawn"), std::string::npos);

  // In the second part standard input is a regular file, so even with a controlling terminal no
  // pair may be given; mkstemp fills in the XXXXXX and opens the file.
  char path[] = "/tmp/quenlo_stdin_XXXXXX";
  int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  EXPECT_EQ(inChild([&] {
              if (!becomeSessionOn(pty)) return 2;
              ::dup2(file, 0);
              return stdinTTYHandles() ? 1 : 0;
            }),
            0);
  ::close(file);
  ::unlink(path);
}

}  // namespace
}  // namespace quenlo
