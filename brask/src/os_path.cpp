/*
 * Public file-opening, whole-file and temp-file entry points, each a thin call into shared workers
 * with fixed options. The openers pass an operation name, a binary flag, whether the file must
 * already exist and whether to close on exec. The temp-file forms pass a binary flag and
 * permission bits to openTempFilePrime. The operation name is the location that errors report, as
 * the tests check.
 */
#include "brask/os_path.hpp"

namespace brask {

namespace {

// Runs the opener under augmentError with the operation's name and path. The action only hands the
// fresh handle back, so the caller gets the opened handle itself.
Handle openReturningHandle(std::string_view location, const OsPath& path, IOMode mode, bool binary, bool existing,
                           bool closeOnExec) {
  return augmentError(location, path, [&] {
    return withOpenFilePrime(path, mode, binary, existing, closeOnExec, [](Handle& h) { return h; }, false);
  });
}

// Owner read and write only. A umask can only remove bits, so this stays 0600 under a 022 mask.
constexpr mode_t kTempMode = 0600;
// Becomes 0644 under a 022 umask, as the tests check.
constexpr mode_t kDefaultTempMode = 0666;

}  // namespace

Handle openFile(const OsPath& path, IOMode mode) {
  return openReturningHandle("openFile", path, mode, false, false, false);
}

Handle openBinaryFile(const OsPath& path, IOMode mode) {
  return openReturningHandle("openBinaryFile", path, mode, true, false, false);
}

Handle openExistingFile(const OsPath& path, IOMode mode) {
  return openReturningHandle("openExistingFile", path, mode, false, true, false);
}

Handle openFileWithCloseOnExec(const OsPath& path, IOMode mode) {
  return openReturningHandle("openFileWithCloseOnExec", path, mode, false, false, true);
}

Handle openExistingFileWithCloseOnExec(const OsPath& path, IOMode mode) {
  return openReturningHandle("openExistingFileWithCloseOnExec", path, mode, false, true, true);
}

std::string readFile(const OsPath& path) {
  // Goes through withFilePrime, so a missing file is reported at "withFile'"; readFilePrime below
  // goes through withFile.
  return withFilePrime(path, IOMode::ReadMode, [](Handle& h) { return h.getContents(); });
}

std::string readFilePrime(const OsPath& path) {
  return withFile(path, IOMode::ReadMode, [](Handle& h) { return h.getContents(); });
}

namespace {

void writeAll(const OsPath& path, IOMode mode, std::string_view bytes) {
  withFile(path, mode, [bytes](Handle& h) { h.putBytes(bytes); });
}

}  // namespace

// Each primed name does the same as its unprimed one. WriteMode truncates or creates the file, and
// AppendMode adds to its end.
void writeFile(const OsPath& path, std::string_view bytes) { writeAll(path, IOMode::WriteMode, bytes); }
void writeFilePrime(const OsPath& path, std::string_view bytes) { writeAll(path, IOMode::WriteMode, bytes); }
void appendFile(const OsPath& path, std::string_view bytes) { writeAll(path, IOMode::AppendMode, bytes); }
void appendFilePrime(const OsPath& path, std::string_view bytes) { writeAll(path, IOMode::AppendMode, bytes); }

std::pair<OsPath, Handle> openTempFile(const OsPath& directory, const OsPath& templatePath) {
  return openTempFilePrime("openTempFile", directory, templatePath, false, kTempMode);
}

std::pair<OsPath, Handle> openBinaryTempFile(const OsPath& directory, const OsPath& templatePath) {
  return openTempFilePrime("openBinaryTempFile", directory, templatePath, true, kTempMode);
}

std::pair<OsPath, Handle> openTempFileWithDefaultPermissions(const OsPath& directory, const OsPath& templatePath) {
  return openTempFilePrime("openTempFileWithDefaultPermissions", directory, templatePath, false, kDefaultTempMode);
}

std::pair<OsPath, Handle> openBinaryTempFileWithDefaultPermissions(const OsPath& directory,
                                                                   const OsPath& templatePath) {
  return openTempFilePrime("openBinaryTempFileWithDefaultPermissions", directory, templatePath, true,
                           kDefaultTempMode);
}

}  // namespace brask
