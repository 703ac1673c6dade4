/*
 * Tests Handle, an I/O object over a file descriptor with a text coding (or none, for raw bytes)
 * and a buffering mode, using pipes, temporary files and a pseudo-terminal as the far end. Helpers
 * build borrowed handles on pipe ends so Pipe still closes the descriptors, and drain reads back
 * what reached the pipe without blocking. The cases cover decoding with replacement characters,
 * reads that take no bytes beyond the character needed, and lines and end of input. They also
 * cover waits, when output reaches the descriptor, output encoding, ownership on close, error
 * details, terminal settings and concurrent writers.
 */
#include "platform/handle.hpp"
#include "platform/utf8.hpp"

#include <fcntl.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Decoding puts this character in place of bytes the coding cannot map.
constexpr char32_t R = kReplacementChar;

// Owns both ends of a pipe; closeWrite marks the write end -1 so the destructor never closes it
// twice, and closing it lets a reader see end of input.
struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    r = fds[0];
    w = fds[1];
  }
  ~Pipe() {
    closeWrite();
    if (r >= 0) ::close(r);
  }
  void put(std::string_view bytes) const { ASSERT_EQ(::write(w, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void closeWrite() {
    if (w >= 0) ::close(w);
    w = -1;
  }
  // Whatever can be read now without waiting.
  std::string drain() const {
    // Non-blocking mode makes read fail instead of waiting once the pipe is empty, and a closed
    // write end makes it return 0; either ends the loop. The old flags are restored so handles on
    // the same descriptor block again.
    int flags = ::fcntl(r, F_GETFL);
    ::fcntl(r, F_SETFL, flags | O_NONBLOCK);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(r, buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
    ::fcntl(r, F_SETFL, flags);
    return out;
  }
};

// A handle on one end of a pipe; the pipe keeps its descriptor.
Handle pipeEnd(int fd, IOMode mode, std::optional<TextEncoding> coding, BufferMode buffering) {
  // Borrowed keeps the handle from closing the descriptor, which Pipe's destructor closes instead.
  Handle h = Handle::fromFd(fd, mode, "pipe", Ownership::Borrowed);
  h.setEncoding(coding);
  h.setBuffering(buffering);
  return h;
}

Handle reader(const Pipe& p, std::optional<TextEncoding> coding = TextEncoding::utf8(),
              BufferMode mode = BufferMode::BlockBuffering) {
  return pipeEnd(p.r, IOMode::ReadMode, coding, mode);
}

Handle writer(const Pipe& p, std::optional<TextEncoding> coding = TextEncoding::utf8(),
              BufferMode mode = BufferMode::BlockBuffering) {
  return pipeEnd(p.w, IOMode::WriteMode, coding, mode);
}

std::u32string readAllChars(Handle& h) {
  std::u32string out;
  while (!h.isEOF()) out.push_back(h.getChar());
  return out;
}

// F_GETFD fails on a descriptor number that is not open.
bool fdIsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // mkdtemp rewrites the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/handle_test.XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Handle, DecodesWithItsCodingAndNeverFails) {
  struct Case {
    const char* name;
    std::optional<TextEncoding> coding;
    std::u32string chars;
  } cases[] = {
      {"utf8", TextEncoding::utf8(), {U'a', 0x20AC, R, R, U'b'}},
      {"latin1", TextEncoding::latin1(), {U'a', 0xE2, 0x82, 0xAC, 0xFF, 0xE2, U'b'}},
      {"ascii", TextEncoding::ascii(), {U'a', R, R, R, R, R, U'b'}},
      {"binary", std::nullopt, {U'a', 0xE2, 0x82, 0xAC, 0xFF, 0xE2, U'b'}},
  };
  // The input is a, the three euro bytes, a stray FF, an E2 cut short by b, then b. UTF-8 yields
  // one replacement each for FF and the cut E2; latin1 and no coding map each byte to the code
  // point of the same value; ascii replaces each of the five bytes above 0x7F. Both buffering
  // modes must decode alike.
  for (const auto& c : cases) {
    for (BufferMode mode : {BufferMode::NoBuffering, BufferMode::BlockBuffering}) {
      Pipe p;
      p.put("a\xE2\x82\xAC\xFF\xE2" "b");  // euro sign, a stray byte, a cut-off sequence
      p.closeWrite();
      Handle h = reader(p, c.coding, mode);
      EXPECT_EQ(readAllChars(h), c.chars) << c.name;
    }
  }
}

TEST(Handle, UnbufferedCharacterReadIsWholeAndReadsNoFurther) {
  Pipe p;
  // é takes two bytes, the euro three and the emoji four, so an unbuffered handle must read
  // exactly nine bytes; lookAhead decodes the emoji without consuming it.
  p.put("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80rest");
  Handle h = reader(p, TextEncoding::utf8(), BufferMode::NoBuffering);
  EXPECT_EQ(h.getChar(), U'\u00e9');
  EXPECT_EQ(h.getChar(), U'\u20ac');
  EXPECT_EQ(h.lookAhead(), U'\U0001F600');
  EXPECT_EQ(h.getChar(), U'\U0001F600');
  // Nothing beyond the characters taken was read from the descriptor.
  EXPECT_EQ(p.drain(), "rest");
}

TEST(Handle, CharacterSplitAcrossWritesArrivesWhole) {
  Pipe p;
  Handle h = reader(p);
  std::thread t([&] {
    // The four-byte sequence arrives in two halves 20 ms apart; getChar must wait for the rest
    // instead of replacing the first half.
    p.put("\xF0\x9F");
    std::this_thread::sleep_for(20ms);
    p.put("\x98\x80");
  });
  EXPECT_EQ(h.getChar(), U'\U0001F600');
  t.join();
}

TEST(Handle, LinesAndEndOfInput) {
  Pipe p;
  // The stray FF becomes U+FFFD in the UTF-8 string getLine returns, and the last line needs no
  // newline. Once it is taken, isEOF is true and further reads throw an end-of-file error naming
  // the call and the handle.
  p.put("one\n\ntw\xC3\xB6\xFF\nlast");
  p.closeWrite();
  Handle h = reader(p);
  EXPECT_EQ(h.getLine(), "one");
  EXPECT_EQ(h.getLine(), "");
  EXPECT_EQ(h.lookAhead(), U't');
  EXPECT_EQ(h.getLine(), "tw\u00f6\ufffd");
  EXPECT_FALSE(h.isEOF());
  EXPECT_EQ(h.getLine(), "last");
  EXPECT_TRUE(h.isEOF());
  try {
    h.getLine();
    FAIL() << "no end-of-file error";
  } catch (const IOError& e) {
    EXPECT_TRUE(e.isEOF());
    EXPECT_EQ(e.location(), "hGetLine");
    EXPECT_EQ(e.handleName(), "pipe");
  }
  EXPECT_THROW(h.getChar(), IOError);
}

TEST(Handle, ByteLinesAndContentsKeepRawBytes) {
  Pipe p;
  p.put("a\xFF\nrest\xC3");
  p.closeWrite();
  Handle h = reader(p);
  // Byte reads bypass the utf8 coding: FF and the cut-off C3 come back raw. At end of input
  // getSome returns an empty string rather than throwing.
  EXPECT_EQ(h.getByteLine(), "a\xFF");
  EXPECT_EQ(h.getContents(), "rest\xC3");
  EXPECT_EQ(h.getSome(10), "");
}

TEST(Handle, WaitForInputTimesOutWakesAndReportsTheEnd) {
  Pipe p;
  Handle h = reader(p);
  EXPECT_FALSE(h.ready());
  EXPECT_FALSE(h.waitForInput(30ms));

  int wake = ::eventfd(0, EFD_CLOEXEC);
  // The untouched eventfd gives TimedOut; once the thread writes to it, the wait returns Woken
  // without any input.
  EXPECT_EQ(h.waitForInputOrWake(wake, 20ms), InputWait::TimedOut);
  std::thread t([&] {
    std::this_thread::sleep_for(20ms);
    std::uint64_t one = 1;
    ASSERT_EQ(::write(wake, &one, sizeof one), 8);
  });
  EXPECT_EQ(h.waitForInputOrWake(wake), InputWait::Woken);
  t.join();
  ::close(wake);

  p.put("\xE2\x82");  // half a character is not yet input
  EXPECT_FALSE(h.waitForInput(20ms));
  p.put("\xAC");
  // The last byte completes the euro sign, so input is now ready.
  EXPECT_TRUE(h.ready());
  EXPECT_EQ(h.getChar(), U'\u20ac');
  p.closeWrite();
  // With the write end closed, the wait reports Ready because end of input is there to act on, yet
  // ready() itself throws an end-of-file error.
  EXPECT_EQ(h.waitForInputOrWake(-1, 0ms), InputWait::Ready);
  try {
    h.ready();
    FAIL() << "no end-of-file error";
  } catch (const IOError& e) {
    EXPECT_TRUE(e.isEOF());
  }
}

TEST(Handle, OutputFollowsBufferingMode) {
  {
    Pipe p;
    Handle h = writer(p, TextEncoding::utf8(), BufferMode::BlockBuffering);
    h.putStr("held\n");
    EXPECT_EQ(p.drain(), "");
    h.flush();
    EXPECT_EQ(p.drain(), "held\n");
  }
  {
    Pipe p;
    Handle h = writer(p, TextEncoding::utf8(), BufferMode::LineBuffering);
    h.putStr("part");
    EXPECT_EQ(p.drain(), "");
    // Line buffering writes the whole buffer once a newline arrives, including text after it in
    // the same call, so more reaches the pipe too.
    h.putStr(" line\nmore");
    EXPECT_EQ(p.drain(), "part line\nmore");
    // Setting the mode it has changes nothing; another mode flushes first.
    h.putStr("kept");
    h.setBuffering(BufferMode::LineBuffering);
    EXPECT_EQ(p.drain(), "");
    h.setBuffering(BufferMode::BlockBuffering);
    EXPECT_EQ(p.drain(), "kept");
  }
  {
    Pipe p;
    Handle h = writer(p, TextEncoding::utf8(), BufferMode::NoBuffering);
    h.putChar(U'x');
    EXPECT_EQ(p.drain(), "x");
  }
  {
    Pipe p;
    Handle h = writer(p);
    h.putStr("flushed when dropped");
  }
}

TEST(Handle, OutputIsEncodedWithTheCoding) {
  struct Case {
    const char* name;
    std::optional<TextEncoding> coding;
    std::string bytes;
  } cases[] = {
      {"utf8", TextEncoding::utf8(), "\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD!\xC3\xA9"},
      {"latin1", TextEncoding::latin1(), "\xE9??\xEF\xBF\xBD!\xE9"},
      {"ascii", TextEncoding::ascii(), "???\xEF\xBF\xBD!?"},
      {"binary", std::nullopt, "\xC3\xA9\xE2\x82\xAC\xFF\xEF\xBF\xBD!\xE9"},
  };
  // putStr takes UTF-8, in which the lone FF is invalid and becomes U+FFFD. UTF-8 writes é, the
  // euro and the replacement as 2, 3 and 3 bytes. latin1 writes é as E9 and ? for the two it
  // cannot hold, and ascii writes ? for all three. Without a coding, putStr's bytes pass
  // unchanged, yet putChar of é writes the single byte E9.
  for (const auto& c : cases) {
    Pipe p;
    Handle h = writer(p, c.coding);
    h.putStr("\u00e9\u20ac\xFF");
    h.putBytes("\xEF\xBF\xBD");  // raw bytes pass whatever the coding
    h.putChar(U'!');
    h.putChar(U'\u00e9');
    h.flush();
    EXPECT_EQ(p.drain(), c.bytes) << c.name;
  }
}

TEST(Handle, CloseReleasesOwnedDescriptorsOnly) {
  Pipe p;
  int owned = ::dup(p.w);
  {
    Handle h = Handle::fromFd(owned, IOMode::WriteMode, "dup");
    h.putStr("bye");
    // fromFd without an ownership argument gives a handle that closes its descriptor; a second
    // close is allowed, and later use throws IllegalOperation.
    h.close();
    EXPECT_FALSE(fdIsOpen(owned));
    EXPECT_EQ(p.drain(), "bye");
    EXPECT_NO_THROW(h.close());
    EXPECT_FALSE(h.isOpen());
    try {
      h.putStr("x");
      FAIL() << "wrote to a closed handle";
    } catch (const IOError& e) {
      EXPECT_EQ(e.type(), IOErrorType::IllegalOperation);
      EXPECT_EQ(e.description(), "handle is closed");
    }
    EXPECT_THROW(h.fd(), IOError);
  }
  // Dropped without closing: its owner flushes and closes it.
  owned = ::dup(p.w);
  {
    Handle h = Handle::fromFd(owned, IOMode::WriteMode, "dup");
    // The copy writes into the same handle; the descriptor is flushed and closed once both have
    // gone out of scope.
    Handle copy = h;
    copy.putStr("dropped");
  }
  EXPECT_FALSE(fdIsOpen(owned));
  EXPECT_EQ(p.drain(), "dropped");
  {
    Handle h = Handle::fromFd(p.w, IOMode::WriteMode, "borrowed", Ownership::Borrowed);
    // Closing a borrowed handle leaves its descriptor open.
    h.close();
  }
  EXPECT_TRUE(fdIsOpen(p.w));
}

TEST(Handle, FilesOpenedAndErrorsCarryTheirDetails) {
  TempDir dir;
  std::string path = dir.file("f.txt");
  try {
    Handle::openFile(path, IOMode::ReadMode);
    FAIL() << "opened a missing file";
  } catch (const IOError& e) {
    EXPECT_EQ(e.type(), IOErrorType::NoSuchThing);
    EXPECT_EQ(e.errnoValue(), ENOENT);
    EXPECT_EQ(e.location(), "openFile");
    EXPECT_EQ(e.filePath(), path);
    EXPECT_EQ(e.code(), std::error_code(ENOENT, std::generic_category()));
    // what() joins the file path, the location and the system message for the errno value,
    // separated by colons.
    EXPECT_EQ(std::string(e.what()), path + ": openFile: " + std::strerror(ENOENT));
  }
  {
    Handle h = Handle::openFile(path, IOMode::WriteMode);
    EXPECT_FALSE(h.isTerminal());
    EXPECT_FALSE(h.echo());
    h.setEcho(true);  // not a terminal: nothing happens
    EXPECT_FALSE(h.echo());
    h.putStr("hello world");
    EXPECT_THROW(h.getChar(), IOError);
    h.close();
  }
  {
    // One offset for reading and writing: a write lands after what was read.
    Handle h = Handle::openFile(path, IOMode::ReadWriteMode);
    // Reading h and then writing J overwrites offset 1, giving hJllo world.
    EXPECT_EQ(h.getChar(), U'h');
    h.putStr("J");
    h.close();
    EXPECT_EQ(slurp(path), "hJllo world");
  }
  // A path holding a NUL byte cannot be handed to the system as a C string and must throw.
  EXPECT_THROW(Handle::openFile(std::string("a\0b", 3), IOMode::ReadMode), IOError);
  int d = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_THROW(Handle::fromFd(d, IOMode::ReadMode, "dir"), IOError);
  ::close(d);
}

TEST(Handle, TerminalEchoAndLineModeFollowSettings) {
  int master, slave;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    Handle h = Handle::fromFd(slave, IOMode::ReadMode, "pty", Ownership::Borrowed);
    ASSERT_TRUE(h.isTerminal());
    // A terminal handle starts line-buffered.
    EXPECT_EQ(h.buffering(), BufferMode::LineBuffering);
    auto lflag = [&] {
      termios t{};
      ::tcgetattr(slave, &t);
      return t.c_lflag;
    };
    h.setEcho(false);
    EXPECT_FALSE(h.echo());
    EXPECT_EQ(lflag() & ECHO, 0u);
    h.setEcho(true);
    EXPECT_TRUE(h.echo());

    h.setBuffering(BufferMode::NoBuffering);
    // Unbuffered mode takes the terminal out of canonical line input; line buffering puts it back.
    EXPECT_EQ(lflag() & ICANON, 0u);
    // Without line-by-line input a key is readable as soon as it is typed.
    ASSERT_EQ(::write(master, "\xE2\x82\xAC", 3), 3);
    EXPECT_TRUE(h.waitForInput(1000ms));
    EXPECT_EQ(h.getChar(), U'\u20ac');
    h.setBuffering(BufferMode::LineBuffering);
    EXPECT_NE(lflag() & ICANON, 0u);
    h.setEcho(false);
    ASSERT_EQ(::write(master, "typed line\n", 11), 11);
    EXPECT_EQ(h.getLine(), "typed line");
  }
  // The controlling side reads the end once the terminal side has gone (EIO).
  Handle m = Handle::fromFd(master, IOMode::ReadMode, "pty master");
  ASSERT_EQ(::write(slave, "out\n", 4), 4);
  ::close(slave);
  // The master sees the euro sign echoed earlier, then out, with the terminal's output translation
  // turning the newline into carriage return and newline; getLine strips only the newline.
  EXPECT_EQ(m.getLine(), "\u20acout\r");  // the euro sign typed while echo was on
  EXPECT_TRUE(m.isEOF());
}

TEST(Handle, ConcurrentWritersNeverSplitAWrite) {
  TempDir dir;
  std::string path = dir.file("log");
  {
    Handle h = Handle::openFile(path, IOMode::WriteMode);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([h, t]() mutable {
        for (int i = 0; i < 500; ++i) h.putStr("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n");
      });
    for (auto& th : threads) th.join();
    h.close();
  }
  std::ifstream in(path);
  std::set<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.insert(line);
  // 4000 distinct lines, one per write, show that no write was split or interleaved with another.
  EXPECT_EQ(lines.size(), 8u * 500u);
  EXPECT_TRUE(lines.count("thread 7 line 499"));
}

TEST(TextEncoding, LocaleCodesetsAreRecognised) {
  EXPECT_EQ(TextEncoding::fromCodeset("UTF-8").kind(), TextEncoding::Kind::Utf8);
  EXPECT_EQ(TextEncoding::fromCodeset("utf8").name(), "utf8");
  EXPECT_EQ(TextEncoding::fromCodeset("ANSI_X3.4-1968").kind(), TextEncoding::Kind::Ascii);
  EXPECT_EQ(TextEncoding::fromCodeset("ISO-8859-1").kind(), TextEncoding::Kind::Latin1);
  // E2 starts a three-byte sequence, but ( is no continuation byte, so E2 becomes one replacement,
  // ( is kept, and the stray A1 is replaced too.
  EXPECT_EQ(TextEncoding::utf8().decode("\xE2\x28\xA1"), (std::u32string{R, U'(', R}));
}
