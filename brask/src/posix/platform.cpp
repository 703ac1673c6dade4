/*
 * Every open(2) of this layer goes through a swappable function pointer, so tests can record or
 * fake it. Ordinary opens turn an IOMode and a flag set into O_ bits and refuse paths with an
 * embedded NUL. They repeat on EINTR and wrap the descriptor in a Handle, closing it if that
 * fails. Temp files are named from the process id, a shared counter and CPU-clock ticks in hex,
 * and are created exclusively until a free name turns up.
 */
#include "brask/posix/platform.hpp"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/utf8.hpp"
#include "posix/open_call.hpp"

namespace brask::posix {

namespace detail {

namespace {

// The system's open takes variadic arguments, so this fixed-signature wrapper is what the pointer
// can hold.
int systemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

// Atomic so that a swap in one thread and opens in others each see one whole pointer.
std::atomic<OpenFunction> openFunction{&systemOpen};

}  // namespace

OpenFunction exchangeOpenFunction(OpenFunction f) { return openFunction.exchange(f ? f : &systemOpen); }

int callOpen(const char* path, int flags, mode_t mode) { return openFunction.load()(path, flags, mode); }

}  // namespace detail

namespace {

// A NUL would end the path early at the system call and name another file.
void refuseEmbeddedNul(const OsPath& path, const char* location) {
  if (path.find('\0') != OsPath::npos)
    throw platform::IOError(platform::IOErrorType::InvalidArgument, location,
                            "path contains an embedded NUL character", std::nullopt, lenientDecode(path));
}

int openRetrying(const OsPath& path, int flags, mode_t mode, const char* location) {
  refuseEmbeddedNul(path, location);
  // An interrupted call is repeated with the same path, so EINTR never surfaces as an error.
  int fd = platform::retryOnEintr([&] { return detail::callOpen(path.c_str(), flags, mode); });
  if (fd == -1) throw platform::IOError::fromErrno(errno, location, lenientDecode(path));
  return fd;
}

// flags arrives by value, so setting trunc, append or creat never changes the shared default sets.
Handle openWith(OpenFileFlags flags, const OsPath& path, IOMode mode, bool mayCreate) {
  switch (mode) {
    case IOMode::ReadMode:
      break;
    case IOMode::WriteMode:
      flags.trunc = true;
      if (mayCreate) flags.creat = createMode;
      break;
    case IOMode::AppendMode:
      flags.append = true;
      if (mayCreate) flags.creat = createMode;
      break;
    case IOMode::ReadWriteMode:
      if (mayCreate) flags.creat = createMode;
      break;
  }
  // Permission bits are passed only when creat is set, else 0, matching what the tests record;
  // ReadMode never creates.
  int fd = openRetrying(path, openFlags(flags, mode), flags.creat.value_or(0), "openFile");
  return fdToHandle_(mode, path, fd);
}

}  // namespace

// Write and append share O_WRONLY and differ only by O_APPEND. For example, WriteMode with trunc,
// creat, noctty and nonBlock yields O_WRONLY|O_TRUNC|O_CREAT|O_NOCTTY|O_NONBLOCK, the value the
// tests expect.
int openFlags(const OpenFileFlags& flags, IOMode mode) {
  int f = 0;
  switch (mode) {
    case IOMode::ReadMode: f = O_RDONLY; break;
    case IOMode::WriteMode:
    case IOMode::AppendMode: f = O_WRONLY; break;
    case IOMode::ReadWriteMode: f = O_RDWR; break;
  }
  if (flags.append) f |= O_APPEND;
  if (flags.exclusive) f |= O_EXCL;
  if (flags.noctty) f |= O_NOCTTY;
  if (flags.nonBlock) f |= O_NONBLOCK;
  if (flags.trunc) f |= O_TRUNC;
  if (flags.nofollow) f |= O_NOFOLLOW;
  if (flags.creat) f |= O_CREAT;
  if (flags.cloexec) f |= O_CLOEXEC;
  if (flags.directory) f |= O_DIRECTORY;
  if (flags.sync) f |= O_SYNC;
  return f;
}

Handle openFile_(const OpenFileFlags& flags, const OsPath& path, IOMode mode) {
  return openWith(flags, path, mode, true);
}

Handle openExistingFile_(const OpenFileFlags& flags, const OsPath& path, IOMode mode) {
  return openWith(flags, path, mode, false);
}

Handle openFile(const OsPath& path, IOMode mode) { return openFile_(defaultFileFlagsPrime, path, mode); }

Handle openFileWithCloseOnExec(const OsPath& path, IOMode mode) {
  return openFile_(defaultFileFlagsCloseOnExec, path, mode);
}

Handle openExistingFile(const OsPath& path, IOMode mode) {
  return openExistingFile_(defaultExistingFileFlags, path, mode);
}

Handle openExistingFileWithCloseOnExec(const OsPath& path, IOMode mode) {
  return openExistingFile_(defaultFileFlagsCloseOnExec, path, mode);
}

Handle fdToHandle_(IOMode mode, const OsPath& path, int fd) {
  try {
    return Handle::fromFd(fd, mode, lenientDecode(path));
  } catch (...) {
    // The descriptor would stay open if not closed here. A close failure other than EINTR replaces
    // the original exception; otherwise that exception is rethrown.
    if (::close(fd) == -1 && errno != EINTR)
      throw platform::IOError::fromErrno(errno, "fdToHandle", lenientDecode(path));
    throw;
  }
}

// Valid UTF-8 comes back unchanged. Otherwise every byte becomes the character of the same value,
// so "\xE9t\xE9" reads as "été". Empty input is returned as is.
std::string lenientDecode(std::string_view bytes) {
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  auto* end = p + bytes.size();
  bool utf8 = true;
  while (p != end && utf8) {
    char32_t c;
    std::size_t len;
    utf8 = platform::detail::decodeOne(p, end, c, len) == platform::detail::Utf8Step::Char;
    p += len;
  }
  if (utf8) return std::string(bytes);
  std::string out;
  for (unsigned char b : bytes) platform::appendUtf8(out, b);
  return out;
}

// Each fetch_add hands out a different value within the process, even across threads.
std::atomic<std::int64_t> tempCounter{0};

namespace {

// Writes lowercase hex with no leading zeros, and "0" for zero. For 26, the remainders are 10 then
// 1, collected as "a1" and reversed to "1a".
void appendHex(std::string& out, karnix::Integer value) {
  if (value < karnix::Integer(0)) {
    out.push_back('-');
    value = -value;
  }
  const karnix::Integer sixteen(16);
  std::string digits;
  do {
    auto [q, r] = karnix::integerQuotRem(value, sixteen);
    digits.push_back("0123456789abcdef"[karnix::integerToInt(r)]);
    value = q;
  } while (value != karnix::Integer(0));
  out.append(digits.rbegin(), digits.rend());
}

karnix::Integer picoseconds(const timespec& t) {
  // Done in karnix::Integer, so seconds times 10^12 cannot overflow.
  return karnix::Integer(t.tv_sec) * karnix::Integer(1000000000000) + karnix::Integer(t.tv_nsec) * karnix::Integer(1000);
}

// The resolution of the process's CPU clock in picoseconds; it never changes.
const karnix::Integer& cpuTimePrecision() {
  static const karnix::Integer precision = [] {
    timespec resolution{};
    ::clock_getres(CLOCK_PROCESS_CPUTIME_ID, &resolution);
    return picoseconds(resolution);
  }();
  return precision;
}

}  // namespace

// The integer quotient truncates: 3 s plus 7.5 ticks gives 3 × ticks-per-second + 7.
karnix::Integer cpuTimeTicks(const timespec& cpu) { return karnix::integerQuot(picoseconds(cpu), cpuTimePrecision()); }

// Shape pid-counter-ticks, all in hex. For example, pid 0x1f4 with counter 2 and 0x9c ticks gives
// "1f4-2-9c". The counter keeps names apart within one process.
std::string rand_string() {
  timespec cpu{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  std::string out;
  appendHex(out, karnix::Integer(::getpid()));
  out.push_back('-');
  appendHex(out, karnix::Integer(tempCounter.fetch_add(1)));
  out.push_back('-');
  appendHex(out, cpuTimeTicks(cpu));
  return out;
}

namespace {

// An empty directory means the current one; a trailing '/' is not doubled.
OsPath joinPath(const OsPath& directory, const OsPath& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

}  // namespace

std::pair<OsPath, Handle> findTempName(const std::pair<OsPath, OsPath>& prefixAndExtension,
                                       std::string_view location, const OsPath& directory, mode_t mode) {
  const std::string loc(location);
  for (const OsPath* part : {&directory, &prefixAndExtension.first, &prefixAndExtension.second})
    if (part->find('\0') != OsPath::npos)
      throw platform::IOError(platform::IOErrorType::InvalidArgument, loc, "path contains an embedded NUL character",
                              std::nullopt, lenientDecode(directory));
  // O_EXCL with O_CREAT makes the open fail with EEXIST on a taken name instead of opening that
  // file. No O_CLOEXEC is set.
  constexpr int flags = O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_NONBLOCK;
  for (;;) {
    OsPath path = joinPath(directory, prefixAndExtension.first + rand_string() + prefixAndExtension.second);
    int fd = platform::retryOnEintr([&] { return detail::callOpen(path.c_str(), flags, mode); });
    if (fd == -1) {
      // A taken name is retried with a fresh rand_string, whose counter has moved on. Other errors
      // report the directory.
      if (errno == EEXIST) continue;
      throw platform::IOError::fromErrno(errno, loc, lenientDecode(directory));
    }
    try {
      return {path, fdToHandle_(IOMode::ReadWriteMode, path, fd)};
    } catch (...) {
      ::unlink(path.c_str());  // no handle, so no one could ever remove the file
      throw;
    }
  }
}

}  // namespace brask::posix
