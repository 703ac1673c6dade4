// The key-event loop over the event queue: a short-lived reader thread per wait,
// stopped cooperatively (a flag and a wake-up descriptor) and joined.
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "term.hpp"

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

}  // namespace

Event keyEventLoop(const BlockReader& readBlock, EventQueue& queue) {
  if (auto queued = queue.tryTake()) return std::move(*queued);
  StopSignal stop;
  std::thread reader(readerLoop, std::cref(readBlock), std::ref(queue), std::cref(stop));
  // Stops and joins the reader on every exit of the wait.
  struct Stopper {
    StopSignal& stop;
    std::thread& reader;
    ~Stopper() {
      stop.request();
      reader.join();
    }
  } stopper{stop, reader};
  return queue.take();
}

void saveKeys(EventQueue& queue, std::vector<Key> keys) { queue.post(KeyInput{std::move(keys)}); }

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
