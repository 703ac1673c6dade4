#pragma once
// Rational: an exact ratio of two Integers, always reduced: the denominator is
// positive and shares no factor with the numerator, so equal values have equal parts.
#include <compare>
#include <iosfwd>
#include <string>

#include "karnix/errors.hpp"
#include "karnix/format.hpp"
#include "karnix/integer.hpp"

#pragma GCC visibility push(default)
namespace karnix {

class Rational {
 public:
  // Zero, as 0 % 1.
  Rational() : den_(1) {}
  // n % 1.
  Rational(Integer n) : num_(std::move(n)), den_(1) {}  // NOLINT: widening, as for built-in numbers
  // n / d reduced; DivideByZero when d is zero.
  Rational(const Integer& n, const Integer& d);

  const Integer& numerator() const noexcept { return num_; }
  const Integer& denominator() const noexcept { return den_; }

  Rational& operator+=(const Rational& y);
  Rational& operator-=(const Rational& y);
  Rational& operator*=(const Rational& y);
  // DivideByZero when y is zero.
  Rational& operator/=(const Rational& y);

 private:
  struct Reduced {};
  // Parts already reduced, with a positive denominator.
  Rational(Reduced, Integer n, Integer d) : num_(std::move(n)), den_(std::move(d)) {}
  friend Rational operator-(const Rational& x);

  Integer num_;
  Integer den_;
};

inline bool operator==(const Rational& x, const Rational& y) noexcept {
  return x.numerator() == y.numerator() && x.denominator() == y.denominator();
}
std::strong_ordering operator<=>(const Rational& x, const Rational& y);

Rational operator+(const Rational& x, const Rational& y);
Rational operator-(const Rational& x, const Rational& y);
Rational operator*(const Rational& x, const Rational& y);
// DivideByZero when y is zero.
Rational operator/(const Rational& x, const Rational& y);
Rational operator-(const Rational& x);

// "n % d". A ratio binds at precedence 7: showsPrec puts it in parentheses above 7,
// and shows both parts at precedence 8, so a negative numerator is parenthesised:
// show of -1/2 is "(-1) % 2".
std::string show(const Rational& x);
std::string showsPrec(int prec, const Rational& x);
std::ostream& operator<<(std::ostream& out, const Rational& x);

}  // namespace karnix

KARNIX_SHOW_FORMATTER(karnix::Rational);
#pragma GCC visibility pop
