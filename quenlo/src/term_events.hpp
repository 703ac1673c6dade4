#pragma once
// The events a running line read receives, the queue they travel through, and the
// key-event loop that fills it while a read waits.
#include <exception>
#include <functional>
#include <memory>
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
// Several threads append (the key reader, the window-change relay, external prints,
// unused keys); only the thread that runs the input context takes.
using EventQueue = platform::EventQueue<Event>;

// Reads the keys that are available, waiting for input until stopFd turns readable;
// gives the events of what it read (none when stopped before reading anything).
// A block it has begun reading it finishes and returns, so nothing read is lost.
using BlockReader = std::function<std::vector<Event>(int stopFd)>;

// The next event: one already queued (no reader is started then), or else the first
// to arrive while a key reader runs the block reader on a thread of its own. The
// reading is stopped, and has ended, before this returns; a block it had read is
// queued behind, so every key read is delivered exactly once. A failing read queues
// an ErrorEvent. Call it from one thread per queue: the thread of the input context.
Event keyEventLoop(const BlockReader& readBlock, EventQueue& queue);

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
