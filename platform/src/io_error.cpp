/*
 * Sorts errno values and I/O failure kinds into a small set of categories and builds `IOError`
 * exceptions, which derive from `std::system_error`, around them. An error whose errno value is
 * known carries a generic-category code. Any other error carries a code in the private "io"
 * category, whose text comes from `describe`. The readable message joins the path (or the handle
 * name), the location and the description with ": ". Every `with*` copy recomputes that message,
 * so it always matches the fields it was built from.
 */
#include "platform/io_error.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

const char* describe(IOErrorType type) {
  switch (type) {
    case IOErrorType::AlreadyExists: return "already exists";
    case IOErrorType::NoSuchThing: return "does not exist";
    case IOErrorType::ResourceBusy: return "resource busy";
    case IOErrorType::ResourceExhausted: return "resource exhausted";
    case IOErrorType::EndOfFile: return "end of file";
    case IOErrorType::IllegalOperation: return "illegal operation";
    case IOErrorType::PermissionDenied: return "permission denied";
    case IOErrorType::UserError: return "user error";
    case IOErrorType::UnsatisfiedConstraints: return "unsatisfied constraints";
    case IOErrorType::SystemError: return "system error";
    case IOErrorType::ProtocolError: return "protocol error";
    case IOErrorType::OtherError: return "failed";
    case IOErrorType::InvalidArgument: return "invalid argument";
    case IOErrorType::InappropriateType: return "inappropriate type";
    case IOErrorType::HardwareFault: return "hardware fault";
    case IOErrorType::UnsupportedOperation: return "unsupported operation";
    case IOErrorType::TimeExpired: return "timeout";
    case IOErrorType::ResourceVanished: return "resource vanished";
    case IOErrorType::Interrupted: return "interrupted";
  }
  // Reached only for a value that names no enumerator, such as an arbitrary int cast by the
  // category's `message`.
  return "failed";
}

// Several errno values share one category, and any value not listed here becomes `OtherError`.
IOErrorType ioErrorTypeFromErrno(int err) {
  switch (err) {
    case EEXIST: case EISCONN: return IOErrorType::AlreadyExists;
    case ENOENT: case ENXIO: case ESRCH: case ENODEV: return IOErrorType::NoSuchThing;
    case EBUSY: case ETXTBSY: case EDEADLK: return IOErrorType::ResourceBusy;
    case ENOMEM: case ENOSPC: case EMFILE: case ENFILE: case EAGAIN: case EDQUOT: case ENOBUFS:
    case EMLINK: case ENOLCK:
      return IOErrorType::ResourceExhausted;
    case EACCES: case EPERM: case EROFS: return IOErrorType::PermissionDenied;
    case EINVAL: case EBADF: case EFAULT: case ENAMETOOLONG: case ELOOP: return IOErrorType::InvalidArgument;
    case ENOTDIR: case EISDIR: case ENOTTY: case ESPIPE:
      return IOErrorType::InappropriateType;
    case EIO: return IOErrorType::HardwareFault;
    case ENOSYS: case EOPNOTSUPP: case EXDEV: return IOErrorType::UnsupportedOperation;
    case ETIMEDOUT: return IOErrorType::TimeExpired;
    case EPIPE: case ECONNRESET: return IOErrorType::ResourceVanished;
    case EINTR: return IOErrorType::Interrupted;
    case ENOTEMPTY: case ERANGE: case EDOM: return IOErrorType::UnsatisfiedConstraints;
    case EPROTO: return IOErrorType::ProtocolError;
    default: return IOErrorType::OtherError;
  }
}

namespace {

class IOErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "io"; }
  std::string message(int value) const override { return describe(static_cast<IOErrorType>(value)); }
};

// A known errno value wins over the category. For example, `fromErrno(ENOENT, ...)` gets a generic
// code whose value is ENOENT, while `endOfFile` gets an "io" code holding `EndOfFile`.
std::error_code codeFor(IOErrorType type, const std::optional<int>& err) {
  if (err) return {*err, std::generic_category()};
  return {static_cast<int>(type), ioErrorCategory()};
}

}  // namespace

const std::error_category& ioErrorCategory() {
  // The function-local static gives the process one category object, so codes built here compare
  // equal by category.
  static const IOErrorCategory category;
  return category;
}

IOError::IOError(IOErrorType type, std::string location, std::string description, std::optional<int> errnoValue,
                 std::optional<std::string> filePath, std::optional<std::string> handleName)
    : std::system_error(codeFor(type, errnoValue)),
      type_(type),
      location_(std::move(location)),
      description_(std::move(description)),
      errno_(errnoValue),
      filePath_(std::move(filePath)),
      handleName_(std::move(handleName)) {
  // Only an empty description is filled in: with the `strerror` text when an errno value is known,
  // otherwise with the category's text. So `userError("")` reads "user error".
  if (description_.empty()) description_ = errno_ ? std::strerror(*errno_) : describe(type_);
  message_ = composeMessage();
}

std::string IOError::composeMessage() const {
  // A shown path replaces the real one in the message only; `filePath_` itself is kept.
  const std::optional<std::string>& path = shownPath_ ? shownPath_ : filePath_;
  // A path takes precedence over the handle name; with neither, this part is null and is skipped
  // below.
  const std::string* where = path ? &*path : handleName_ ? &*handleName_ : nullptr;
  const std::string* parts[] = {where, &location_, &description_};
  std::string message;
  for (const std::string* part : parts) {
    // Skipping null and empty parts keeps stray separators out. For example, path "a.txt",
    // location "" and description "does not exist" give "a.txt: does not exist".
    if (part == nullptr || part->empty()) continue;
    if (!message.empty()) message += ": ";
    message += *part;
  }
  return message;
}

IOError IOError::fromErrno(int err, std::string location, std::optional<std::string> filePath,
                           std::optional<std::string> handleName) {
  // The empty description makes the constructor use the `strerror` text for `err`.
  return IOError(ioErrorTypeFromErrno(err), std::move(location), "", err, std::move(filePath),
                 std::move(handleName));
}

IOError IOError::endOfFile(std::string location, std::optional<std::string> handleName) {
  return IOError(IOErrorType::EndOfFile, std::move(location), "", std::nullopt, std::nullopt,
                 std::move(handleName));
}

IOError IOError::userError(std::string description) {
  return IOError(IOErrorType::UserError, "", std::move(description), std::nullopt, std::nullopt);
}

// Each `with*` works on a copy and recomputes `message_`; without the recompute the message would
// still show the old field.
IOError IOError::withLocation(std::string location) const {
  IOError e = *this;
  e.location_ = std::move(location);
  e.message_ = e.composeMessage();
  return e;
}

IOError IOError::withFilePath(std::optional<std::string> filePath) const {
  IOError e = *this;
  e.filePath_ = std::move(filePath);
  e.shownPath_.reset();  // it showed the old path
  e.message_ = e.composeMessage();
  return e;
}

// Changes only how an existing path is written in the message; an error without a path comes back
// unchanged.
IOError IOError::withPathShownAs(std::string shown) const {
  IOError e = *this;
  if (!e.filePath_) return e;  // no path to show
  e.shownPath_ = std::move(shown);
  e.message_ = e.composeMessage();
  return e;
}

}  // namespace platform
