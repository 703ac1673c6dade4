#pragma once
// Unicode character properties, and the character tests the libraries define on them.
#include <cstdint>

#pragma GCC visibility push(default)
namespace platform {

// General categories, in the conventional order (letters, marks, numbers,
// punctuation, symbols, separators, others); code that compares them relies on it.
enum class GeneralCategory : std::uint8_t {
  UppercaseLetter, LowercaseLetter, TitlecaseLetter, ModifierLetter, OtherLetter,
  NonSpacingMark, SpacingCombiningMark, EnclosingMark,
  DecimalNumber, LetterNumber, OtherNumber,
  ConnectorPunctuation, DashPunctuation, OpenPunctuation, ClosePunctuation,
  InitialQuote, FinalQuote, OtherPunctuation,
  MathSymbol, CurrencySymbol, ModifierSymbol, OtherSymbol,
  Space, LineSeparator, ParagraphSeparator,
  Control, Format, Surrogate, PrivateUse, NotAssigned,
};

// Category of a code point; anything above U+10FFFF is NotAssigned.
GeneralCategory generalCategory(char32_t c);

// Printable: every category before LineSeparator (letters, marks, numbers,
// punctuation, symbols, the space separator). U+10FFFE and U+10FFFF are not.
bool isPrintable(char32_t c);

// White space: U+0009..U+000D and the space separators (Zs).
bool isSpace(char32_t c);

// Letters (Lu Ll Lt Lm Lo) and numbers (Nd Nl No).
bool isAlphaNum(char32_t c);

// Non-spacing marks (Mn) only.
bool isNonSpacingMark(char32_t c);

// Simple (one-to-one) case mappings; a character without a mapping maps to itself.
char32_t toLower(char32_t c);
char32_t toUpper(char32_t c);
char32_t toTitle(char32_t c);

}  // namespace platform
#pragma GCC visibility pop
