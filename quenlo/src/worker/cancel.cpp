/*
 * Implements the token. The first cancel() sets the latch and wakes, under the mutex, whatever
 * descriptor wakeOn last registered; later calls return at once. A thread-local pointer, set and
 * restored by CancelScope in nesting order, gives current() and throwIfCancelled the calling
 * thread's token.
 */
#include "worker/cancel.hpp"

#include "platform/event_queue.hpp"

namespace quenlo::detail {

namespace {
thread_local CancelToken* currentToken = nullptr;
}

void CancelToken::cancel() {
  if (cancelled_.exchange(true)) return;
  std::scoped_lock lock(mutex_);
  platform::WakeFd::wake(wakeFd_);
}

int CancelToken::wakeOn(int fd) {
  std::scoped_lock lock(mutex_);
  const int before = wakeFd_;
  wakeFd_ = fd;
  return before;
}

CancelToken* CancelToken::current() { return currentToken; }

CancelScope::CancelScope(CancelToken& token) : outer_(currentToken) { currentToken = &token; }

CancelScope::~CancelScope() { currentToken = outer_; }

void throwIfCancelled() {
  if (currentToken != nullptr && currentToken->cancelled()) throw ReadCancelled();
}

}  // namespace quenlo::detail
