// The key-event loop over the event queue: a key reader runs only while a wait lasts,
// and is stopped cooperatively (a flag and a wake-up descriptor) before the wait
// returns. The reader runs on a thread kept for the waiting thread and parked between
// waits: starting a fresh thread for each wait made a busy machine's scheduler delay
// the end of the wait by milliseconds.
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "term.hpp"
#include "worker/cancel.hpp"

namespace quenlo {

namespace {

// A stop request the reader sees both as a flag and as a readable descriptor.
class StopSignal {
 public:
  StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ == -1) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~StopSignal() { ::close(fd_); }
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void request() {
    requested_.store(true);
    const std::uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) == -1 && errno == EINTR) {
    }
  }
  // Makes the signal ready for the next reading.
  void reset() {
    std::uint64_t value;
    while (::read(fd_, &value, sizeof value) == -1 && errno == EINTR) {
    }
    requested_.store(false);
  }
  bool requested() const { return requested_.load(); }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::atomic<bool> requested_{false};
};

// Reads until a block is non-empty and queues it whole; a stop ends it between blocks.
void readerLoop(const BlockReader& readBlock, EventQueue& queue, const StopSignal& stop) {
  try {
    while (!stop.requested()) {
      std::vector<Event> block = readBlock(stop.fd());
      if (!block.empty()) {
        queue.postAll(std::move(block));
        return;
      }
    }
  } catch (...) {
    queue.post(ErrorEvent{std::current_exception()});
  }
}

// The key reader of one waiting thread: runs one reading at a time, parked in between.
class KeyReader {
 public:
  KeyReader() : worker_([this] { serve(); }) {}
  ~KeyReader() {
    {
      std::scoped_lock lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  void start(const BlockReader& readBlock, EventQueue& queue) {
    {
      std::scoped_lock lock(mutex_);
      readBlock_ = &readBlock;
      queue_ = &queue;
    }
    changed_.notify_all();
  }

  // Stops the reading and waits until it has ended, its block (if any) queued.
  void stop() {
    stop_.request();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return readBlock_ == nullptr; });
    stop_.reset();
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return quit_ || readBlock_ != nullptr; });
      if (quit_) return;
      lock.unlock();
      readerLoop(*readBlock_, *queue_, stop_);
      lock.lock();
      readBlock_ = nullptr;
      queue_ = nullptr;
      changed_.notify_all();
    }
  }

  StopSignal stop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const BlockReader* readBlock_ = nullptr;  // the reading in progress, if any
  EventQueue* queue_ = nullptr;
  bool quit_ = false;
  std::thread worker_;  // last: starts once the rest is ready
};

}  // namespace

Event keyEventLoop(const BlockReader& readBlock, EventQueue& queue) {
  detail::throwIfCancelled();
  if (auto queued = queue.tryTake()) return std::move(*queued);
  // [fork] A forked child inherits the parent's reader but not its thread: it makes its
  // own, and lets go of the copy (destroying it would join a thread that is not there).
  thread_local std::unique_ptr<KeyReader> owned;
  thread_local pid_t ownerPid = 0;
  if (ownerPid != ::getpid()) {
    static_cast<void>(owned.release());
    owned = std::make_unique<KeyReader>();
    ownerPid = ::getpid();
  }
  KeyReader& reader = *owned;
  reader.start(readBlock, queue);
  // Stops the reading on every exit of the wait.
  struct Stopper {
    KeyReader& reader;
    ~Stopper() { reader.stop(); }
  } stopper{reader};
  // A cancel from another thread ends the wait through the queue.
  detail::CancelToken* cancel = detail::CancelToken::current();
  if (cancel == nullptr) return queue.take();
  cancel->watchQueue(&queue);
  struct Unwatch {
    detail::CancelToken& token;
    ~Unwatch() { token.watchQueue(nullptr); }
  } unwatch{*cancel};
  return queue.take();
}

void saveKeys(EventQueue& queue, std::vector<Key> keys) { queue.post(KeyInput{std::move(keys), true}); }

void flushEventQueue(const std::function<void(const std::string&)>& print, EventQueue& queue) {
  std::this_thread::yield();
  while (auto event = queue.tryTake()) {
    if (auto* p = std::get_if<ExternalPrint>(&*event)) print(p->text + "\n");
  }
}

std::function<void(std::string)> externalPrinter(const std::shared_ptr<EventQueue>& queue) {
  return [weak = std::weak_ptr<EventQueue>(queue)](std::string text) {
    if (auto alive = weak.lock()) alive->post(ExternalPrint{std::move(text)});
  };
}

}  // namespace quenlo
