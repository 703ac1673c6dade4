/*
 * Workers behind the public openers. They attach a location and path to errors, open with the
 * chosen flag set and switch on binary mode. They also build a temp file from a template split
 * into prefix and extension.
 */
#include "brask/os_path_internal.hpp"

namespace brask {

platform::IOError addFilePathToIOError(std::string_view location, const OsPath& path, const platform::IOError& e) {
  // The path is lenient-decoded so that a name that is not UTF-8 still shows in the error.
  return e.withLocation(std::string(location)).withFilePath(posix::lenientDecode(path));
}

namespace detail {

Handle openForWorker(const OsPath& path, IOMode mode, bool binary, bool existing, bool closeOnExec) {
  const posix::OpenFileFlags& flags = closeOnExec ? posix::defaultFileFlagsCloseOnExec : posix::defaultFileFlagsPrime;
  // Only openFile_ may add O_CREAT; binary mode is switched on after the open succeeds.
  Handle h = existing ? posix::openExistingFile_(flags, path, mode) : posix::openFile_(flags, path, mode);
  if (binary) h.setBinaryMode(true);
  return h;
}

// Errors from close are swallowed so the exception that led here is the one that propagates.
void closeAfterFailure(Handle& h) noexcept {
  try {
    h.close();
  } catch (...) {
  }
}

}  // namespace detail

std::pair<OsPath, Handle> openTempFilePrime(std::string_view location, const OsPath& directory,
                                            const OsPath& templatePath, bool binary, mode_t mode) {
  // A separator would place the file outside directory. This error has no location and no path, as
  // the tests check.
  if (any_([](unsigned char b) { return b == '/'; }, templatePath))
    throw platform::IOError::userError(
        "openTempFile': Template string must not contain path separator characters: " +
        posix::lenientDecode(templatePath));
  if (templatePath.find('\0') != OsPath::npos)
    throw platform::IOError(platform::IOErrorType::InvalidArgument, std::string(location),
                            "path contains an embedded NUL character", std::nullopt,
                            posix::lenientDecode(templatePath));
  // Splits at the last dot: "archive.tar.gz" gives "archive.tar" and ".gz", ".hidden" gives "" and
  // ".hidden", and "data" gives "data" and "".
  std::size_t dot = templatePath.rfind('.');
  std::pair<OsPath, OsPath> parts = dot == OsPath::npos
                                        ? std::pair<OsPath, OsPath>{templatePath, ""}
                                        : std::pair<OsPath, OsPath>{templatePath.substr(0, dot), templatePath.substr(dot)};
  // findTempName creates the file exclusively, retrying on taken names.
  auto [path, handle] = posix::findTempName(parts, location, directory, mode);
  if (binary) {
    try {
      handle.setBinaryMode(true);
    } catch (...) {
      // The caller never gets the handle, so nothing would remove the file.
      detail::closeAfterFailure(handle);
      ::unlink(path.c_str());
      throw;
    }
  }
  return {path, handle};
}

}  // namespace brask
