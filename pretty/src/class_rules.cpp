/*
 * Out-of-line helpers for the printing class: prettyParen, the display of detail levels, the
 * argument precedence of 11 and string quoting.
 */
#include "pretty/detail/class_rules.hpp"

#include "platform/show.hpp"
#include "pretty/tambrel_class.hpp"

namespace pretty {

Doc prettyParen(bool b, const Doc& d) { return maybeParens(b, d); }

namespace detail {

std::string showLevel(int prec, std::int64_t level) {
  std::string number = std::to_string(level);
  // A negative level is wrapped as well, so -2 at precedence 11 gives (PrettyLevel (-2)).
  if (level < 0) number = "(" + number + ")";
  return platform::showParen(prec >= 11, "PrettyLevel " + number);
}

const karnix::Rational& argumentPrecedence() {
  // Allocated once and never freed, so the reference stays valid even during static destruction.
  static const karnix::Rational* const eleven = new karnix::Rational(karnix::Integer(11), karnix::Integer(1));
  return *eleven;
}

std::string quoted(std::string_view utf8) { return platform::showStringLiteral(utf8); }
std::string quoted(std::u32string_view text) { return platform::showStringLiteral(text); }

}  // namespace detail

}  // namespace pretty
