/*
 * Builds keys with modifiers, shows keys as names such as "ctrl-meta-Left", and parses such names
 * back into keys. The parser splits a name at dashes, reads the last piece as the base key and the
 * rest as modifiers, then canonicalizes: control and shift on a character are folded into the
 * character itself.
 */
#include "keys.hpp"

#include <utility>


#include "platform/show.hpp"
#include "platform/unicode.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

Key simpleKey(BaseKey b) { return Key{noModifier, std::move(b)}; }
Key simpleChar(char32_t c) { return simpleKey(KeyChar{c}); }
Key metaChar(char32_t c) { return Key{Modifier{.hasMeta = true}, KeyChar{c}}; }
// Control is folded into the character rather than kept as a flag: ctrlChar('a') gives U+0001.
Key ctrlChar(char32_t c) { return simpleChar(setControlBits(c)); }

Key metaKey(Key k) {
  k.modifier.hasMeta = true;
  return k;
}

Key ctrlKey(Key k) {
  k.modifier.hasControl = true;
  return k;
}

// 'a' (0x61) and 'A' (0x41) both give 0x01, and '[' (0x5B) gives 0x1B, the Esc character.
char32_t setControlBits(char32_t c) {
  if (c == U'?') return 0x7F;
  return c & ~char32_t{0x60};
}

namespace {

void appendBaseKey(std::string& out, const BaseKey& b) {
  struct Printer {
    std::string& out;
    void operator()(const KeyChar& k) const {
      const char32_t c = k.ch;
      // Tab, Return and Esc are named before the control case, which would otherwise show them as
      // ctrl-i, ctrl-j and ctrl-{.
      if (c == 0x09) {
        out += "Tab";
      } else if (c == 0x0A) {
        out += "Return";
      } else if (c == 0x1B) {
        out += "Esc";
      } else if (platform::isPrintable(c)) {
        platform::appendUtf8(out, c);
      } else if (platform::isPrintable(c | 0x60)) {
        out += "ctrl-";
        platform::appendUtf8(out, c | 0x60);
      } else {
        platform::appendCharLiteral(out, c);
      }
    }
    // Function keys show as their number after "f", e.g. "f12", which parseBaseKey reads back.
    void operator()(const FunKey& k) const { out += "f" + std::to_string(k.number); }
    void operator()(const LeftKey&) const { out += "Left"; }
    void operator()(const RightKey&) const { out += "Right"; }
    void operator()(const DownKey&) const { out += "Down"; }
    void operator()(const UpKey&) const { out += "Up"; }
    void operator()(const KillLine&) const { out += "KillLine"; }
    void operator()(const Home&) const { out += "Home"; }
    void operator()(const End&) const { out += "End"; }
    void operator()(const PageDown&) const { out += "PageDown"; }
    void operator()(const PageUp&) const { out += "PageUp"; }
    void operator()(const Backspace&) const { out += "Backspace"; }
    void operator()(const Delete&) const { out += "Delete"; }
    void operator()(const SearchReverse&) const { out += "SearchReverse"; }
    void operator()(const SearchForward&) const { out += "SearchForward"; }
  };
  std::visit(Printer{out}, b.variant());
}

std::u32string toLowerText(std::u32string_view s) {
  std::u32string out(s);
  for (char32_t& c : out) c = platform::toLower(c);
  return out;
}

// Plain decimal digits only, within the signed 64-bit range.
std::optional<std::int64_t> readDecimal(std::u32string_view s) {
  // Empty text is not a number, so a lone "f" is read by parseBaseKey as the character f.
  if (s.empty()) return std::nullopt;
  std::int64_t n = 0;
  for (char32_t c : s) {
    if (c < U'0' || c > U'9') return std::nullopt;
    // Overflow rejects the whole text rather than wrapping, so a 20-digit function key number
    // gives nullopt.
    if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, static_cast<std::int64_t>(c - U'0'), &n))
      return std::nullopt;
  }
  return n;
}

}  // namespace

// Joins the set flags with dashes in the fixed order ctrl, meta, shift; gives an empty string when
// none is set.
std::string show(const Modifier& m) {
  std::string out;
  auto word = [&out](const char* w) {
    if (!out.empty()) out += '-';
    out += w;
  };
  if (m.hasControl) word("ctrl");
  if (m.hasMeta) word("meta");
  if (m.hasShift) word("shift");
  return out;
}

std::string show(const BaseKey& b) {
  std::string out;
  appendBaseKey(out, b);
  return out;
}

std::string show(const Key& k) {
  if (k.modifier == noModifier) return show(k.baseKey);
  std::string out = show(k.modifier);
  out += '-';
  appendBaseKey(out, k.baseKey);
  return out;
}

