/*
 * Buffered reading and writing over POSIX file descriptors, with optional text coding. A Handle
 * forwards each call to a HandleState, which owns the descriptor, a read buffer (rbuf_ and rpos_),
 * a write buffer (wbuf_), the buffering mode and the coding. Reads go beginRead, then haveChar
 * (which calls fill to poll and read), then decodeAt. Writes append encoded bytes to wbuf_ and
 * flushLocked sends them. Two mutexes guard the state and are always taken read before write. On a
 * seekable handle that both reads and writes, pending output is flushed before a read and
 * read-ahead is given back before a write, so the one file offset stays where the caller expects.
 */
#include "platform/handle.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <span>
#include <vector>

#include "platform/utf8.hpp"

namespace platform {

namespace detail {

namespace {

// Bytes asked of each buffered read; also the output size at which write flushes in any mode, and
// the read offset past which fill compacts rbuf_.
constexpr std::size_t kBlockSize = 8192;

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline for poll; -1 without a deadline.
int pollTimeout(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  // Rounding up keeps poll from waking just before the deadline: 0.3 ms left gives 1, not 0. A
  // deadline already passed gives 0, a poll that does not wait.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Copies UTF-8 text, turning each byte that starts no well-formed sequence into U+FFFD.
void appendValidUtf8(std::string& out, std::string_view text) {
  auto* p = reinterpret_cast<const unsigned char*>(text.data());
  auto* end = p + text.size();
  while (p != end) {
    // Runs of ASCII bytes are copied without decoding.
    const unsigned char* run = p;
    while (p != end && *p < 0x80) ++p;
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    if (p == end) break;
    char32_t c;
    std::size_t len;
    // A well-formed sequence is copied as its own bytes; otherwise one U+FFFD is written and only
    // one byte is skipped, so the next byte is tried again as the start of a sequence.
    if (detail::decodeOne(p, end, c, len) == detail::Utf8Step::Char) {
      out.append(reinterpret_cast<const char*>(p), len);
      p += len;
    } else {
      appendUtf8(out, kReplacementChar);
      ++p;
    }
  }
}

}  // namespace

// The state every copy of a Handle works on; it cannot be copied because it owns the descriptor
// and both buffers.
class HandleState {
 public:
  // fileType: the S_IFMT bits of the descriptor's file.
  HandleState(int fd, mode_t fileType, IOMode mode, std::string name, Ownership ownership)
      : fd_(fd), mode_(mode), name_(std::move(name)), owned_(ownership == Ownership::Owned) {
    // Line buffering is the default only for terminals; a handle counts as seekable only for
    // regular files and block devices.
    terminal_ = S_ISCHR(fileType) && ::isatty(fd) == 1;
    seekable_ = S_ISREG(fileType) || S_ISBLK(fileType);
    buffering_ = terminal_ ? BufferMode::LineBuffering : BufferMode::BlockBuffering;
  }

  HandleState(const HandleState&) = delete;
  HandleState& operator=(const HandleState&) = delete;

  // A destructor must not throw, so any flush or close failure is dropped here.
  ~HandleState() {
    // Dropped without closing: release it like close() would, quietly.
    try {
      close();
    } catch (...) {
    }
  }

  const std::string& name() const { return name_; }
  IOMode mode() const { return mode_; }
  bool readable() const { return mode_ == IOMode::ReadMode || mode_ == IOMode::ReadWriteMode; }
  bool writable() const { return mode_ != IOMode::ReadMode; }
  bool terminal() const { return terminal_; }

  // close sets closed_ with both locks held, so the write lock alone is enough to read it.
  bool isOpen() const {
    std::scoped_lock lock(writeMutex_);
    return !closed_;
  }

  int fd(const char* location) const {
    std::scoped_lock lock(writeMutex_);
    checkOpen(location);
    return fd_;
  }

  // Settings are changed with both locks held, so either lock suffices to read them.
  BufferMode buffering() const {
    std::scoped_lock lock(writeMutex_);
    return buffering_;
  }

