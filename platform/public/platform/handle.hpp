#pragma once
// A buffered input/output handle over a file descriptor: buffering mode, echo,
// text coding or binary mode, look-ahead, readiness, end-of-input test, line and
// character reads, writes and flush.
//
// Handle is a shared reference: copies denote the same handle. A handle owns its
// descriptor unless made as Borrowed; when the last copy goes, an open handle is
// flushed and its owned descriptor closed. Closing twice is harmless.
//
// Text: the host's strings are UTF-8. In text mode, reads decode the bytes with the
// handle's coding (never failing: one U+FFFD per undecodable byte) and give the
// characters as UTF-8; writes encode UTF-8 text into the coding. In binary mode
// (no coding) reads and writes pass bytes unchanged, and a character read gives
// one byte.
//
// Threads: any number of threads may read or write one handle; reads are
// serialised with each other and writes with each other. Failures are IOError.
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"
#include "platform/text_encoding.hpp"

#pragma GCC visibility push(default)
namespace platform {

enum class IOMode { ReadMode, WriteMode, AppendMode, ReadWriteMode };
enum class BufferMode { NoBuffering, LineBuffering, BlockBuffering };
enum class Ownership { Owned, Borrowed };
// How a wait for input ended.
enum class InputWait { Ready, Woken, TimedOut };

namespace detail {
// Defined in src/ and used only there: hidden, though declared among exported names.
class __attribute__((visibility("hidden"))) HandleState;
}

class Handle {
 public:
  // A handle over fd. Its name appears in error messages. A terminal starts line
  // buffered, anything else block buffered; the coding is the locale's. Refuses a
  // directory (the descriptor is left to the caller then).
  static Handle fromFd(int fd, IOMode mode, std::string name, Ownership ownership = Ownership::Owned);
  // Opens path without a controlling terminal and non-blocking; write, append and
  // read-write modes create a missing file (0666 less the umask); write truncates.
  static Handle openFile(const std::string& path, IOMode mode);

  const std::string& name() const;
  IOMode mode() const;
  bool isOpen() const;
  bool isReadable() const;
  bool isWritable() const;
  // The descriptor; the handle keeps owning it. Fails on a closed handle.
  int fd() const;
  bool isTerminal() const;

  BufferMode buffering() const;
  // On a readable terminal, no buffering also switches off line-by-line input
  // (canonical mode), and the other modes switch it on again.
  void setBuffering(BufferMode mode);
  // Absent in binary mode.
  std::optional<TextEncoding> encoding() const;
  void setEncoding(std::optional<TextEncoding> encoding);
  void setBinaryMode(bool binary);
  // Terminal echo; off on anything else, where setting it does nothing.
  bool echo() const;
  void setEcho(bool on);

  // Waits for input; true at the end of the input.
  bool isEOF();
  // Whether a character can be read within timeout (negative: wait for ever).
  // Fails with an end-of-file error at the end of the input.
  bool waitForInput(std::chrono::milliseconds timeout);
  bool ready() { return waitForInput(std::chrono::milliseconds(0)); }
  // Waits until a character can be read, or wakeFd is readable, or timeout passes.
  // The end of the input counts as Ready (the read that follows reports it).
  // wakeFd is only watched, never read.
  InputWait waitForInputOrWake(int wakeFd, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
  // The same over several descriptors in one poll: Woken when one of wakes turned
  // readable first, and each wake's revents then tells which.
  InputWait waitForInputOrWake(std::span<pollfd> wakes, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

  // Character and line reads fail with an end-of-file error at the end of the input.
  char32_t getChar();
  char32_t lookAhead();
  // One line without its line feed; a last line without one ends at the end of input.
  std::string getLine();
  // One line of raw bytes, whatever the coding.
  std::string getByteLine();
  // Everything up to the end of the input, as raw bytes.
  std::string getContents();
  // Waits for some input and gives up to max raw bytes of it; empty at the end.
  std::string getSome(std::size_t max);

  void putStr(std::string_view text);
  void putChar(char32_t c);
  // Raw bytes, whatever the coding.
  void putBytes(std::string_view bytes);
  void flush();

  // Flushes and closes (the descriptor only when owned). Closing a closed handle
  // does nothing. The descriptor is released even when the flush fails.
  void close();

  friend bool operator==(const Handle& a, const Handle& b) { return a.state_ == b.state_; }

 private:
  explicit Handle(std::shared_ptr<detail::HandleState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::HandleState> state_;
};

// The process's standard handles (never closing the descriptors 0, 1, 2 when dropped).
Handle stdinHandle();
Handle stdoutHandle();
Handle stderrHandle();

}  // namespace platform
#pragma GCC visibility pop
