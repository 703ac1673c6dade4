#pragma once
// Keys as the library builds them: the pieces of the key-name parser and the named keys.
#include <string>
#include <string_view>
#include <vector>

#include "quenlo/keys.hpp"

namespace quenlo {

// U+007F for '?'; otherwise c with the bits 0x20 and 0x40 cleared.
char32_t setControlBits(char32_t c);

// Pieces of parseKey.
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