  void setBuffering(BufferMode mode) {
    std::scoped_lock lock(readMutex_, writeMutex_);
    checkOpen("hSetBuffering");
    if (mode == buffering_) return;  // the mode it has: nothing to change, nothing to flush
    // On a readable terminal, NoBuffering turns canonical mode off so a read returns each key as
    // it is typed; any other mode turns line editing back on.
    if (terminal_ && readable()) setCanonical(mode != BufferMode::NoBuffering);
    flushLocked("hSetBuffering");
    buffering_ = mode;
  }

  std::optional<TextEncoding> encoding() const {
    std::scoped_lock lock(writeMutex_);
    return encoding_;
  }

  void setEncoding(std::optional<TextEncoding> encoding) {
    std::scoped_lock lock(readMutex_, writeMutex_);
    checkOpen("hSetEncoding");
    // Bytes already in rbuf_ are decoded later with the new coding, while output already in wbuf_
    // stays as it was encoded.
    encoding_ = std::move(encoding);
  }

  bool echo() const {
    std::scoped_lock lock(writeMutex_);
    checkOpen("hGetEcho");
    // A handle that is not a terminal reports echo as off, and setEcho ignores it.
    if (!terminal_) return false;
    return (getAttr("hGetEcho").c_lflag & ECHO) != 0;
  }

  void setEcho(bool on) {
    std::scoped_lock lock(writeMutex_);
    checkOpen("hSetEcho");
    if (!terminal_) return;
    termios t = getAttr("hSetEcho");
    if (on)
      t.c_lflag |= ECHO;
    else
      t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    setAttr(t, "hSetEcho");
  }

  // ---- input ----

  bool isEOF() {
    std::unique_lock lock(readMutex_);
    beginRead("hIsEOF");
    // Blocks without a deadline until a whole character is buffered or the input ends.
    return !haveChar(std::nullopt, {}, "hIsEOF");
  }

  InputWait waitForInput(std::span<pollfd> wakes, std::chrono::milliseconds timeout, const char* location,
                         bool eofFails) {
    std::unique_lock lock(readMutex_);
    beginRead(location);
    std::optional<Clock::time_point> deadline;
    // A negative timeout means no deadline, so the wait lasts until input arrives, the input ends
    // or a wake fires.
    if (timeout.count() >= 0) deadline = Clock::now() + timeout;
    InputWait outcome = InputWait::Ready;
    bool have = haveChar(deadline, wakes, location, &outcome);
    // Ready without a character means the input has ended; hWaitForInput throws for that, while
    // the wake variants return Ready and leave it to the next read.
    if (!have && outcome == InputWait::Ready && eofFails) throw IOError::endOfFile(location, name_);
    return outcome;
  }

  char32_t getChar(bool consume, const char* location) {
    std::unique_lock lock(readMutex_);
    beginRead(location);
    if (!haveChar(std::nullopt, {}, location)) throw IOError::endOfFile(location, name_);
    char32_t c;
    std::size_t len;
    decodeAt(c, len);
    // Without consuming, rpos_ stays put, so the next getChar returns the same character.
    if (consume) rpos_ += len;
    return c;
  }

  // Raw mode takes every byte as one character. Text mode decodes with the coding and stores the
  // line as UTF-8, or keeps each byte as-is when the handle is binary. The '\n' is consumed but
  // not returned.
  std::string getLine(bool raw, const char* location) {
    std::unique_lock lock(readMutex_);
    beginRead(location);
    std::string line;
    bool any = false;
    for (;;) {
      if (!haveChar(std::nullopt, {}, location)) {
        // End of file is an error only when nothing was read; a last line without '\n' is
        // returned, and a bare "\n" returns an empty line.
        if (!any) throw IOError::endOfFile(location, name_);
        return line;
      }
      any = true;
      char32_t c;
      std::size_t len;
      if (raw) {
        c = static_cast<unsigned char>(rbuf_[rpos_]);
        len = 1;
      } else {
        decodeAt(c, len);
      }
      if (c == U'\n') {
        rpos_ += len;
        return line;
      }
      if (raw || !encoding_)
        line.push_back(static_cast<char>(c));
      else
        appendUtf8(line, c);
      rpos_ += len;
    }
  }

