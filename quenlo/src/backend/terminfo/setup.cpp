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

// Writes one optional capability, with no parameters, to out.
void maybeOutput(const platform::Handle& out, const Terminal& term, const std::optional<std::string>& cap) {
  if (!cap) return;
  std::string bytes;
  renderOutput(term, TermOutput::cap(*cap), bytes);
  platform::Handle h = out;
  h.putBytes(bytes);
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
  auto on = instantiated(*term, "smkx");
  auto off = instantiated(*term, "rmkx");
  // [signals] The bytes the back end writes should a signal end or stop the process.
  std::string onBytes, offBytes;
  if (on) renderOutput(*term, TermOutput::cap(*on), onBytes);
  if (off) renderOutput(*term, TermOutput::cap(*off), offBytes);
  return [out = std::move(out), term = std::move(term), on = std::move(on), off = std::move(off), onBytes,
          offBytes](const std::function<void()>& read) {
    try {
      maybeOutput(out, *term, on);
      ResetOnSignals keypadOff(out.fd(), offBytes, onBytes);  // [signals]
      read();
    } catch (...) {
      maybeOutput(out, *term, off);
      throw;
    }
    maybeOutput(out, *term, off);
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
