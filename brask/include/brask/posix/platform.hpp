#pragma once
// The POSIX layer: open-flag records, opening by mode, descriptor to handle, and
// the temporary-name search. Its errors carry what the open call reports; the
// public operations (brask/os_path.hpp) put their own name and the path on them.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "karnix/integer.hpp"
#include "platform/handle.hpp"

#pragma GCC visibility push(default)
namespace brask {

// On POSIX a path is a byte string of any bytes but NUL.
using OsPath = std::string;
using PlatformPath = std::string;
using platform::Handle;
using platform::IOMode;

namespace posix {

// Each field turns one open flag on; the access mode is passed beside it.
struct OpenFileFlags {
  bool append = false;             // O_APPEND
  bool exclusive = false;          // O_EXCL
  bool noctty = false;             // O_NOCTTY
  bool nonBlock = false;           // O_NONBLOCK
  bool trunc = false;              // O_TRUNC
  bool nofollow = false;           // O_NOFOLLOW
  std::optional<mode_t> creat;     // O_CREAT with these permission bits
  bool cloexec = false;            // O_CLOEXEC
  bool directory = false;          // O_DIRECTORY
  bool sync = false;               // O_SYNC
  friend bool operator==(const OpenFileFlags&, const OpenFileFlags&) = default;
};

inline constexpr OpenFileFlags defaultFileFlagsPrime{.noctty = true, .nonBlock = true};
inline constexpr OpenFileFlags defaultExistingFileFlags = defaultFileFlagsPrime;
inline constexpr OpenFileFlags defaultFileFlagsCloseOnExec{.noctty = true, .nonBlock = true, .cloexec = true};
// Permission bits of a file that an open may create (the umask applies).
inline constexpr mode_t createMode = 0666;

// The flags argument of open(2) for a record and an access mode.
int openFlags(const OpenFileFlags& flags, IOMode mode);

// Opens by mode; may create the file (write, append and read-write modes).
Handle openFile_(const OpenFileFlags& flags, const OsPath& path, IOMode mode);
// Opens by mode; never adds a create mode of its own.
Handle openExistingFile_(const OpenFileFlags& flags, const OsPath& path, IOMode mode);
Handle openFile(const OsPath& path, IOMode mode);
Handle openFileWithCloseOnExec(const OsPath& path, IOMode mode);
Handle openExistingFile(const OsPath& path, IOMode mode);
Handle openExistingFileWithCloseOnExec(const OsPath& path, IOMode mode);

// Makes fd into a handle that owns it, named after path; closes fd when that fails.
Handle fdToHandle_(IOMode mode, const OsPath& path, int fd);

// UTF-8 text of bytes that are UTF-8, else the bytes read as Latin-1.
std::string lenientDecode(std::string_view bytes);

// Process-wide counter of temporary-name attempts.
extern std::atomic<std::int64_t> tempCounter;
// "<pid>-<counter>-<cpu time in clock ticks>" in lowercase hexadecimal.
std::string rand_string();
// A CPU time counted in units of the CPU clock's resolution.
karnix::Integer cpuTimeTicks(const timespec& cpu);

// Creates a file named prefix, middle part and extension in directory, exclusively
// and read-write with the given permission bits, trying new middle parts while the
// name is taken. Errors carry location and the directory as file path.
std::pair<OsPath, Handle> findTempName(const std::pair<OsPath, OsPath>& prefixAndExtension,
                                       std::string_view location, const OsPath& directory, mode_t mode);

}  // namespace posix
}  // namespace brask
#pragma GCC visibility pop