  std::string getContents() {
    std::unique_lock lock(readMutex_);
    beginRead("hGetContents");
    // fill returns true as long as bytes arrive, so this reads to the end of the input; the rest
    // is returned as bytes, not decoded.
    while (fill(std::nullopt, {}, "hGetContents", nullptr)) {
    }
    std::string out = rbuf_.substr(rpos_);
    rbuf_.clear();
    rpos_ = 0;
    return out;
  }

  std::string getSome(std::size_t max) {
    std::unique_lock lock(readMutex_);
    beginRead("hGetSome");
    // Reads at most once, and only when nothing is buffered. An empty result means end of input,
    // and a cut can fall inside a multi-byte character.
    if (rpos_ == rbuf_.size() && !fill(std::nullopt, {}, "hGetSome", nullptr)) return {};
    std::size_t n = std::min(max, rbuf_.size() - rpos_);
    std::string out = rbuf_.substr(rpos_, n);
    rpos_ += n;
    return out;
  }

  // ---- output ----

  // Appends what produce(out, coding) writes to the output buffer and flushes as
  // the buffering mode asks; line buffering flushes on a written line feed.
  template <class Produce>
  void write(const char* location, Produce&& produce) {
    std::unique_lock readLock(readMutex_, std::defer_lock);
    // Other handles write without the read lock, so a write is not held up by a read blocked on a
    // terminal.
    if (seekable_ && readable()) readLock.lock();  // a file read and written shares one offset
    std::scoped_lock lock(writeMutex_);
    checkOpen(location);
    if (!writable()) throw IOError(IOErrorType::IllegalOperation, location, "handle is not open for writing",
                                   std::nullopt, std::nullopt, name_);
    if (readLock.owns_lock()) dropReadAhead(location);
    std::size_t old = wbuf_.size();
    produce(wbuf_, encoding_);
    bool newline = wbuf_.find('\n', old) != std::string::npos;
    // One write that holds a line feed flushes the whole buffer under line buffering:
    // putStr("a\nb") sends "b" too.
    bool now = buffering_ == BufferMode::NoBuffering || (buffering_ == BufferMode::LineBuffering && newline) ||
               wbuf_.size() >= kBlockSize;
    if (now) flushLocked(location);
  }

  void flush() {
    std::scoped_lock lock(writeMutex_);
    checkOpen("hFlush");
    flushLocked("hFlush");
  }

  void close() {
    std::scoped_lock lock(readMutex_, writeMutex_);
    // A second close returns without error.
    if (closed_) return;
    std::optional<IOError> failure;
    // A flush failure is kept so the descriptor is still released and both buffers dropped; it is
    // thrown afterwards and takes precedence over a close error.
    try {
      flushLocked("hClose");
    } catch (const IOError& e) {
      failure = e;
    }
    closed_ = true;
    rbuf_.clear();
    rpos_ = 0;
    wbuf_.clear();
    // Never retry close: on Linux the descriptor is gone even after EINTR.
    if (owned_ && ::close(fd_) == -1 && errno != EINTR && !failure)
      failure = IOError::fromErrno(errno, "hClose", std::nullopt, name_);
    if (failure) throw *failure;
  }

 private:
  void checkOpen(const char* location) const {
    if (closed_)
      throw IOError(IOErrorType::IllegalOperation, location, "handle is closed", std::nullopt, std::nullopt, name_);
  }

  void beginRead(const char* location) {
    checkOpen(location);
    if (!readable())
      throw IOError(IOErrorType::IllegalOperation, location, "handle is not open for reading", std::nullopt,
                    std::nullopt, name_);
    // Pending output goes out first, so a read sees it and starts after it. The write lock is
    // taken inside the read lock, which keeps the lock order.
    if (seekable_ && writable()) {
      std::scoped_lock lock(writeMutex_);
      flushLocked(location);
    }
  }

