#include "backend/terminfo/setup.hpp"

#include <cstdlib>
#include <string>
#include <utility>

#include "backend/posix/signals.hpp"
#include "backend/terminfo/renderer.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace {

struct KeyCapability {
  const char* cap;
  BaseKey key;
};

// The keypad's enter key is the typed newline, so the binding that accepts a line serves it.
const KeyCapability keyCapabilities[] = {
    {"kcub1", LeftKey{}}, {"kcuf1", RightKey{}}, {"kcuu1", UpKey{}},       {"kcud1", DownKey{}},
    {"kbs", Backspace{}}, {"kdch1", Delete{}},   {"khome", Home{}},        {"kend", End{}},
    {"knp", PageDown{}},  {"kpp", PageUp{}},     {"kent", KeyChar{U'\n'}},
};

// Writes bytes made ready beforehand (nothing when the capability is missing) to out.
void maybeOutput(const platform::Handle& out, const std::optional<std::string>& bytes) {
  if (!bytes) return;
  platform::Handle h = out;
  h.putBytes(*bytes);
  h.flush();
}

std::optional<std::string> instantiated(const Terminal& term, const char* cap) {
  auto s = term.getStr(cap);
  if (!s) return std::nullopt;
  return term.instantiate(*s, {});
}

std::string terminalName() {
  const char* env = std::getenv("TERM");
  if (env == nullptr || *env == '\0') return "dumb";
  return env;
}

}  // namespace

std::vector<KeySequence> terminfoKeys(const Terminal& term) {
  std::vector<KeySequence> out;
  for (const KeyCapability& k : keyCapabilities) {
    auto s = term.getStr(k.cap);
    if (!s || s->empty()) continue;  // an empty sequence would match before every key
    out.emplace_back(platform::decodeUtf8(*s), simpleKey(k.key));
  }
  return out;
}

LayoutSource tinfoLayout(std::shared_ptr<const Terminal> term) {
  return [term = std::move(term)]() -> std::optional<Layout> {
    auto cols = term->getNum("cols");
    auto rows = term->getNum("lines");
    if (!cols || !rows) return std::nullopt;
    return Layout{*cols, *rows};
  };
}

EventWrapper wrapKeypad(platform::Handle out, std::shared_ptr<const Terminal> term) {
  // The bytes of both modes are made once, for every read (and for the signal handlers).
  const auto bytesOf = [&term](const char* cap) -> std::optional<std::string> {
    auto s = instantiated(*term, cap);
    if (!s) return std::nullopt;
    std::string bytes;
    renderOutput(*term, TermOutput::cap(*s), bytes);
    return bytes;
  };
  return [out = std::move(out), on = bytesOf("smkx"), off = bytesOf("rmkx")](const std::function<void()>& read) {
    try {
      // Not flushed: it goes out with the read's first drawing, in the same write.
      if (on) platform::Handle(out).putBytes(*on);
      ResetOnSignals keypadOff(out.fd(), off.value_or(""), on.value_or(""));  // [signals]
      read();
    } catch (...) {
      maybeOutput(out, off);
      throw;
    }
    maybeOutput(out, off);
  };
}

std::optional<RunTerm> runTerminfoDraw(const Handles& h) {
  std::shared_ptr<const Terminal> term;
  try {
    term = setupTerm(terminalName(), h.hOut.eH.fd());
  } catch (const SetupTermError&) {
    return std::nullopt;
  }
  auto actions = getActions(term);
  if (!actions) return std::nullopt;
  auto shared = std::make_shared<const Actions>(std::move(*actions));

  std::vector<LayoutSource> layouts = posixLayouts(h);
  layouts.push_back(tinfoLayout(term));
  return posixRunTerm(h, std::move(layouts), terminfoKeys(*term), wrapKeypad(h.hOut.eH, term),
                      [term, shared](const Handles& hs) { return terminfoRenderer(term, shared, hs); });
}

}  // namespace quenlo
