/*
 * Tests keyEventLoop, which returns the next event from an EventQueue, or waits on a KeySource and
 * reads a block of events when the queue is empty. The sources are a pipe polled for real, one key
 * per byte, and scripted readers. The checks cover returning queued events first, re-reading empty
 * blocks, queuing the rest of a block in order, posts and wakes from other threads ending a
 * blocked wait, note callbacks, turning a throwing read into an ErrorEvent, and reusing block
 * storage. The external printer, saveKeys and flushEventQueue are checked against the same queue.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "term.hpp"

namespace quenlo {
namespace {

using namespace std::chrono_literals;

// A pipe whose read end the test's key source turns into key events, one key per byte.
struct KeyPipe : KeySource {
  // fds[0] is the read end that is polled, and fds[1] is the write end that type writes to.
  int fds[2] = {-1, -1};
  // Counts readBlock calls; it is atomic because the source is used while another thread runs.
  std::atomic<int> reads{0};
  KeyPipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~KeyPipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void type(const std::string& text) { EXPECT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size())); }

  // Polls the pipe together with the caller's wake descriptors, which are placed after it, with no
  // timeout. It copies each descriptor's result back to the caller and reports whether the pipe
  // itself is readable.
  bool waitForInput(std::span<pollfd> wakes) override {
    std::vector<pollfd> all{{fds[0], POLLIN, 0}};
    all.insert(all.end(), wakes.begin(), wakes.end());
    // A failed poll is simply repeated, so an interrupted wait resumes.
    while (::poll(all.data(), all.size(), -1) == -1) {
    }
    // Slot 0 is the pipe, so the caller's descriptors are shifted by one.
    for (std::size_t i = 0; i < wakes.size(); ++i) wakes[i].revents = all[i + 1].revents;
    return (all[0].revents & POLLIN) != 0;
  }
  void readBlock(std::vector<Event>& block) override {
    char buf[64];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    ++reads;
    std::vector<Key> keys;
    // The byte is widened as unsigned, so values above 127 become code points instead of negative
    // numbers.
    for (ssize_t i = 0; i < n; ++i) keys.push_back(simpleChar(static_cast<unsigned char>(buf[i])));
    block.emplace_back(KeyInput{keys});
  }
};

// A source that always has input and reads it with the given function.
struct ScriptedSource : KeySource {
  std::function<std::vector<Event>()> read;
  explicit ScriptedSource(std::function<std::vector<Event>()> f) : read(std::move(f)) {}
  // Always reports input, so keyEventLoop goes straight to readBlock.
  bool waitForInput(std::span<pollfd>) override { return true; }
  void readBlock(std::vector<Event>& block) override {
    for (Event& e : read()) block.push_back(std::move(e));
  }
};

// Drains the queue without blocking and joins the events, each ending in ";".
std::string showAll(EventQueue& queue) {
  std::string out;
  while (auto e = queue.tryTake()) out += show(*e) + ";";
  return out;
}

TEST(EventLoop, QueuedEventsAreReturnedWithoutAReader) {
  EventQueue queue;
  queue.post(WindowResize{});
  int calls = 0;
  ScriptedSource counting([&] {
    ++calls;
    return std::vector<Event>{};
  });
  // The queued resize is returned at once, and calls stays 0: the source is never read.
  EXPECT_EQ(show(keyEventLoop(counting, queue)), "WindowResize");
  EXPECT_EQ(calls, 0);
}

TEST(EventLoop, EmptyBlocksAreReadAgainAndABlockIsQueuedWhole) {
  EventQueue queue;
  int calls = 0;
  ScriptedSource reader([&]() -> std::vector<Event> {
    if (++calls < 4) return {};
    return {KeyInput{{simpleChar(U'a')}}, WindowResize{}, KeyInput{{simpleChar(U'b')}}};
  });
  // Three empty blocks are followed by a fourth holding three events. The first event is returned
  // and the other two are queued, so the next two calls read nothing and calls stays 4.
  EXPECT_EQ(show(keyEventLoop(reader, queue)), "KeyInput [a]");
  EXPECT_EQ(show(keyEventLoop(reader, queue)), "WindowResize");
  EXPECT_EQ(show(keyEventLoop(reader, queue)), "KeyInput [b]");
  EXPECT_EQ(calls, 4);
}

// A source that reads one key a call and notes the block it was given to fill; it may
// fail once it has appended its key.
struct OneKeySource : KeySource {
  // The capacity of the block handed to each read.
  std::vector<std::size_t> roomGiven;
  bool failAfterAppending = false;
  bool waitForInput(std::span<pollfd>) override { return true; }
  void readBlock(std::vector<Event>& block) override {
    EXPECT_TRUE(block.empty());
    roomGiven.push_back(block.capacity());
    block.emplace_back(KeyInput{{simpleChar(U'k')}});
    if (failAfterAppending) throw std::runtime_error("read failed");
  }
};

// A typed key's block takes nothing from the heap: each read fills the room of the one
// before it. A read that fails after appending gives the error alone.
TEST(EventLoop, EachKeyReadFillsTheRoomOfTheBlockBefore) {
  EventQueue queue;
  OneKeySource source;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(show(keyEventLoop(source, queue)), "KeyInput [k]");
  ASSERT_EQ(source.roomGiven.size(), 3u);
  // Only the second and later reads are checked; the first block may start with no room.
  EXPECT_GE(source.roomGiven[1], 1u);
  EXPECT_GE(source.roomGiven[2], 1u);
  source.failAfterAppending = true;
  // The key appended before the throw is dropped, and only the error is returned.
  EXPECT_EQ(show(keyEventLoop(source, queue)), "ErrorEvent read failed");
  EXPECT_TRUE(queue.empty());
}

TEST(EventLoop, APrintEndsABlockedWaitAndLaterKeysAreReadOnce) {
  EventQueue queue;
  KeyPipe pipe;
  std::thread printer([&] {
    std::this_thread::sleep_for(50ms);
    queue.post(ExternalPrint{"hello"});
  });
  // The loop blocks in poll until the post 50 ms later ends the wait, and the pipe is not read.
  EXPECT_EQ(show(keyEventLoop(pipe, queue)), "ExternalPrint \"hello\"");
  printer.join();
  EXPECT_EQ(pipe.reads, 0);
  pipe.type("ab");
  // Both bytes arrive in one read and become one KeyInput holding two keys.
  EXPECT_EQ(show(keyEventLoop(pipe, queue)), "KeyInput [a,b]");
  EXPECT_EQ(pipe.reads, 1);
  EXPECT_TRUE(queue.empty());
}

TEST(EventLoop, KeysReadWhileTheWaitEndsAreQueuedNotLost) {
  EventQueue queue;
  std::latch printed(1);
  std::latch keysRead(1);
  // The reader has taken keys from its input when another event ends the wait.
  ScriptedSource slowReader([&]() -> std::vector<Event> {
    // The latches fix the order: the read has started, then the print is posted, then the read
    // returns its key.
    keysRead.count_down();
    printed.wait();
    return {KeyInput{{simpleChar(U'k')}}};
  });
  std::thread printer([&] {
    keysRead.wait();
    queue.post(ExternalPrint{"p"});
    printed.count_down();
  });
  EXPECT_EQ(show(keyEventLoop(slowReader, queue)), "ExternalPrint \"p\"");
  printer.join();
  // The print is returned first, and the key read in the meantime stays queued behind it.
  EXPECT_EQ(showAll(queue), "KeyInput [k];");
}

TEST(EventLoop, AFailingReadGivesOneErrorEvent) {
  EventQueue queue;
  ScriptedSource failing([]() -> std::vector<Event> { throw std::runtime_error("read failed"); });
  // The exception's message becomes one ErrorEvent, and nothing is queued.
  EXPECT_EQ(show(keyEventLoop(failing, queue)), "ErrorEvent read failed");
  EXPECT_TRUE(queue.empty());
}

// Waiting idly is one wait that a print ends, not a loop of wake-ups.
TEST(EventLoop, AnIdleWaitUsesNoProcessor) {
  EventQueue queue;
  KeyPipe pipe;
  std::thread printer([&] {
    std::this_thread::sleep_for(100ms);
    queue.post(ExternalPrint{"late"});
  });
  const std::uint64_t before = detail::eventWaits();
  EXPECT_EQ(show(keyEventLoop(pipe, queue)), "ExternalPrint \"late\"");
  printer.join();
  // The 100 ms idle period counts as exactly one wait.
  EXPECT_EQ(detail::eventWaits() - before, 1u);
  EXPECT_EQ(pipe.reads, 0);
}

// A note left by another thread wakes the same wait through the queue's wake-up; what
// the notes queue comes next. A note left before the wait is seen without waiting.
TEST(EventLoop, ANoteEndsTheWait) {
  EventQueue queue;
  KeyPipe pipe;
  std::atomic<bool> resized{false};
  int looks = 0;
  const TakeNotes takeNotes = [&] {
    ++looks;
    if (!resized.exchange(false)) return false;
    queue.post(WindowResize{});
    return true;
  };
  std::thread signaller([&] {
    std::this_thread::sleep_for(50ms);
    resized = true;
    queue.wake();
  });
  const std::uint64_t before = detail::eventWaits();
  EXPECT_EQ(show(keyEventLoop(pipe, queue, takeNotes)), "WindowResize");
  signaller.join();
  EXPECT_EQ(detail::eventWaits() - before, 1u);
  // takeNotes is asked once before waiting, finding nothing, and once after the wake, when it
  // posts the resize.
  EXPECT_EQ(looks, 2);
  EXPECT_EQ(pipe.reads, 0);

  resized = true;
  // The flag is set before the call, so the note is found on the first look and no new wait is
  // counted.
  EXPECT_EQ(show(keyEventLoop(pipe, queue, takeNotes)), "WindowResize");
  EXPECT_EQ(detail::eventWaits() - before, 1u);
}

TEST(EventLoop, ConcurrentPrintsAreAllDeliveredInOrderPerThread) {
  constexpr int kThreads = 8;
  constexpr int kPrints = 10000;
  auto queue = std::make_shared<EventQueue>();
  // Every thread prints through the same printer, which holds the shared queue.
  const auto print = externalPrinter(queue);
  KeyPipe pipe;
  std::vector<std::thread> printers;
  for (int t = 0; t < kThreads; ++t) {
    printers.emplace_back([t, &print] {
      for (int i = 0; i < kPrints; ++i) print(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  std::map<int, int> next;
  for (int n = 0; n < kThreads * kPrints; ++n) {
    const Event e = keyEventLoop(pipe, *queue);
    const std::string& text = std::get<ExternalPrint>(e).text;
    const auto colon = text.find(':');
    const int thread = std::stoi(text.substr(0, colon));
    // next[thread] is the index expected from that thread, so any reordering within one thread
    // fails here.
    ASSERT_EQ(std::stoi(text.substr(colon + 1)), next[thread]++) << text;
  }
  for (auto& p : printers) p.join();
  EXPECT_TRUE(queue->empty());
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPrints);
}

TEST(EventLoop, SavedKeysGoBehindQueuedEvents) {
  EventQueue queue;
  queue.post(WindowResize{});
  // Even an empty key list is posted as its own KeyInput behind the resize.
  saveKeys(queue, {});
  saveKeys(queue, {simpleChar(U'x'), simpleChar(U'y')});
  EXPECT_EQ(showAll(queue), "WindowResize;KeyInput [];KeyInput [x,y];");
  saveKeys(queue, {simpleChar(U'z')});
  // Saved keys are flagged so that the map does not bind them again.
  EXPECT_TRUE(std::get<KeyInput>(queue.take()).alreadyBound);  // not to be bound again
}

TEST(EventLoop, FlushPrintsExternalOutputAndDropsTheRest) {
  EventQueue queue;
  std::string printed;
  const auto print = [&](const std::string& s) { printed += s; };
  flushEventQueue(print, queue);
  EXPECT_EQ(printed, "");
  queue.post(KeyInput{{simpleChar(U'q')}});
  queue.post(ExternalPrint{"a"});
  queue.post(WindowResize{});
  queue.post(ExternalPrint{"b"});
  flushEventQueue(print, queue);
  // Each external print is written with a newline after it, in queue order, while the key and
  // resize events are dropped.
  EXPECT_EQ(printed, "a\nb\n");
  EXPECT_TRUE(queue.empty());
}

TEST(EventLoop, PrintingAfterTheQueueIsGoneIsHarmless) {
  auto queue = std::make_shared<EventQueue>();
  const auto print = externalPrinter(queue);
  print("kept");
  EXPECT_EQ(showAll(*queue), "ExternalPrint \"kept\";");
  queue.reset();
  // The test's pointer to the queue is gone, and the test checks only that printing still returns.
  print("after close");
}

}  // namespace
}  // namespace quenlo