  termios getAttr(const char* location) const {
    termios t{};
    if (::tcgetattr(fd_, &t) == -1) throw IOError::fromErrno(errno, location, std::nullopt, name_);
    return t;
  }

  void setAttr(const termios& t, const char* location) const {
    if (retryOnEintr([&] { return ::tcsetattr(fd_, TCSANOW, &t); }) == -1)
      throw IOError::fromErrno(errno, location, std::nullopt, name_);
  }

  void setCanonical(bool on) {
    termios t = getAttr("hSetBuffering");
    if (on) {
      t.c_lflag |= ICANON;
    } else {
      t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
      // With canonical mode off, read waits for at least one byte and sets no inter-byte timer.
      t.c_cc[VMIN] = 1;
      t.c_cc[VTIME] = 0;
    }
    setAttr(t, "hSetBuffering");
  }

  // Decodes the character at rpos_; the caller has made sure one is complete.
  void decodeAt(char32_t& c, std::size_t& len) const {
    auto* p = reinterpret_cast<const unsigned char*>(rbuf_.data()) + rpos_;
    auto* end = reinterpret_cast<const unsigned char*>(rbuf_.data()) + rbuf_.size();
    // Binary: each byte is one character, 0 to 255.
    if (!encoding_) {
      c = *p;
      len = 1;
      return;
    }
    // Once eof_ is set, a sequence cut off by the end decodes as U+FFFD for its first byte instead
    // of asking for more.
    encoding_->decodeChar(p, end, eof_, c, len);
  }

  bool charComplete() const {
    if (rpos_ == rbuf_.size()) return false;
    // After end of input, any buffered byte makes a character, because decoding with atEnd true
    // always yields one.
    if (!encoding_ || eof_) return true;
    auto* p = reinterpret_cast<const unsigned char*>(rbuf_.data()) + rpos_;
    auto* end = reinterpret_cast<const unsigned char*>(rbuf_.data()) + rbuf_.size();
    char32_t c;
    std::size_t len;
    return encoding_->decodeChar(p, end, false, c, len) == TextEncoding::Step::Char;
  }

  // Makes sure a whole character is buffered, reading as needed. False at the end of
  // the input, or (with outcome set) when the deadline passed or one of wakes woke.
  bool haveChar(const std::optional<Clock::time_point>& deadline, std::span<pollfd> wakes, const char* location,
                InputWait* outcome = nullptr) {
    while (!charComplete()) {
      if (eof_ && rpos_ == rbuf_.size()) {
        // A terminal may be read again after an end-of-file key.
        if (!terminal_) return false;
        eof_ = false;
        if (!fill(deadline, wakes, location, outcome)) return false;
        continue;
      }
      if (!fill(deadline, wakes, location, outcome)) {
        if (outcome && *outcome != InputWait::Ready) return false;
        // fill has now set eof_, so the next charComplete returns true and the leftover bytes
        // decode, starting with U+FFFD.
        if (rpos_ == rbuf_.size()) return false;  // at the end; a cut-off sequence still decodes
      }
    }
    if (outcome) *outcome = InputWait::Ready;
    return true;
  }

  // One poll over the descriptor and wakes (their revents filled in); inputWoke_ tells
  // whether the descriptor itself is readable.
  int pollWithWakes(std::span<pollfd> wakes, int timeout) {
    // Up to seven wakes fit in the stack array; more use a heap vector.
    constexpr std::size_t kInPlace = 8;
    pollfd inPlace[kInPlace];
    std::vector<pollfd> many;
    pollfd* fds = inPlace;
    if (wakes.size() + 1 > kInPlace) {
      many.resize(wakes.size() + 1);
      fds = many.data();
    }
    fds[0] = {fd_, POLLIN, 0};
    for (std::size_t i = 0; i < wakes.size(); ++i) fds[i + 1] = {wakes[i].fd, wakes[i].events, 0};
    const int n = ::poll(fds, static_cast<nfds_t>(wakes.size() + 1), timeout);
    // Any revents on the descriptor, POLLHUP and POLLERR included, counts as ready, so the read
    // that follows reports the end or the error.
    inputWoke_ = n > 0 && fds[0].revents != 0;
    // On a timeout or poll error the wakes' revents are zeroed, so no stale value is left behind.
    for (std::size_t i = 0; i < wakes.size(); ++i) wakes[i].revents = n > 0 ? fds[i + 1].revents : 0;
    return n;
  }

