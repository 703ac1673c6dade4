#include "tolvar/semaphore.hpp"

#include <fcntl.h>
#include <limits.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "semaphore_call.hpp"

namespace tolvar {

namespace detail {

namespace {

// e, whose path is a semaphore name as given, with a message that shows the name as
// shownName does: callers compare the path, logs take the message.
platform::IOError showingNameSafely(const platform::IOError& e) {
  return e.withPathShownAs(shownName(e.filePath().value_or("")));
}

// A NUL would end the name early and name another semaphore.
void refuseEmbeddedNul(const std::string& name, const char* call) {
  if (name.find('\0') == std::string::npos) return;
  throw showingNameSafely(platform::IOError(platform::IOErrorType::InvalidArgument, call,
                                            "semaphore name contains an embedded NUL character", EINVAL, name));
}

// sem_open takes an unsigned int; a count it cannot hold must not wrap around.
void refuseCountOutOfRange(const std::string& name, std::int64_t initialCount) {
  if (initialCount < 0 || initialCount > static_cast<std::int64_t>(SEM_VALUE_MAX))
    throw showingNameSafely(platform::IOError(platform::IOErrorType::InvalidArgument, "sem_open",
                                              "initial count " + std::to_string(initialCount) + " is outside 0.." +
                                                  std::to_string(SEM_VALUE_MAX),
                                              EINVAL, name));
}

void closeHandle(sem_t* handle) { ::sem_close(handle); }

}  // namespace

std::string shownName(const std::string& name) {
  // Longer than any file name: not the name of anything, and only its start is of use.
  constexpr std::size_t kLongest = NAME_MAX;
  constexpr std::size_t kShownStart = 32;
  const bool cut = name.size() > kLongest;
  std::string shown;
  for (char c : cut ? std::string_view(name).substr(0, kShownStart) : std::string_view(name)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) {
      shown += "\\0";
    } else if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    } else {
      shown += c;
    }
  }
  if (cut) shown += "... (" + std::to_string(name.size()) + " bytes)";
  return shown;
}

platform::IOError nameCallError(int err, const char* call, const std::string& name) {
  // The message starts with the name already (as the error's path).
  if (err == EINVAL || err == ENAMETOOLONG)
    return showingNameSafely(platform::IOError(
        platform::ioErrorTypeFromErrno(err), call,
        std::string("the system refuses the semaphore name (empty, containing '/' or too long): ") + std::strerror(err),
        err, name));
  return showingNameSafely(platform::IOError::fromErrno(err, call, name));
}

platform::IOError handleCallError(int err, const char* call, const Semaphore& sem) {
  return showingNameSafely(platform::IOError::fromErrno(err, call, sem.semaphoreName().getSemaphoreName()));
}

void throwUnlessInterrupted(int err, const char* call, const Semaphore& sem) {
  if (err != EINTR) throw handleCallError(err, call, sem);
}

Semaphore openNamed(const SemaphoreName& name, bool exclusive, std::int64_t initialCount) {
  const std::string& bytes = name.getSemaphoreName();
  refuseEmbeddedNul(bytes, "sem_open");
  sem_t* handle;
  if (exclusive) {
    refuseCountOutOfRange(bytes, initialCount);
    handle = ::sem_open(bytes.c_str(), O_CREAT | O_EXCL, createMode, static_cast<unsigned>(initialCount));
  } else {
    handle = ::sem_open(bytes.c_str(), 0);
  }
  if (handle == SEM_FAILED) throw nameCallError(errno, "sem_open", bytes);
  // Should the control block fail to allocate, shared_ptr itself closes the handle.
  return Semaphore(name, std::shared_ptr<sem_t>(handle, &closeHandle));
}

}  // namespace detail

Semaphore::Semaphore(SemaphoreName semaphoreName, std::shared_ptr<sem_t> semaphore)
    : name_(std::move(semaphoreName)), handle_(std::move(semaphore)) {
  if (!handle_) throw std::invalid_argument("tolvar::Semaphore: null semaphore handle");
}

Semaphore createSemaphore(const SemaphoreName& name, std::int64_t initialCount) {
  return detail::openNamed(name, true, initialCount);
}

Semaphore openSemaphore(const SemaphoreName& name) { return detail::openNamed(name, false, 0); }

bool tryWaitOnSemaphore(const Semaphore& sem) {
  if (platform::retryOnEintr([&] { return ::sem_trywait(sem.semaphore().get()); }) == 0) return true;
  if (errno == EAGAIN) return false;
  throw detail::handleCallError(errno, "sem_trywait", sem);
}

void destroySemaphore(const Semaphore& sem) {
  // Exactly the bytes the open was given, so that the same semaphore is unlinked.
  const std::string& bytes = sem.semaphoreName().getSemaphoreName();
  detail::refuseEmbeddedNul(bytes, "sem_unlink");
  if (::sem_unlink(bytes.c_str()) == -1) throw detail::nameCallError(errno, "sem_unlink", bytes);
}

std::int64_t getSemaphoreValue(const Semaphore& sem) {
  int value = 0;
  if (::sem_getvalue(sem.semaphore().get(), &value) == -1)
    throw detail::handleCallError(errno, "sem_getvalue", sem);
  return value;
}

}  // namespace tolvar
