/*
 * Wraps utf8proc to give Unicode general categories and simple one-to-one case mappings for
 * `char32_t`. Values above U+10FFFF are `NotAssigned`, and they and surrogates map to themselves.
 * The classification predicates compare ranges of `GeneralCategory` enumerators, so their answers
 * depend on the order in which that enum is declared.
 */
#include "platform/unicode.hpp"

#include <utf8proc.h>

namespace platform {

namespace {
constexpr char32_t kMaxCodePoint = 0x10FFFF;
}

GeneralCategory generalCategory(char32_t c) {
  // Checked before the cast, so values beyond Unicode never reach utf8proc.
  if (c > kMaxCodePoint) return GeneralCategory::NotAssigned;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU: return GeneralCategory::UppercaseLetter;
    case UTF8PROC_CATEGORY_LL: return GeneralCategory::LowercaseLetter;
    case UTF8PROC_CATEGORY_LT: return GeneralCategory::TitlecaseLetter;
    case UTF8PROC_CATEGORY_LM: return GeneralCategory::ModifierLetter;
    case UTF8PROC_CATEGORY_LO: return GeneralCategory::OtherLetter;
    case UTF8PROC_CATEGORY_MN: return GeneralCategory::NonSpacingMark;
    case UTF8PROC_CATEGORY_MC: return GeneralCategory::SpacingCombiningMark;
    case UTF8PROC_CATEGORY_ME: return GeneralCategory::EnclosingMark;
    case UTF8PROC_CATEGORY_ND: return GeneralCategory::DecimalNumber;
    case UTF8PROC_CATEGORY_NL: return GeneralCategory::LetterNumber;
    case UTF8PROC_CATEGORY_NO: return GeneralCategory::OtherNumber;
    case UTF8PROC_CATEGORY_PC: return GeneralCategory::ConnectorPunctuation;
    case UTF8PROC_CATEGORY_PD: return GeneralCategory::DashPunctuation;
    case UTF8PROC_CATEGORY_PS: return GeneralCategory::OpenPunctuation;
    case UTF8PROC_CATEGORY_PE: return GeneralCategory::ClosePunctuation;
    case UTF8PROC_CATEGORY_PI: return GeneralCategory::InitialQuote;
    case UTF8PROC_CATEGORY_PF: return GeneralCategory::FinalQuote;
    case UTF8PROC_CATEGORY_PO: return GeneralCategory::OtherPunctuation;
    case UTF8PROC_CATEGORY_SM: return GeneralCategory::MathSymbol;
    case UTF8PROC_CATEGORY_SC: return GeneralCategory::CurrencySymbol;
    case UTF8PROC_CATEGORY_SK: return GeneralCategory::ModifierSymbol;
    case UTF8PROC_CATEGORY_SO: return GeneralCategory::OtherSymbol;
    case UTF8PROC_CATEGORY_ZS: return GeneralCategory::Space;
    case UTF8PROC_CATEGORY_ZL: return GeneralCategory::LineSeparator;
    case UTF8PROC_CATEGORY_ZP: return GeneralCategory::ParagraphSeparator;
    case UTF8PROC_CATEGORY_CC: return GeneralCategory::Control;
    case UTF8PROC_CATEGORY_CF: return GeneralCategory::Format;
    case UTF8PROC_CATEGORY_CS: return GeneralCategory::Surrogate;
    case UTF8PROC_CATEGORY_CO: return GeneralCategory::PrivateUse;
    // Catches utf8proc's unassigned category and any value not listed above.
    default: return GeneralCategory::NotAssigned;
  }
}

// Everything declared before `LineSeparator` in `GeneralCategory` counts as printable; reordering
// that enum changes this answer.
bool isPrintable(char32_t c) { return generalCategory(c) < GeneralCategory::LineSeparator; }

bool isSpace(char32_t c) {
  // Tab through carriage return count as space in addition to the `Space` category.
  return (c >= 0x09 && c <= 0x0D) || generalCategory(c) == GeneralCategory::Space;
}

bool isAlphaNum(char32_t c) {
  GeneralCategory g = generalCategory(c);
  // Relies on the letter categories being declared first, up to `OtherLetter`, and the number
  // categories running from `DecimalNumber` to `OtherNumber`.
  return g <= GeneralCategory::OtherLetter ||
         (g >= GeneralCategory::DecimalNumber && g <= GeneralCategory::OtherNumber);
}

bool isNonSpacingMark(char32_t c) { return generalCategory(c) == GeneralCategory::NonSpacingMark; }

namespace {
// utf8proc answers only for valid code points; surrogates and values above the range map to themselves.
bool hasMapping(char32_t c) { return c <= kMaxCodePoint && !(c >= 0xD800 && c <= 0xDFFF); }
// The character database gives sharp s no simple upper or title case; the
// library maps it to U+1E9E, which a one-to-one mapping must not do.
constexpr char32_t kSharpS = 0xDF;
}  // namespace

// Surrogates and out-of-range values come back unchanged.
char32_t toLower(char32_t c) {
  return hasMapping(c) ? static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))) : c;
}
// Sharp s is returned as itself; otherwise, for example, 'a' becomes 'A'.
char32_t toUpper(char32_t c) {
  return hasMapping(c) && c != kSharpS ? static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))) : c;
}
char32_t toTitle(char32_t c) {
  return hasMapping(c) && c != kSharpS ? static_cast<char32_t>(utf8proc_totitle(static_cast<utf8proc_int32_t>(c))) : c;
}

}  // namespace platform