  // Reads once more into the buffer. False at the end of the input (eof_ set), or
  // with *outcome set to TimedOut or Woken.
  bool fill(const std::optional<Clock::time_point>& deadline, std::span<pollfd> wakes, const char* location,
            InputWait* outcome) {
    // A fully read buffer is reset. A partly read buffer whose offset has passed kBlockSize is
    // compacted, keeping the unread tail, which may be the start of a character.
    if (rpos_ > 0 && rpos_ == rbuf_.size()) {
      rbuf_.clear();
      rpos_ = 0;
    } else if (rpos_ >= kBlockSize) {
      rbuf_.erase(0, rpos_);
      rpos_ = 0;
    }
    // Without a deadline or wakes there is no poll, and read blocks.
    bool mustPoll = deadline.has_value() || !wakes.empty();
    for (;;) {
      if (mustPoll) {
        const int n = pollWithWakes(wakes, pollTimeout(deadline));
        if (n == -1) {
          if (errno == EINTR) continue;
          throw IOError::fromErrno(errno, location, std::nullopt, name_);
        }
        // The poll returned but the descriptor is not readable, so a wake fired. When both are
        // ready, the input wins and is read.
        if (n == 0 || !inputWoke_) {
          if (outcome) *outcome = n == 0 ? InputWait::TimedOut : InputWait::Woken;
          return false;
        }
      }
      // Read into a block on the stack: growing the buffer first would clear a whole
      // block for every key typed.
      char block[kBlockSize];
      // An unbuffered handle reads one byte at a time.
      const std::size_t want = buffering_ == BufferMode::NoBuffering ? 1 : kBlockSize;
      ssize_t got = ::read(fd_, block, want);
      // errno is saved before the other calls can change it.
      int err = errno;
      if (got > 0) {
        rbuf_.append(block, static_cast<std::size_t>(got));
        return true;
      }
      // A terminal whose other side has gone reads as EIO: that is its end.
      if (got == 0 || (err == EIO && terminal_)) {
        eof_ = true;
        // Ready tells the caller the input ended, not that time ran out.
        if (outcome) *outcome = InputWait::Ready;
        return false;
      }
      if (err == EINTR) continue;
      // openFile opens with O_NONBLOCK, so a read may find no data yet.
      if (err == EAGAIN || err == EWOULDBLOCK) {
        mustPoll = true;  // a non-blocking descriptor: wait properly
        continue;
      }
      throw IOError::fromErrno(err, location, std::nullopt, name_);
    }
  }

  // Gives back bytes read ahead, so that a write lands where reading stopped.
  void dropReadAhead(const char* location) {
    // For example, with 100 bytes buffered and 30 consumed, the file offset moves back 70. eof_ is
    // cleared because writing may extend the file.
    std::size_t ahead = rbuf_.size() - rpos_;
    if (ahead > 0 && ::lseek(fd_, -static_cast<off_t>(ahead), SEEK_CUR) == -1)
      throw IOError::fromErrno(errno, location, std::nullopt, name_);
    rbuf_.clear();
    rpos_ = 0;
    eof_ = false;
  }

