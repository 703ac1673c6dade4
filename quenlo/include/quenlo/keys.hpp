#pragma once
// Key presses: a base key with three modifier flags, in a total order (key bindings are
// ordered by it), their printed form, and the key names of the preferences file.
#include <compare>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#pragma GCC visibility push(default)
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

// Printed forms. A key never gets parentheses, whatever the precedence.
std::string show(const Modifier& m);
std::string show(const BaseKey& b);
std::string show(const Key& k);
std::string show(const std::vector<Key>& keys);
std::string showsPrec(int prec, const Key& k);
std::ostream& operator<<(std::ostream& os, const Modifier& m);
std::ostream& operator<<(std::ostream& os, const BaseKey& b);
std::ostream& operator<<(std::ostream& os, const Key& k);

// A key name of the preferences file ("ctrl-a", "meta-Left", "f5", ...): modifier words
// joined by '-' to a key word; nothing when it does not name a key.
std::optional<Key> parseKey(std::string_view name);

}  // namespace quenlo
#pragma GCC visibility pop
