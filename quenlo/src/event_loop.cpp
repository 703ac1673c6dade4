// The key-event loop: everything a read waits for is one poll on the reading thread,
// over the input and the queue's wake-up, so a typed key costs a poll, a read and the
// drawing, and no thread hand-off.
#include <poll.h>

#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "term.hpp"
#include "worker/cancel.hpp"

namespace quenlo {

namespace {
thread_local std::uint64_t waits = 0;
// The room of the calling thread's last block, which the next read fills again: a typed
// key's block then takes nothing from the heap.
thread_local std::vector<Event> spareBlock;
}  // namespace

std::uint64_t detail::eventWaits() { return waits; }

Event keyEventLoop(KeySource& source, EventQueue& queue, const TakeNotes& takeNotes) {
  for (;;) {
    detail::throwIfCancelled();
    if (auto queued = queue.tryTake()) return std::move(*queued);
    // Notes left while nothing waited (or since the last wake-up) come before a wait.
    if (takeNotes && takeNotes()) continue;
    ++waits;
    pollfd wake{queue.wakeFd(), POLLIN, 0};
    bool inputReady;
    try {
      inputReady = source.waitForInput(std::span<pollfd>(&wake, 1));
    } catch (...) {
      return ErrorEvent{std::current_exception()};
    }
    // Taken before the notes are looked at again, so that a later note wakes anew.
    if (wake.revents != 0) queue.takeWakes();
    if (!inputReady) continue;
    // Taken from the spare, not shared with it, should a read run a loop of its own.
    std::vector<Event> block;
    block.swap(spareBlock);
    try {
      source.readBlock(block);
    } catch (...) {
      block.clear();  // a read that fails gives no part of its block
      block.emplace_back(ErrorEvent{std::current_exception()});
    }
    // The common case, one event and nothing queued meanwhile, skips the queue and
    // the two system calls of its wake-up descriptor.
    if (block.size() == 1 && queue.empty()) {
      Event event = std::move(block.front());
      block.clear();
      spareBlock.swap(block);
      return event;
    }
    queue.postAll(std::move(block));
  }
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