  void flushLocked(const char* location) {
    std::size_t done = 0;
    // write may take only part of the buffer, so the loop goes on from done.
    while (done < wbuf_.size()) {
      ssize_t n = ::write(fd_, wbuf_.data() + done, wbuf_.size() - done);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      int err = errno;
      if (err == EINTR) continue;
      // A non-blocking descriptor waits in poll for room, then tries again. A poll error other
      // than EINTR is thrown.
      if (err == EAGAIN || err == EWOULDBLOCK) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, -1) == -1 && errno != EINTR) err = errno;
        else continue;
      }
      // Written bytes are removed, so a later flush retries only the rest.
      wbuf_.erase(0, done);
      throw IOError::fromErrno(err, location, std::nullopt, name_);
    }
    wbuf_.clear();
  }

  int fd_;
  IOMode mode_;
  std::string name_;
  bool owned_;
  bool terminal_ = false;
  bool seekable_ = false;

  // Lock order: readMutex_ before writeMutex_.
  mutable std::mutex readMutex_;
  mutable std::mutex writeMutex_;
  bool closed_ = false;
  BufferMode buffering_;
  // Starts with the locale's coding; nullopt means binary, where bytes are characters.
  std::optional<TextEncoding> encoding_ = TextEncoding::locale();
  std::string rbuf_;
  // Index in rbuf_ of the next unread byte.
  std::size_t rpos_ = 0;
  bool eof_ = false;
  std::string wbuf_;
  bool inputWoke_ = false;
};

}  // namespace detail

using detail::appendValidUtf8;

Handle Handle::fromFd(int fd, IOMode mode, std::string name, Ownership ownership) {
  struct stat st{};
  if (::fstat(fd, &st) == -1) throw IOError::fromErrno(errno, "fdToHandle", std::nullopt, name);
  // Only the file-type bits are passed on; directories are refused here.
  if (S_ISDIR(st.st_mode))
    throw IOError(IOErrorType::InappropriateType, "fdToHandle", "is a directory", std::nullopt, std::nullopt,
                  std::move(name));
  return Handle(std::make_shared<detail::HandleState>(fd, st.st_mode & S_IFMT, mode, std::move(name), ownership));
}

Handle Handle::openFile(const std::string& path, IOMode mode) {
  if (path.find('\0') != std::string::npos)
    throw IOError(IOErrorType::InvalidArgument, "openFile", "path contains a NUL character", std::nullopt, path);
  // O_NOCTTY keeps an opened terminal from becoming the controlling one. O_NONBLOCK lets open
  // return without waiting, for example on a FIFO; reads and writes later poll on EAGAIN.
  int flags = O_NOCTTY | O_NONBLOCK;
  switch (mode) {
    case IOMode::ReadMode: flags |= O_RDONLY; break;
    case IOMode::WriteMode: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case IOMode::AppendMode: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    // Read-write creates the file but keeps its contents.
    case IOMode::ReadWriteMode: flags |= O_RDWR | O_CREAT; break;
  }
  int fd = retryOnEintr([&] { return ::open(path.c_str(), flags, 0666); });
  if (fd == -1) throw IOError::fromErrno(errno, "openFile", path);
  try {
    return fromFd(fd, mode, path);
  } catch (const IOError& e) {
    ::close(fd);
    throw e.withLocation("openFile").withFilePath(path);
  }
}

const std::string& Handle::name() const { return state_->name(); }
IOMode Handle::mode() const { return state_->mode(); }
bool Handle::isOpen() const { return state_->isOpen(); }
// After close these return false instead of throwing.
bool Handle::isReadable() const { return state_->isOpen() && state_->readable(); }
bool Handle::isWritable() const { return state_->isOpen() && state_->writable(); }
int Handle::fd() const { return state_->fd("unsafeHandleToFd"); }
bool Handle::isTerminal() const {
  // Called only so a closed handle throws.
  state_->fd("hIsTerminalDevice");
  return state_->terminal();
}

