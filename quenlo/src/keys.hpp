#pragma once
// Key presses, their total order, their printed form, and the parser of key names
// used by the preferences file.
#include <compare>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quenlo {

struct Modifier {
  bool hasControl = false;
  bool hasMeta = false;
  bool hasShift = false;
  // Control, then meta, then shift; false before true.
  friend auto operator<=>(const Modifier&, const Modifier&) = default;
};

inline constexpr Modifier noModifier{};

struct KeyChar {
  char32_t ch = 0;
  friend auto operator<=>(const KeyChar&, const KeyChar&) = default;
};
struct FunKey {
  std::int64_t number = 0;
  friend auto operator<=>(const FunKey&, const FunKey&) = default;
};

#define QUENLO_NAMED_KEY(Name) \
  struct Name {                \
    friend auto operator<=>(const Name&, const Name&) = default; \
  }
QUENLO_NAMED_KEY(LeftKey);
QUENLO_NAMED_KEY(RightKey);
QUENLO_NAMED_KEY(DownKey);
QUENLO_NAMED_KEY(UpKey);
QUENLO_NAMED_KEY(KillLine);
QUENLO_NAMED_KEY(Home);
QUENLO_NAMED_KEY(End);
QUENLO_NAMED_KEY(PageDown);
QUENLO_NAMED_KEY(PageUp);
QUENLO_NAMED_KEY(Backspace);
QUENLO_NAMED_KEY(Delete);
QUENLO_NAMED_KEY(SearchReverse);
QUENLO_NAMED_KEY(SearchForward);
#undef QUENLO_NAMED_KEY

// The alternatives are in key order: every KeyChar before every FunKey, and so on.
using BaseKeyVariant = std::variant<KeyChar, FunKey, LeftKey, RightKey, DownKey, UpKey, KillLine, Home, End,
                                    PageDown, PageUp, Backspace, Delete, SearchReverse, SearchForward>;

struct BaseKey : BaseKeyVariant {
  using BaseKeyVariant::BaseKeyVariant;
  const BaseKeyVariant& variant() const { return *this; }
  friend bool operator==(const BaseKey& a, const BaseKey& b) { return a.variant() == b.variant(); }
  friend std::strong_ordering operator<=>(const BaseKey& a, const BaseKey& b) { return a.variant() <=> b.variant(); }
  // The character of a KeyChar, nothing for any other key.
  std::optional<char32_t> character() const {
    if (const auto* k = std::get_if<KeyChar>(this)) return k->ch;
    return std::nullopt;
  }
};

struct Key {
  Modifier modifier;
  BaseKey baseKey;
  friend bool operator==(const Key&, const Key&) = default;
  friend std::strong_ordering operator<=>(const Key& a, const Key& b) {
    if (auto c = a.modifier <=> b.modifier; c != 0) return c;
    return a.baseKey <=> b.baseKey;
  }
};

Key simpleKey(BaseKey b);
Key simpleChar(char32_t c);
Key metaChar(char32_t c);
Key ctrlChar(char32_t c);
Key metaKey(Key k);
Key ctrlKey(Key k);
// U+007F for '?'; otherwise c with the bits 0x20 and 0x40 cleared.
char32_t setControlBits(char32_t c);

// Printed forms. A key never gets parentheses, whatever the precedence.
std::string show(const Modifier& m);
std::string show(const BaseKey& b);
std::string show(const Key& k);
std::string show(const std::vector<Key>& keys);
std::string showsPrec(int prec, const Key& k);
std::ostream& operator<<(std::ostream& os, const Modifier& m);
std::ostream& operator<<(std::ostream& os, const BaseKey& b);
std::ostream& operator<<(std::ostream& os, const Key& k);

// Key names of the preferences file: modifier words joined by '-' to a key word.
std::optional<Key> parseKey(std::string_view name);
std::vector<std::u32string> breakAtDashes(std::u32string_view text);
Modifier parseModifier(std::u32string_view word, Modifier m);
Modifier parseModifiers(const std::vector<std::u32string>& words);
std::optional<BaseKey> parseBaseKey(std::u32string_view piece);
Key canonicalizeKey(Key k);

struct SpecialKey {
  std::u32string_view name;
  BaseKey key;
};
// Named keys by their lower-case names, in lookup order.
const std::vector<SpecialKey>& specialKeys();

}  // namespace quenlo