std::string showsPrec(int, const Key& k) { return show(k); }

std::string show(const std::vector<Key>& keys) {
  std::string out = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i != 0) out += ',';
    out += show(keys[i]);
  }
  out += ']';
  return out;
}

std::ostream& operator<<(std::ostream& os, const Modifier& m) { return os << show(m); }
std::ostream& operator<<(std::ostream& os, const BaseKey& b) { return os << show(b); }
std::ostream& operator<<(std::ostream& os, const Key& k) { return os << show(k); }

// Splits at each dash: "ctrl-x" gives {"ctrl", "x"}. A trailing dash adds no empty piece, so
// "ctrl-" gives {"ctrl"}, and empty text gives no pieces.
std::vector<std::u32string> breakAtDashes(std::u32string_view text) {
  std::vector<std::u32string> pieces;
  while (!text.empty()) {
    const auto dash = text.find(U'-');
    pieces.emplace_back(text.substr(0, dash));
    if (dash == std::u32string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  return pieces;
}

Modifier parseModifier(std::u32string_view word, Modifier m) {
  const std::u32string w = toLowerText(word);
  // Matching ignores case; a word that is no modifier name leaves m unchanged, so "foo-x" parses
  // as a plain x.
  if (w == U"ctrl" || w == U"control") {
    m.hasControl = true;
  } else if (w == U"meta") {
    m.hasMeta = true;
  } else if (w == U"shift") {
    m.hasShift = true;
  }
  return m;
}

Modifier parseModifiers(const std::vector<std::u32string>& words) {
  Modifier m = noModifier;
  for (const auto& w : words) m = parseModifier(w, m);
  return m;
}

// Built once, on the first call; the names are already lower case, and some keys have two names.
const std::vector<SpecialKey>& specialKeys() {
  static const std::vector<SpecialKey> table = {
      {U"left", LeftKey{}},
      {U"right", RightKey{}},
      {U"down", DownKey{}},
      {U"up", UpKey{}},
      {U"killline", KillLine{}},
      {U"home", Home{}},
      {U"end", End{}},
      {U"pagedown", PageDown{}},
      {U"pageup", PageUp{}},
      {U"backspace", Backspace{}},
      {U"delete", Delete{}},
      {U"return", KeyChar{U'\n'}},
      {U"enter", KeyChar{U'\n'}},
      {U"tab", KeyChar{U'\t'}},
      {U"esc", KeyChar{0x1B}},
      {U"escape", KeyChar{0x1B}},
      {U"reversesearchhistory", SearchReverse{}},
      {U"forwardsearchhistory", SearchForward{}},
  };
  return table;
}

std::optional<BaseKey> parseBaseKey(std::u32string_view piece) {
  const std::u32string lower = toLowerText(piece);
  for (const auto& special : specialKeys()) {
    if (special.name == lower) return special.key;
  }
  // Either case of f followed by digits is a function key: "F5" gives FunKey 5.
  if (!piece.empty() && (piece.front() == U'f' || piece.front() == U'F')) {
    if (auto n = readDecimal(piece.substr(1))) return FunKey{*n};
  }
  // A single printable character keeps its case, since the lowered text is used only to match the
  // named keys.
  if (piece.size() == 1 && platform::isPrintable(piece.front())) return KeyChar{piece.front()};
  return std::nullopt;
}

// Only keys with a character change. Control wins over shift, so ctrl-shift-a becomes U+0001 with
// the shift flag kept; shift alone upper-cases, so shift-a becomes 'A'. Meta is never folded.
Key canonicalizeKey(Key k) {
  const auto c = k.baseKey.character();
  if (!c) return k;
  if (k.modifier.hasControl) {
    k.modifier.hasControl = false;
    k.baseKey = KeyChar{setControlBits(*c)};
  } else if (k.modifier.hasShift) {
    k.modifier.hasShift = false;
    k.baseKey = KeyChar{platform::toUpper(*c)};
  }
  return k;
}

// For example, "Ctrl-X" splits into {"Ctrl", "X"}, reads the base 'X' with control set, and
// canonicalizes to U+0018.
std::optional<Key> parseKey(std::string_view name) {
  const std::vector<std::u32string> pieces = breakAtDashes(platform::decodeUtf8(name));
  if (pieces.empty()) return std::nullopt;
  auto base = parseBaseKey(pieces.back());
  if (!base) return std::nullopt;
  const std::vector<std::u32string> words(pieces.begin(), pieces.end() - 1);
  return canonicalizeKey(Key{parseModifiers(words), std::move(*base)});
}

}  // namespace quenlo
