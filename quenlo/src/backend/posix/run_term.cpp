#include "backend/posix/run_term.hpp"

#include <memory>
#include <utility>

#include "backend/posix/events.hpp"
#include "handle_input.hpp"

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
  int fd = interruptFd();
  if (fd < 0) return;
  if (h.waitForInputOrWake(fd) == platform::InputWait::Woken) throwIfInterrupted();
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
