/*
 * Opens the pair of terminal handles a back end reads keys from and writes to, and gets a handle's
 * descriptor. Both makers open the controlling terminal through openTty, which turns an IOError
 * into absence. Each pair carries a closer that releases only what its maker opened.
 */
#include "backend/posix/handles.hpp"

#include <unistd.h>

namespace quenlo {

namespace {
const char* const kTty = "/dev/tty";

std::optional<ExternalHandle> openTty(platform::IOMode mode) {
  try {
    return openInCodingMode(kTty, mode);
  } catch (const platform::IOError&) {
    return std::nullopt;
  }
}
}  // namespace

std::optional<Handles> ttyHandles() {
  std::optional<ExternalHandle> in = openTty(platform::IOMode::ReadMode);
  if (!in) return std::nullopt;
  std::optional<ExternalHandle> out = openTty(platform::IOMode::WriteMode);
  if (!out) {
    // The input opened already is closed, so a failed pair leaves nothing open.
    in->eH.close();
    return std::nullopt;
  }
  platform::Handle inH = in->eH;
  platform::Handle outH = out->eH;
  return Handles{*in, *out, [inH, outH]() mutable {
                   // The output is closed even when closing the input fails.
                   detail::withRestore([&] { inH.close(); }, [&] { outH.close(); });
                 }};
}

std::optional<Handles> stdinTTYHandles() {
  platform::Handle in = platform::stdinHandle();
  if (!in.isTerminal()) return std::nullopt;
  std::optional<ExternalHandle> out = openTty(platform::IOMode::WriteMode);
  if (!out) return std::nullopt;
  platform::Handle outH = out->eH;
  // The closer leaves standard input open.
  return Handles{externalHandle(in), *out, [outH]() mutable { outH.close(); }};
}

int unsafeHandleToFD(const platform::Handle& h) {
  if (!h.isOpen()) {
    throw platform::IOError(platform::IOErrorType::IllegalOperation, "unsafeHandleToFd",
                            "handle is not a file descriptor", std::nullopt, std::nullopt, h.name());
  }
  return h.fd();
}

}  // namespace quenlo
