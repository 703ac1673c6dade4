#pragma once
// Terminal handles as the back end sees them: opened by us (coded once, at opening)
// or someone else's (coded only while we use them), and the text coding we use.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "handle_input.hpp"
#include "platform/handle.hpp"
#include "platform/text_encoding.hpp"

namespace quenlo {

enum class ExternalMode { CodingMode, OtherMode };

struct ExternalHandle {
  ExternalMode externalMode;
  platform::Handle eH;
};

// The encoding with decoding that yields one U+FFFD per undecodable byte and encoding
// that substitutes what it cannot write. The platform's codecs recover that way
// already, so the encoding comes back as it is, name included.
platform::TextEncoding transliterateFailure(platform::TextEncoding encoding);

// The locale's encoding with that recovery, fixed at first use.
const platform::TextEncoding& quenloEncoding();

ExternalHandle externalHandle(platform::Handle h);

// Opens path in quenloEncoding; the open's IOError propagates.
ExternalHandle openInCodingMode(const std::string& path, platform::IOMode mode);

namespace detail {
// Runs body, then restore on every exit. When body fails and restore fails too,
// restore's error is the one that propagates, as with the release of a bracket.
// (bracketSet is the same for a setting that is read first.)
template <class Body, class Restore>
auto withRestore(Body&& body, Restore&& restore) -> std::invoke_result_t<Body&> {
  using R = std::invoke_result_t<Body&>;
  if constexpr (std::is_void_v<R>) {
    try {
      body();
    } catch (...) {
      restore();
      throw;
    }
    restore();
  } else {
    R result = [&]() -> R {
      try {
        return body();
      } catch (...) {
        restore();
        throw;
      }
    }();
    restore();
    return result;
  }
}
}  // namespace detail

// Runs action with the handle in quenloEncoding. A handle of our own is already;
// someone else's gets its coding (or binary mode) back on every exit.
template <class F>
auto withCodingMode(const ExternalHandle& h, F&& action) -> std::invoke_result_t<F&> {
  if (h.externalMode == ExternalMode::CodingMode) return action();
  platform::Handle handle = h.eH;
  return bracketSet([&] { return handle.encoding(); },
                    [&](const std::optional<platform::TextEncoding>& coding) { handle.setEncoding(coding); },
                    std::optional(quenloEncoding()), action);
}

}  // namespace quenlo
