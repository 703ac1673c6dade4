#include "backend/posix/key_decoding.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <span>

#include "platform/io_error.hpp"
#include "platform/show.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace {
constexpr char32_t kEsc = 0x1B;
const Modifier kControl{.hasControl = true};
}  // namespace

const std::vector<KeySequence>& ansiKeys() {
  static const std::vector<KeySequence> keys = {
      {U"\x1b[D", simpleKey(LeftKey{})},
      {U"\x1b[C", simpleKey(RightKey{})},
      {U"\x1b[A", simpleKey(UpKey{})},
      {U"\x1b[B", simpleKey(DownKey{})},
      {U"\b", simpleKey(Backspace{})},
      {U"\x1b[1;5D", Key{kControl, LeftKey{}}},
      {U"\x1b[1;5C", Key{kControl, RightKey{}}},
      {U"\x1b[5D", Key{kControl, LeftKey{}}},
      {U"\x1b[5C", Key{kControl, RightKey{}}},
      {U"\x1b[OD", Key{kControl, LeftKey{}}},
      {U"\x1b[OC", Key{kControl, RightKey{}}},
  };
  return keys;
}

std::vector<Key> lexKeys(const KeyTrie& trie, std::u32string_view input) {
  std::vector<Key> keys;
  keys.reserve(input.size());  // at most one key per character
  bool meta = false;  // an ESC prefix is waiting for the key it modifies
  auto emit = [&](Key k) {
    keys.push_back(meta ? metaKey(std::move(k)) : std::move(k));
    meta = false;
  };
  std::size_t pos = 0;
  while (pos < input.size()) {
    std::span<const char32_t> rest(input.data() + pos, input.size() - pos);
    if (auto found = lookupChars(trie, rest)) {
      emit(found->first);
      pos += found->second;
    } else if (input[pos] == kEsc && pos + 1 < input.size()) {
      meta = true;
      ++pos;
    } else {
      emit(simpleChar(input[pos]));
      ++pos;
    }
  }
  return keys;
}

std::vector<KeySequence> terminalControlKeys(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) == -1) throw platform::IOError::fromErrno(errno, "getTerminalAttributes");
  std::vector<KeySequence> keys;
  auto add = [&](cc_t c, Key k) {
    if (c != _POSIX_VDISABLE) keys.emplace_back(std::u32string(1, static_cast<char32_t>(c)), std::move(k));
  };
  add(t.c_cc[VERASE], simpleKey(Backspace{}));
  add(t.c_cc[VKILL], simpleKey(KillLine{}));
  return keys;
}

std::vector<KeySequence> getCustomKeySeqs(const Prefs& prefs) {
  const char* termVar = std::getenv("TERM");
  std::string term = termVar ? termVar : "";
  std::vector<KeySequence> keys;
  for (const CustomKeySequence& c : prefs.customKeySequences) {
    if (c.terminal && *c.terminal != term) continue;
    std::u32string seq = platform::decodeUtf8(c.sequence);
    if (!seq.empty()) keys.emplace_back(std::move(seq), c.key);
  }
  return keys;
}

KeyTrie keyTrieFrom(const std::vector<const std::vector<KeySequence>*>& sources) {
  KeyTrie trie;
  for (const auto* source : sources) {
    for (const auto& [seq, key] : *source) {
      if (!seq.empty()) trie = insertIntoTree<char32_t, Key>(seq, key, trie);
    }
  }
  return trie;
}

KeyTrie getKeySequences(const platform::Handle& in, const std::vector<KeySequence>& rendererKeys,
                        const Prefs& prefs) {
  std::vector<KeySequence> control = terminalControlKeys(unsafeHandleToFD(in));
  std::vector<KeySequence> custom = getCustomKeySeqs(prefs);
  return keyTrieFrom({&ansiKeys(), &rendererKeys, &control, &custom});
}

std::u32string getBlockOfChars(platform::Handle& in) {
  std::u32string chars(1, in.getChar());
  try {
    while (in.ready()) chars.push_back(in.getChar());
  } catch (const platform::IOError&) {
    // The characters read so far are kept; the next read meets the failure again.
  }
  return chars;
}

namespace {
std::string showKeyPrec(int prec, const Key& k) { return showsPrec(prec, k); }
std::string showCharPrec(int, char32_t c) { return platform::showCharLiteral(c); }
}  // namespace

std::vector<std::string> mapLines(const KeyTrie& trie) {
  return mapLines(trie, platform::showCharLiteral, [](const Key& k) { return show(k); });
}

std::string showsPrec(int prec, const KeyTrie& trie) { return showsPrecTreeMap(prec, trie, showCharPrec, showKeyPrec); }

std::string show(const KeyTrie& trie) { return showsPrec(0, trie); }

}  // namespace quenlo
