#include "worker/cancel.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace quenlo::detail {

namespace {
thread_local CancelToken* currentToken = nullptr;
}

CancelToken::CancelToken() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ == -1) throw std::system_error(errno, std::generic_category(), "eventfd");
}

CancelToken::~CancelToken() { ::close(fd_); }

void CancelToken::cancel() {
  if (cancelled_.exchange(true)) return;
  // Never drained: the descriptor stays readable, so every later wait ends at once.
  const std::uint64_t one = 1;
  while (::write(fd_, &one, sizeof one) == -1 && errno == EINTR) {
  }
}

CancelToken* CancelToken::current() { return currentToken; }

CancelScope::CancelScope(CancelToken& token) : outer_(currentToken) { currentToken = &token; }

CancelScope::~CancelScope() { currentToken = outer_; }

void throwIfCancelled() {
  if (currentToken != nullptr && currentToken->cancelled()) throw ReadCancelled();
}

int cancelFd() { return currentToken != nullptr ? currentToken->fd() : -1; }

}  // namespace quenlo::detail
