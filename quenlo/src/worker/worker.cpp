// The worker thread: one input context serving requests from a mailbox until it is
// told to stop. Stopping is a latch every caller sees; each accepted request is
// answered exactly once, so no caller waits for ever.
#include "quenlo/worker.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "input_context.hpp"
#include "worker/cancel.hpp"

namespace quenlo {

namespace {

// One queryInput call, living in the caller's frame until it is answered.
struct Request {
  const std::function<void(InputT&)>* action;
  std::exception_ptr error;
  bool answered = false;
};

// What host threads and the worker share.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Request*> requests;  // accepted, not yet taken
  bool stopRequested = false;     // no request is accepted any more
  bool finished = false;          // the context is cleaned up
  std::thread::id workerId;
  detail::CancelToken cancel;

  void answer(Request& r, std::exception_ptr error) {
    r.error = std::move(error);
    r.answered = true;
  }
};

bool onWorker(const Mailbox& m) { return std::this_thread::get_id() == m.workerId; }

// The next request, or null when the worker should stop (queued requests first on close).
Request* nextRequest(Mailbox& m) {
  std::unique_lock lock(m.mutex);
  m.changed.wait(lock, [&] { return !m.requests.empty() || m.stopRequested || m.cancel.cancelled(); });
  if (m.cancel.cancelled() || m.requests.empty()) return nullptr;
  Request* r = m.requests.front();
  m.requests.pop_front();
  return r;
}

void runWorker(const std::shared_ptr<Mailbox>& m, const Settings& settings) {
  Request* failed = nullptr;  // the request whose action threw
  std::exception_ptr failure;
  detail::CancelScope cancelScope(m->cancel);
  try {
    runInputT(settings, [&](InputT& in) {
      while (Request* r = nextRequest(*m)) {
        try {
          (*r->action)(in);
        } catch (...) {
          failed = r;
          throw;
        }
        std::scoped_lock lock(m->mutex);
        m->answer(*r, nullptr);
        m->changed.notify_all();
      }
    });
  } catch (const detail::ReadCancelled&) {
    // The request's caller gets the stop error below.
  } catch (...) {
    failure = std::current_exception();
  }
  // The context is cleaned up by now: mark the end and release every caller.
  std::scoped_lock lock(m->mutex);
  m->stopRequested = true;
  m->finished = true;
  if (failed != nullptr) m->answer(*failed, failure ? failure : std::make_exception_ptr(InputStopped()));
  for (Request* r : m->requests) m->answer(*r, std::make_exception_ptr(InputStopped()));
  m->requests.clear();
  m->changed.notify_all();
}

}  // namespace

struct InputState::Worker {
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  std::thread thread;
  std::once_flag joined;

  ~Worker() {
    {
      std::scoped_lock lock(mailbox->mutex);
      mailbox->stopRequested = true;
    }
    mailbox->changed.notify_all();
    if (!thread.joinable()) return;
    if (onWorker(*mailbox)) {
      thread.detach();  // the last handle went inside an action: the worker ends by itself
    } else {
      std::call_once(joined, [&] { thread.join(); });
    }
  }

  // Waits until the worker has finished, then for its thread to end.
  void awaitEnd() {
    {
      std::unique_lock lock(mailbox->mutex);
      mailbox->changed.wait(lock, [&] { return mailbox->finished; });
    }
    std::call_once(joined, [&] { thread.join(); });
  }
};

InputState initializeInput(Settings settings) {
  auto worker = std::make_shared<InputState::Worker>();
  std::shared_ptr<Mailbox> mailbox = worker->mailbox;
  // The id is known before any host thread can look at it.
  std::unique_lock lock(mailbox->mutex);
  worker->thread = std::thread([mailbox, settings = std::move(settings)] {
    { std::scoped_lock started(mailbox->mutex); }
    runWorker(mailbox, settings);
  });
  mailbox->workerId = worker->thread.get_id();
  lock.unlock();
  return InputState(std::move(worker));
}

void detail::queryInputErased(const InputState& state, const std::function<void(InputT&)>& action) {
  Mailbox& m = *state.worker()->mailbox;
  if (onWorker(m)) throw std::logic_error("quenlo: queryInput called from an action of the input worker");
  Request request{&action, nullptr};
  std::unique_lock lock(m.mutex);
  if (m.stopRequested) throw InputStopped();
  m.requests.push_back(&request);
  m.changed.notify_all();
  m.changed.wait(lock, [&] { return request.answered; });
  if (request.error) std::rethrow_exception(request.error);
}

void closeInput(const InputState& state) {
  InputState::Worker& worker = *state.worker();
  Mailbox& m = *worker.mailbox;
  {
    std::scoped_lock lock(m.mutex);
    m.stopRequested = true;
  }
  m.changed.notify_all();
  if (!onWorker(m)) worker.awaitEnd();
}

void cancelInput(const InputState& state) {
  InputState::Worker& worker = *state.worker();
  Mailbox& m = *worker.mailbox;
  {
    std::scoped_lock lock(m.mutex);
    m.stopRequested = true;
    m.cancel.cancel();
  }
  m.changed.notify_all();
  if (!onWorker(m)) worker.awaitEnd();
}

}  // namespace quenlo
