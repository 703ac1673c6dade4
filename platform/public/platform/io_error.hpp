#pragma once
// Input/output errors: a std::system_error that also carries the operation that
// failed (its location), the file path, the handle's name and the error kind.
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#pragma GCC visibility push(default)
namespace platform {

// The kind of an input/output error; errno values map onto these.
enum class IOErrorType {
  AlreadyExists,
  NoSuchThing,
  ResourceBusy,
  ResourceExhausted,
  EndOfFile,
  IllegalOperation,
  PermissionDenied,
  UserError,
  UnsatisfiedConstraints,
  SystemError,
  ProtocolError,
  OtherError,
  InvalidArgument,
  InappropriateType,
  HardwareFault,
  UnsupportedOperation,
  TimeExpired,
  ResourceVanished,
  Interrupted,
};

const char* describe(IOErrorType type);
IOErrorType ioErrorTypeFromErrno(int err);

// Error codes of errors that have no errno (end of file, user errors): their
// value is the IOErrorType.
const std::error_category& ioErrorCategory();

class IOError : public std::system_error {
 public:
  // Everything spelled out; an empty description means the errno text, or the
  // kind's text when there is no errno.
  IOError(IOErrorType type, std::string location, std::string description, std::optional<int> errnoValue,
          std::optional<std::string> filePath, std::optional<std::string> handleName = std::nullopt);

  // The error a failed system call reports through errno.
  static IOError fromErrno(int err, std::string location, std::optional<std::string> filePath = std::nullopt,
                           std::optional<std::string> handleName = std::nullopt);
  static IOError endOfFile(std::string location, std::optional<std::string> handleName = std::nullopt);
  static IOError userError(std::string description);

  IOErrorType type() const { return type_; }
  const std::string& location() const { return location_; }
  const std::string& description() const { return description_; }
  const std::optional<int>& errnoValue() const { return errno_; }
  const std::optional<std::string>& filePath() const { return filePath_; }
  const std::optional<std::string>& handleName() const { return handleName_; }
  bool isEOF() const { return type_ == IOErrorType::EndOfFile; }

  // Copies with one field replaced; the message is rebuilt.
  IOError withLocation(std::string location) const;
  IOError withFilePath(std::optional<std::string> filePath) const;
  // A copy whose message shows the path as `shown` (a name cut or escaped so that it
  // is safe to log); filePath() keeps the path itself.
  IOError withPathShownAs(std::string shown) const;

  // "<path or handle>: <location>: <description>", leaving out empty parts.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string composeMessage() const;

  IOErrorType type_;
  std::string location_;
  std::string description_;
  std::optional<int> errno_;
  std::optional<std::string> filePath_;
  std::optional<std::string> handleName_;
  std::optional<std::string> shownPath_;  // the path as the message shows it, when not as it is
  std::string message_;
};

// Calls f, repeating it while it fails with EINTR; the result is f's last result.
template <class F>
auto retryOnEintr(F&& f) {
  for (;;) {
    auto r = f();
    if (!(r == -1 && errno == EINTR)) return r;
  }
}

}  // namespace platform
#pragma GCC visibility pop
