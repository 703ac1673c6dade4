#pragma once
// The events a running line read receives, the queue they travel through, and the
// loop that waits for them on the reading thread.
#include <poll.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "keys.hpp"
#include "platform/event_queue.hpp"
#include "quenlo/interrupt.hpp"

namespace quenlo {

// ---- events ----

struct WindowResize {};
struct KeyInput {
  std::vector<Key> keys;  // in arrival order
  // Keys left over from an earlier read: the user's bindings were already applied
  // to them, so they must not be expanded a second time.
  bool alreadyBound = false;
};
struct ErrorEvent {
  std::exception_ptr error;
};
struct ExternalPrint {
  std::string text;  // UTF-8
};
using Event = std::variant<WindowResize, KeyInput, ErrorEvent, ExternalPrint>;

std::string showsPrec(int prec, const Event& e);
std::string show(const Event& e);

// ---- the event queue ----
//
// Any thread may append (external prints, unused keys); only the thread that runs the
// input context takes, and it alone reads keys and signals while it waits.
using EventQueue = platform::EventQueue<Event>;

// What else may end a read's wait: notes left by signal handlers and other threads,
// which also wake the queue (EventQueue::wake). Called before each wait and after each
// wake-up, it queues events for what was noted (true when it queued any) or throws.
using TakeNotes = std::function<bool()>;

// The input a read waits on for keys.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits until input can be read (true), or until one of wakes turns readable first
  // (false; the wakes' revents say which).
  virtual bool waitForInput(std::span<pollfd> wakes) = 0;
  // Reads the burst of input that is there and appends it to block, which comes empty,
  // as events; a burst it has begun it reads whole, so nothing read is lost. Appends
  // nothing when nothing was there.
  virtual void readBlock(std::vector<Event>& block) = 0;
};

// The next event: one already queued, or else the first to arrive. One wait on the
// calling thread covers two descriptors: the input, and the queue's wake-up, which
// prints and saved keys from any thread make readable, and so does what the caller
// routes there (the notes of takeNotes, a cancel of the calling thread). A block read
// is queued whole, so keys that arrive beside another event wait their turn. A failing
// read gives an ErrorEvent; a cancel raises ReadCancelled. Call it from one thread per
// queue.
Event keyEventLoop(KeySource& source, EventQueue& queue, const TakeNotes& takeNotes = {});

namespace detail {
// How many times the calling thread's event loops have waited: an idle wait is one.
std::uint64_t eventWaits();
}  // namespace detail

// Appends KeyInput of the keys (even none) behind what is queued.
void saveKeys(EventQueue& queue, std::vector<Key> keys);

// Prints every queued external print (each followed by a line feed) and drops the
// other events, until the queue is empty.
void flushEventQueue(const std::function<void(const std::string&)>& print, EventQueue& queue);

// An external-print function for the queue: callable from any thread; once the queue
// is gone (its input context has closed) a call does nothing.
std::function<void(std::string)> externalPrinter(const std::shared_ptr<EventQueue>& queue);

std::string show(const Interrupt&);

}  // namespace quenlo
