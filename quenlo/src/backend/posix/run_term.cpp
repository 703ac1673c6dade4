#include "backend/posix/run_term.hpp"

#include <memory>
#include <utility>

#include "backend/posix/events.hpp"
#include "handle_input.hpp"
#include "worker/cancel.hpp"

namespace quenlo {

namespace {

std::function<void(const std::string&)> putStrOutOf(const Handles& hs) {
  return [out = hs.hOut](const std::string& text) {
    withCodingMode(out, [&] {
      platform::Handle h = out.eH;
      h.putStr(text);
      h.flush();
    });
  };
}

// Waits for input on h unless the interrupt key comes first, which raises Interrupt
// when the calling thread is inside the interrupt wrapper, or a cancel of the input
// worker, which raises ReadCancelled. Both wake the thread's own wake-up descriptor.
void awaitInput(platform::Handle& h) {
  detail::throwIfCancelled();
  if (InterruptScope::current() == nullptr && detail::CancelToken::current() == nullptr) return;
  thread_local platform::WakeFd wake;
  const WakeRoute route(wake.fd());
  for (;;) {
    detail::throwIfCancelled();
    throwIfInterrupted();
    if (h.waitForInputOrWake(wake.fd()) == platform::InputWait::Ready) return;
    wake.drain();
  }
}

// Plain reading from the pair's input, writing to its output.
class PosixFile final : public RunTerm::Backend, public FileOps {
 public:
  explicit PosixFile(Handles hs) : hs_(std::move(hs)), in_(ehIn(hs_)), putStrOut_(putStrOutOf(hs_)) {}

  void putStrOut(const std::string& text) const override { putStrOut_(text); }
  const TermOps* termOps() const override { return nullptr; }
  const FileOps* fileOps() const override { return this; }
  void wrapInterrupt(const std::function<void()>& action) const override { withSigIntHandler(action); }
  void closeTerm() const override { hs_.closeHandles(); }

  void withoutInputEcho(const std::function<void()>& action) const override {
    platform::Handle in = in_;
    bracketSet([&] { return in.echo(); }, [&](bool on) { in.setEcho(on); }, false, action);
  }
  void wrapFileInput(const std::function<void()>& action) const override { withCodingMode(hs_.hIn, action); }
  std::optional<std::string> getLocaleLine() const override {
    platform::Handle in = in_;
    awaitInput(in);
    return guardedEOF([](platform::Handle& h) { return h.getLine(); }, in);
  }
  std::optional<char32_t> getLocaleChar() const override {
    platform::Handle in = in_;
    awaitInput(in);
    return guardedEOF([](platform::Handle& h) { return h.getChar(); }, in);
  }
  void maybeReadNewline() const override {
    platform::Handle in = in_;
    hMaybeReadNewline(in);
  }

 private:
  Handles hs_;
  platform::Handle in_;
  std::function<void(const std::string&)> putStrOut_;
};

// A terminal with a renderer; the run's event queue carries prints from other threads
// and the keys one read leaves to the next.
class PosixTerminal final : public RunTerm::Backend, public TermOps {
 public:
  PosixTerminal(const Handles& hs, std::vector<LayoutSource> layouts, std::vector<KeySequence> rendererKeys,
                EventWrapper eventWrapper, RendererFactory rendererFactory)
      : file_(hs),
        hs_(hs),
        layouts_(std::move(layouts)),
        keyTries_(std::move(rendererKeys)),
        eventWrapper_(std::move(eventWrapper)),
        newRenderer_(rendererFactory(hs)) {}

  void putStrOut(const std::string& text) const override { file_.putStrOut(text); }
  const TermOps* termOps() const override { return this; }
  const FileOps* fileOps() const override { return nullptr; }
  void wrapInterrupt(const std::function<void()>& action) const override { file_.wrapInterrupt(action); }
  void closeTerm() const override {
    // The handles are released even when printing the queued output fails.
    detail::withRestore([&] { flushEventQueue([this](const std::string& t) { putStrOut(t); }, *queue_); },
                        [&] { file_.closeTerm(); });
  }

  Layout getLayout() const override { return tryGetLayouts(layouts_); }
  void withGetEvent(const Prefs& prefs, const std::function<void(const NextEvent&)>& body) const override {
    eventWrapper_([&] { withPosixGetEvent(*queue_, hs_, keyTries_, prefs, body); });
  }
  std::unique_ptr<Renderer> newRenderer(const Layout& layout) const override { return newRenderer_(layout); }
  // No keys left (the usual end of a line) posts nothing: an empty event would only
  // cost the next read two calls on the queue's wake-up descriptor.
  void saveUnusedKeys(std::vector<Key> keys) const override {
    if (!keys.empty()) saveKeys(*queue_, std::move(keys));
  }
  std::function<void(std::string)> externalPrint() const override { return externalPrinter(queue_); }

 private:
  std::shared_ptr<EventQueue> queue_ = std::make_shared<EventQueue>();
  PosixFile file_;
  Handles hs_;
  std::vector<LayoutSource> layouts_;
  mutable KeyTrieCache keyTries_;  // the renderer's sequences and the trie of the reads
  EventWrapper eventWrapper_;
  RendererMaker newRenderer_;
};

}  // namespace

RunTerm posixFileRunTerm(const Handles& hs) { return RunTerm(std::make_shared<const PosixFile>(hs)); }

RunTerm fileRunTerm(platform::Handle in) {
  return posixFileRunTerm(
      Handles{externalHandle(std::move(in)), externalHandle(platform::stdoutHandle()), [] {}});
}

RunTerm posixRunTerm(const Handles& hs, std::vector<LayoutSource> layouts, std::vector<KeySequence> rendererKeys,
                     EventWrapper eventWrapper, RendererFactory rendererFactory) {
  return RunTerm(std::make_shared<const PosixTerminal>(hs, std::move(layouts), std::move(rendererKeys),
                                                       std::move(eventWrapper), std::move(rendererFactory)));
}

}  // namespace quenlo
