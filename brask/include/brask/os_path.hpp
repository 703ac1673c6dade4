#pragma once
// Opening files by path with exact open flags (never a controlling terminal,
// always non-blocking, close-on-exec on request), bracketed use of a file,
// whole-file reads and writes, and unique temporary files.
//
// Failures of opening, converting and closing are platform::IOError values whose
// location is the operation's name and whose file path is the path; errors that
// a caller's own action raises inside the bracketed forms pass unchanged.
#include <string>
#include <string_view>
#include <utility>

#include "brask/os_path_internal.hpp"

#pragma GCC visibility push(default)
namespace brask {

// Open operations; the caller closes the handle (or drops its last copy).
Handle openFile(const OsPath& path, IOMode mode);
Handle openBinaryFile(const OsPath& path, IOMode mode);
// Never creates the file.
Handle openExistingFile(const OsPath& path, IOMode mode);
Handle openFileWithCloseOnExec(const OsPath& path, IOMode mode);
Handle openExistingFileWithCloseOnExec(const OsPath& path, IOMode mode);

// Bracketed operations: open as openFile does and run action(Handle&). withFile and
// withBinaryFile close the handle afterwards; the primed forms leave it open.
template <class Action>
auto withFile(const OsPath& path, IOMode mode, Action&& action) {
  return detail::withFileWorker("withFile", path, mode, false, action, true);
}
template <class Action>
auto withBinaryFile(const OsPath& path, IOMode mode, Action&& action) {
  return detail::withFileWorker("withBinaryFile", path, mode, true, action, true);
}
template <class Action>
auto withFilePrime(const OsPath& path, IOMode mode, Action&& action) {
  return detail::withFileWorker("withFile'", path, mode, false, action, false);
}
template <class Action>
auto withBinaryFilePrime(const OsPath& path, IOMode mode, Action&& action) {
  return detail::withFileWorker("withBinaryFile'", path, mode, true, action, false);
}

// Whole-file operations on raw bytes. readFile reads through withFilePrime (its
// errors say "withFile'") and leaves the handle to its owner, which closes it as
// the read is done; readFilePrime reads through withFile.
std::string readFile(const OsPath& path);
std::string readFilePrime(const OsPath& path);
void writeFile(const OsPath& path, std::string_view bytes);
void writeFilePrime(const OsPath& path, std::string_view bytes);
void appendFile(const OsPath& path, std::string_view bytes);
void appendFilePrime(const OsPath& path, std::string_view bytes);

// Temporary files: creates a new file in directory, named after template (a file
// name split at its last '.' into prefix and extension) with "<pid>-<counter>-<cpu
// time>" in hexadecimal between them, opened read-write; gives its path and handle.
// The plain forms create it with mode 0600, the default-permission forms with 0666
// (the umask applies). A template with '/' is refused before anything is created.
std::pair<OsPath, Handle> openTempFile(const OsPath& directory, const OsPath& templatePath);
std::pair<OsPath, Handle> openBinaryTempFile(const OsPath& directory, const OsPath& templatePath);
std::pair<OsPath, Handle> openTempFileWithDefaultPermissions(const OsPath& directory, const OsPath& templatePath);
std::pair<OsPath, Handle> openBinaryTempFileWithDefaultPermissions(const OsPath& directory,
                                                                   const OsPath& templatePath);

}  // namespace brask
#pragma GCC visibility pop
