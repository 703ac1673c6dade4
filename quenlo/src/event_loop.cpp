// The key-event loop over the event queue: a key reader runs only while a wait lasts,
// and is stopped cooperatively (a flag and a wake-up descriptor) before the wait
// returns. The reader runs on a thread kept for the waiting thread and parked between
// waits (parked_thread.hpp).
#include <memory>
#include <thread>

#include "parked_thread.hpp"
#include "term.hpp"
#include "worker/cancel.hpp"

namespace quenlo {

namespace {

// Reads until a block is non-empty and queues it whole; a stop ends it between blocks.
void readerLoop(const BlockReader& readBlock, EventQueue& queue, const ParkedThread& thread) {
  try {
    while (!thread.stopRequested()) {
      std::vector<Event> block = readBlock(thread.stopFd());
      if (!block.empty()) {
        queue.postAll(std::move(block));
        return;
      }
    }
  } catch (...) {
    queue.post(ErrorEvent{std::current_exception()});
  }
}

struct KeyReaderTag {};

}  // namespace

Event keyEventLoop(const BlockReader& readBlock, EventQueue& queue) {
  detail::throwIfCancelled();
  if (auto queued = queue.tryTake()) return std::move(*queued);
  ParkedThread& reader = callingThreadParked<KeyReaderTag>();
  reader.start([&readBlock, &queue, &reader] { readerLoop(readBlock, queue, reader); });
  // Stops the reading on every exit of the wait.
  struct Stopper {
    ParkedThread& reader;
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
