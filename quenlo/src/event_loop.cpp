// The key-event loop: everything a read waits for is one poll on the reading thread,
// so a typed key costs a poll, a read and the drawing, and no thread hand-off.
#include <poll.h>

#include <array>
#include <memory>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "term.hpp"
#include "worker/cancel.hpp"

namespace quenlo {

namespace {
thread_local std::uint64_t waits = 0;
}  // namespace

std::uint64_t detail::eventWaits() { return waits; }

Event keyEventLoop(KeySource& source, EventQueue& queue, const std::vector<Watch>& watches) {
  if (watches.size() > kMaxWatches) throw std::invalid_argument("keyEventLoop: too many watches");
  // The queue first, then the watches, then the cancel; kept on the stack, as this
  // runs for every key.
  std::array<pollfd, kMaxWatches + 2> wakes;
  std::size_t count = 0;
  wakes[count++] = {queue.wakeFd(), POLLIN, 0};
  for (const Watch& w : watches) wakes[count++] = {w.fd, POLLIN, 0};
  const int cancel = detail::cancelFd();
  if (cancel >= 0) wakes[count++] = {cancel, POLLIN, 0};
  const std::span<pollfd> waitOn(wakes.data(), count);
  for (;;) {
    detail::throwIfCancelled();
    if (auto queued = queue.tryTake()) return std::move(*queued);
    ++waits;
    bool inputReady;
    try {
      inputReady = source.waitForInput(waitOn);
    } catch (...) {
      return ErrorEvent{std::current_exception()};
    }
    for (std::size_t i = 0; i < watches.size(); ++i) {
      if (waitOn[i + 1].revents != 0) watches[i].onReadable();
    }
    if (!inputReady) continue;
    std::vector<Event> block;
    try {
      block = source.readBlock();
    } catch (...) {
      block.emplace_back(ErrorEvent{std::current_exception()});
    }
    // The common case, one event and nothing queued meanwhile, skips the queue and
    // the two system calls of its wake-up descriptor.
    if (block.size() == 1 && queue.empty()) return std::move(block.front());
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
