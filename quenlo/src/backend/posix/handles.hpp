#pragma once
// The pair of terminal handles a back end reads keys from and draws on, the
// makers of that pair, and the raw state one read of keys needs.
#include <functional>
#include <optional>
#include <type_traits>

#include "backend/posix/encoder.hpp"
#include "platform/handle.hpp"

namespace quenlo {

struct Handles {
  ExternalHandle hIn;
  ExternalHandle hOut;
  // Releases what the maker of this value opened, and nothing else.
  std::function<void()> closeHandles;
};

inline platform::Handle ehIn(const Handles& h) { return h.hIn.eH; }
inline platform::Handle ehOut(const Handles& h) { return h.hOut.eH; }

// "/dev/tty" opened twice, for reading and for writing; absent when either open fails
// with an IOError (no controlling terminal, no permission).
std::optional<Handles> ttyHandles();
// Standard input for keys, "/dev/tty" for everything written; absent when standard
// input is no terminal or the device cannot be opened. Standard input is never closed.
std::optional<Handles> stdinTTYHandles();

// The handle's descriptor; an IOError (location "unsafeHandleToFd") when it has none.
int unsafeHandleToFD(const platform::Handle& h);

// Runs action with the input unbuffered (no line-by-line input on a terminal), the
// output line buffered, echo off and both handles in quenloEncoding; each setting is
// put back on every exit, in the reverse order.
template <class F>
auto wrapTerminalOps(const Handles& hs, F&& action) -> std::invoke_result_t<F&> {
  platform::Handle in = ehIn(hs);
  platform::Handle out = ehOut(hs);
  auto inBuffering = [&] { return in.buffering(); };
  auto setInBuffering = [&](platform::BufferMode m) { in.setBuffering(m); };
  auto outBuffering = [&] { return out.buffering(); };
  auto setOutBuffering = [&](platform::BufferMode m) { out.setBuffering(m); };
  auto echo = [&] { return in.echo(); };
  auto setEcho = [&](bool on) { in.setEcho(on); };
  return bracketSet(inBuffering, setInBuffering, platform::BufferMode::NoBuffering, [&] {
    return bracketSet(outBuffering, setOutBuffering, platform::BufferMode::LineBuffering, [&] {
      return bracketSet(echo, setEcho, false, [&] {
        return withCodingMode(hs.hIn, [&] { return withCodingMode(hs.hOut, action); });
      });
    });
  });
}

}  // namespace quenlo