BufferMode Handle::buffering() const { return state_->buffering(); }
void Handle::setBuffering(BufferMode mode) { state_->setBuffering(mode); }
std::optional<TextEncoding> Handle::encoding() const { return state_->encoding(); }
void Handle::setEncoding(std::optional<TextEncoding> encoding) { state_->setEncoding(std::move(encoding)); }
void Handle::setBinaryMode(bool binary) {
  // Leaving binary mode brings back the locale's coding, not the coding set before.
  state_->setEncoding(binary ? std::nullopt : std::optional<TextEncoding>(TextEncoding::locale()));
}
bool Handle::echo() const { return state_->echo(); }
void Handle::setEcho(bool on) { state_->setEcho(on); }

bool Handle::isEOF() { return state_->isEOF(); }
bool Handle::waitForInput(std::chrono::milliseconds timeout) {
  return state_->waitForInput({}, timeout, "hWaitForInput", true) == InputWait::Ready;
}
InputWait Handle::waitForInputOrWake(int wakeFd, std::chrono::milliseconds timeout) {
  pollfd wake{wakeFd, POLLIN, 0};
  // A negative wakeFd gives an empty span, so only the handle is polled; with a negative timeout
  // as well, there is no poll and the read just blocks.
  return state_->waitForInput(std::span<pollfd>(&wake, wakeFd >= 0 ? 1 : 0), timeout, "hWaitForInput", false);
}
InputWait Handle::waitForInputOrWake(std::span<pollfd> wakes, std::chrono::milliseconds timeout) {
  return state_->waitForInput(wakes, timeout, "hWaitForInput", false);
}
char32_t Handle::getChar() { return state_->getChar(true, "hGetChar"); }
char32_t Handle::lookAhead() { return state_->getChar(false, "hLookAhead"); }
std::string Handle::getLine() { return state_->getLine(false, "hGetLine"); }
std::string Handle::getByteLine() { return state_->getLine(true, "hGetLine"); }
std::string Handle::getContents() { return state_->getContents(); }
std::string Handle::getSome(std::size_t max) { return state_->getSome(max); }

void Handle::putStr(std::string_view text) {
  // The text is taken as UTF-8. Binary mode appends it unchanged; a UTF-8 coding copies it with
  // bad bytes replaced; other codings decode it and encode it again.
  state_->write("hPutStr", [text](std::string& out, const std::optional<TextEncoding>& coding) {
    if (!coding)
      out.append(text);
    else if (coding->kind() == TextEncoding::Kind::Utf8)
      appendValidUtf8(out, text);
    else
      for (char32_t c : decodeUtf8(text)) coding->appendEncoded(out, c);
  });
}

void Handle::putChar(char32_t c) {
  state_->write("hPutChar", [c](std::string& out, const std::optional<TextEncoding>& coding) {
    if (coding)
      coding->appendEncoded(out, c);
    else
      out.push_back(static_cast<char>(c & 0xFF));  // binary mode: the character is one byte
  });
}

void Handle::putBytes(std::string_view bytes) {
  // The bytes go out as given, whatever the coding.
  state_->write("hPutBuf", [bytes](std::string& out, const std::optional<TextEncoding>&) { out.append(bytes); });
}
void Handle::flush() { state_->flush(); }
void Handle::close() { state_->close(); }

namespace {

Handle standardHandle(int fd, IOMode mode, const char* name, bool unbuffered) {
  // Borrowed, so closing the handle never closes descriptors 0, 1 and 2.
  Handle h = Handle::fromFd(fd, mode, name, Ownership::Borrowed);
  if (unbuffered) h.setBuffering(BufferMode::NoBuffering);
  return h;
}

}  // namespace

Handle stdinHandle() {
  // Built once on the first call; C++ makes that first construction safe when several threads call
  // at once.
  static const Handle h = standardHandle(0, IOMode::ReadMode, "<stdin>", false);
  return h;
}

Handle stdoutHandle() {
  static const Handle h = standardHandle(1, IOMode::WriteMode, "<stdout>", false);
  return h;
}

Handle stderrHandle() {
  // stderr is unbuffered so each write goes out at once.
  static const Handle h = standardHandle(2, IOMode::WriteMode, "<stderr>", true);
  return h;
}

}  // namespace platform
