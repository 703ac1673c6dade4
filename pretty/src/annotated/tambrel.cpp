/*
 * Out-of-line helpers shared by plain and annotated documents: display of text pieces, modes and
 * styles, appending of wide text, UTF-8 code-point counting, number formatting, ribbon width and
 * the exceptions for broken invariants and bad multipliers. Display functions parenthesise the
 * whole form at precedence 11 or more and a negative number above precedence 6. showFloating takes
 * the shortest scientific digits from std::to_chars and reshapes them into positional or exponent
 * form.
 */
#include "pretty/annotated/tambrel.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/show.hpp"
#include "platform/utf8.hpp"

namespace pretty::annotated {

std::string showsPrec(int prec, const TextDetails& t) {
  // At precedence 11 or more the form is wrapped, so show gives Chr 'x' bare while showsPrec at 11
  // gives it in parentheses.
  if (const Chr* c = std::get_if<Chr>(&t)) return platform::showParen(prec >= 11, "Chr " + platform::showCharLiteral(c->c));
  if (const Str* s = std::get_if<Str>(&t)) return platform::showParen(prec >= 11, "Str " + platform::showStringLiteral(s->s));
  // Neither Chr nor Str matched, so the variant holds a PStr.
  return platform::showParen(prec >= 11, "PStr " + platform::showStringLiteral(std::get<PStr>(t).s));
}

std::ostream& operator<<(std::ostream& os, const TextDetails& t) { return os << show(t); }

// The pieces appendText leaves: a character of more than one byte, and a PStr.
void detail::appendWideText(std::string& out, const TextDetails& t) {
  // On the appendText path a Str never arrives here, so anything that is not a Chr is read as a
  // PStr.
  if (const Chr* c = std::get_if<Chr>(&t))
    platform::appendUtf8(out, c->c);
  else
    out += std::get<PStr>(t).s;
}

std::int64_t codePointCount(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  std::int64_t n = 0;
  while (p < end) {
    // ASCII bytes are counted one each without decoding.
    if (*p < 0x80) {
      ++p;
      ++n;
      continue;
    }
    char32_t c;
    std::size_t len;
    switch (platform::detail::decodeOne(p, end, c, len)) {
      case platform::detail::Utf8Step::Char:
        p += len;
        ++n;
        break;
      // A byte that cannot start or continue a sequence counts as one code point, and the scan
      // moves on by that single byte only.
      case platform::detail::Utf8Step::Invalid:
        ++p;
        ++n;
        break;
      case platform::detail::Utf8Step::Incomplete:  // each byte left is one replacement
        n += end - p;
        p = end;
        break;
    }
  }
  return n;
}

std::string showsPrec(int, Mode m) {
  switch (m) {
    case Mode::PageMode: return "PageMode";
    case Mode::ZigZagMode: return "ZigZagMode";
    case Mode::LeftMode: return "LeftMode";
    case Mode::OneLineMode: return "OneLineMode";
  }
  // Reached only for a value outside the four enumerators, such as one cast from an integer.
  return "";
}

std::ostream& operator<<(std::ostream& os, Mode m) { return os << show(m); }

std::string showsPrec(int prec, const Style& s) {
  // ribbonsPerLine is shown as a single-precision float, so the default 1.5f prints as 1.5 and not
  // as its double expansion.
  return platform::showParen(prec >= 11, "Style {mode = " + show(s.mode) + ", lineLength = " +
                                             detail::showIntegral(0, s.lineLength) + ", ribbonsPerLine = " +
                                             detail::showFloating(0, s.ribbonsPerLine, true) + "}");
}

std::ostream& operator<<(std::ostream& os, const Style& s) { return os << show(s); }

namespace detail {

std::string paren(bool parenthesise, std::string inner) { return platform::showParen(parenthesise, std::move(inner)); }

std::string showIntegral(int prec, long long v) {
  std::string digits = std::to_string(v);
  // The sign decides the parentheses: -3 at precedence 7 gives (-3), at 0 gives -3, and 3 is never
  // wrapped.
  return paren(v < 0 && prec > 6, std::move(digits));
}

std::string showUnsigned(unsigned long long v) { return std::to_string(v); }

std::string showDecimal(long long v) { return std::to_string(v); }

std::string showString(std::string_view utf8) { return platform::showStringLiteral(utf8); }

std::string showChar(char32_t c) { return platform::showCharLiteral(c); }

// Numbers as the host displays them: the shortest digits that read back to the same
// value, in positional form from 0.1 up to 10^7 and in exponent form outside.
std::string showFloating(int prec, double v, bool single) {
  // NaN is returned bare whatever the precedence.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return paren(v < 0 && prec > 6, v < 0 ? "-Infinity" : "Infinity");
  // signbit also catches -0.0, which prints as -0.0; a negative value is wrapped above precedence
  // 6.
  if (std::signbit(v)) return paren(prec > 6, "-" + showFloating(0, -v, single));
  if (v == 0) return "0.0";
  char buf[64];
  // With single the value is narrowed to float first, so the shortest digits are those of the
  // float: 0.1f gives 1e-01 here rather than the long double expansion.
  auto res = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), std::chars_format::scientific)
                    : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  auto ePos = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < ePos; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // to_chars gives d.ddd form; one more exponent gives 0.ddd form, so 1.2345e+03 yields digits
  // 12345 and e of 4.
  int e = std::stoi(sci.substr(ePos + 1)) + 1;  // value = 0.digits * 10^e
  // Exponent form below 0.1 or from 10^7 up: 0.05 gives 5e-02, e of -1, so 5.0e-2; 1e7 gives e of
  // 8, so 1.0e7.
  if (e < 0 || e > 7) {
    std::string rest = digits.size() > 1 ? digits.substr(1) : "0";
    return digits.substr(0, 1) + "." + rest + "e" + std::to_string(e - 1);
  }
  // e of 0 means 0.1 <= v < 1, e.g. 0.25 gives 0.25.
  if (e == 0) return "0." + digits;
  // 1234.5 gives whole 1234 and fraction 5; 100 gives digits 1, padded to whole 100 with fraction
  // 0, so 100.0.
  std::string whole = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(e)));
  whole.append(static_cast<std::size_t>(e) - whole.size(), '0');
  std::string frac = digits.size() > static_cast<std::size_t>(e) ? digits.substr(static_cast<std::size_t>(e)) : "0";
  return whole + "." + frac;
}

// Zero or a negative count gives no indentation.
std::string indent(Int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }

void invariant(const char* message) { throw std::logic_error(message); }

void stackUnderflow(const char* message) { throw std::logic_error(message); }

Int ribbonWidth(Int lineLength, float ribbonsPerLine) {
  // The width is rounded to the nearest integer in float: 100 / 1.5 is 66.67, giving 67.
  float q = std::nearbyint(static_cast<float>(lineLength) / ribbonsPerLine);
  // NaN arises from 0 / 0, i.e. a zero line length with zero ribbons.
  if (std::isnan(q)) return 0;
  // Out-of-range values, including the infinity from dividing by zero ribbons, are clamped, since
  // converting them to Int directly is undefined.
  if (q >= 9.2233720e18f) return INT64_MAX;
  if (q <= -9.2233720e18f) return INT64_MIN;
  return static_cast<Int>(q);
}

}  // namespace detail

void throwNonPositiveMultiplier() { throw std::invalid_argument("stimes: positive multiplier expected"); }

}  // namespace pretty::annotated
