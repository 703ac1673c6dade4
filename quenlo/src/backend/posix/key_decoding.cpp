#include "backend/posix/key_decoding.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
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
  return terminalControlKeys(t);
}

std::vector<KeySequence> terminalControlKeys(const termios& t) {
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
  termios t{};
  if (::tcgetattr(unsafeHandleToFD(in), &t) == -1) throw platform::IOError::fromErrno(errno, "getTerminalAttributes");
  return getKeySequences(t, rendererKeys, prefs);
}

KeyTrie getKeySequences(const termios& attributes, const std::vector<KeySequence>& rendererKeys,
                        const Prefs& prefs) {
  std::vector<KeySequence> control = terminalControlKeys(attributes);
  std::vector<KeySequence> custom = getCustomKeySeqs(prefs);
  return keyTrieFrom({&ansiKeys(), &rendererKeys, &control, &custom});
}

KeyTrie KeyTrieCache::trieFor(const termios& attributes, const Prefs& prefs) {
  const cc_t erase = attributes.c_cc[VERASE];
  const cc_t kill = attributes.c_cc[VKILL];
  const char* termVar = std::getenv("TERM");
  const std::string_view term = termVar ? termVar : "";
  std::scoped_lock lock(mutex_);
  if (!built_ || erase != erase_ || kill != kill_ || term != term_ || prefs.customKeySequences != custom_) {
    trie_ = getKeySequences(attributes, rendererKeys_, prefs);
    erase_ = erase;
    kill_ = kill;
    term_ = term;
    custom_ = prefs.customKeySequences;
    built_ = true;
  }
  return trie_;
}

namespace {

// Whether fd has input now; false also when it has gone (the next read meets that).
bool readableNow(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int n;
  while ((n = ::poll(&p, 1, timeoutMs)) == -1 && errno == EINTR) {
  }
  return n == 1 && (p.revents & POLLIN) != 0;
}

// Appends the characters of bytes that are whole; the bytes of a character cut short
// are left in bytes.
void decodeWhole(const platform::TextEncoding& coding, std::string& bytes, bool atEnd, std::u32string& chars) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    char32_t c;
    std::size_t len;
    if (coding.decodeChar(p, end, atEnd, c, len) == platform::TextEncoding::Step::NeedMore) break;
    chars.push_back(c);
    p += len;
  }
  bytes.erase(0, static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(bytes.data())));
}

// Everything waiting on an unbuffered handle after a whole character, read from its
// descriptor a block at a time and decoded with the handle's coding: such a handle
// holds nothing read ahead at that point. Read a byte per system call, as the handle
// does when unbuffered, a 1 MB paste took two million calls.
void appendWaiting(platform::Handle& in, const platform::TextEncoding& coding, std::u32string& chars) {
  const int fd = in.fd();
  std::string bytes;
  char buf[1 << 16];
  for (;;) {
    // The rest of a character cut short is on its way: wait a little for it.
    if (!readableNow(fd, bytes.empty() ? 0 : 100)) break;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end of the input or a failure: the next read meets it
    bytes.append(buf, static_cast<std::size_t>(n));
    decodeWhole(coding, bytes, false, chars);
  }
  decodeWhole(coding, bytes, true, chars);
}

}  // namespace

std::u32string getBlockOfChars(platform::Handle& in) {
  std::u32string chars(1, in.getChar());
  const std::optional<platform::TextEncoding> coding = in.encoding();
  if (in.buffering() == platform::BufferMode::NoBuffering && coding) {
    appendWaiting(in, *coding, chars);
    return chars;
  }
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
