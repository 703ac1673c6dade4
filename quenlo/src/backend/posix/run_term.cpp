#include "backend/posix/run_term.hpp"

#include <poll.h>

#include <cerrno>
#include <memory>
#include <system_error>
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
// when the calling thread is inside the interrupt wrapper.
void awaitInput(platform::Handle& h) {
  detail::throwIfCancelled();
  const int interrupt = interruptFd();
  const int cancel = detail::cancelFd();
  if (interrupt < 0 && cancel < 0) return;
  if (interrupt >= 0 && cancel >= 0) {
    // Both can end the wait: watch them together, the input beside them.
    while (!h.ready()) {
      pollfd fds[3] = {{interrupt, POLLIN, 0}, {cancel, POLLIN, 0}, {unsafeHandleToFD(h), POLLIN, 0}};
      if (::poll(fds, 3, -1) == -1 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
      if (fds[1].revents != 0) detail::throwIfCancelled();
      if (fds[0].revents != 0) throwIfInterrupted();
      if (fds[2].revents != 0) return;
    }
    return;
  }
  if (h.waitForInputOrWake(interrupt >= 0 ? interrupt : cancel) == platform::InputWait::Woken) {
    detail::throwIfCancelled();
    throwIfInterrupted();
  }
}

FileOps fileOpsOf(const Handles& hs) {
  platform::Handle in = ehIn(hs);
  FileOps ops;
  ops.withoutInputEcho = [in](const std::function<void()>& action) mutable {
    bracketSet([&] { return in.echo(); }, [&](bool on) { in.setEcho(on); }, false, action);
  };
  ops.wrapFileInput = [hIn = hs.hIn](const std::function<void()>& action) { withCodingMode(hIn, action); };
  ops.getLocaleLine = [in]() mutable {
    awaitInput(in);
    return guardedEOF([](platform::Handle& h) { return h.getLine(); }, in);
  };
  ops.getLocaleChar = [in]() mutable {
    awaitInput(in);
    return guardedEOF([](platform::Handle& h) { return h.getChar(); }, in);
  };
  ops.maybeReadNewline = [in]() mutable { hMaybeReadNewline(in); };
  return ops;
}

void wrapInterrupt(const std::function<void()>& action) { withSigIntHandler(action); }

}  // namespace

RunTerm posixFileRunTerm(const Handles& hs) {
  return RunTerm{putStrOutOf(hs), fileOpsOf(hs), wrapInterrupt, hs.closeHandles};
}

RunTerm fileRunTerm(platform::Handle in) {
  return posixFileRunTerm(
      Handles{externalHandle(std::move(in)), externalHandle(platform::stdoutHandle()), [] {}});
}

RunTerm posixRunTerm(const Handles& hs, std::vector<LayoutSource> layouts, std::vector<KeySequence> rendererKeys,
                     EventWrapper eventWrapper, RendererFactory rendererFactory) {
  auto queue = std::make_shared<EventQueue>();
  RunTerm file = posixFileRunTerm(hs);

  TermOps ops;
  ops.getLayout = [layouts = std::move(layouts)] { return tryGetLayouts(layouts); };
  ops.withGetEvent = [queue, hs, rendererKeys = std::move(rendererKeys), eventWrapper = std::move(eventWrapper)](
                         const Prefs& prefs, const std::function<void(const NextEvent&)>& body) {
    eventWrapper([&] { withPosixGetEvent(*queue, hs, rendererKeys, prefs, body); });
  };
  ops.newRenderer = rendererFactory(hs);
  ops.saveUnusedKeys = [queue](std::vector<Key> keys) { saveKeys(*queue, std::move(keys)); };
  ops.externalPrint = externalPrinter(queue);

  auto putStrOut = file.putStrOut;
  auto closeFile = file.closeTerm;
  auto closeTerm = [queue, putStrOut, closeFile] {
    // The handles are released even when printing the queued output fails.
    detail::withRestore([&] { flushEventQueue(putStrOut, *queue); }, closeFile);
  };
  return RunTerm{putStrOut, std::move(ops), file.wrapInterrupt, closeTerm};
}

}  // namespace quenlo
