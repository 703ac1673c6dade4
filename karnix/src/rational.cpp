/*
 * Rationals kept in lowest terms with a positive denominator, so equal values always have the same
 * numerator and denominator. The constructor does the normalising, and the arithmetic operators
 * build their raw result through it. Unary minus skips the gcd because negating a reduced fraction
 * leaves it reduced.
 */
#include "karnix/rational.hpp"

#include <ostream>

#include "platform/show.hpp"

namespace karnix {

// Throws before any gcd is taken, so a zero denominator never reaches the division. With n = 4, d
// = -6 and a gcd of 2, this stores 2 over -3, which the sign step turns into -2 over 3.
Rational::Rational(const Integer& n, const Integer& d) {
  if (integerIsZero(d)) throw DivideByZero();
  Integer g = integerGcd(n, d);
  if (integerIsOne(g)) {
    num_ = n;
    den_ = d;
  } else {
    num_ = integerQuot(n, g);
    den_ = integerQuot(d, g);
  }
  if (integerIsNegative(den_)) {
    num_ = -num_;
    den_ = -den_;
  }
}

std::strong_ordering operator<=>(const Rational& x, const Rational& y) {
  // Denominators are positive, so cross-multiplying keeps the order.
  if (x.denominator() == y.denominator()) return x.numerator() <=> y.numerator();
  return x.numerator() * y.denominator() <=> y.numerator() * x.denominator();
}

Rational operator+(const Rational& x, const Rational& y) {
  return Rational(x.numerator() * y.denominator() + y.numerator() * x.denominator(), x.denominator() * y.denominator());
}

Rational operator-(const Rational& x, const Rational& y) {
  return Rational(x.numerator() * y.denominator() - y.numerator() * x.denominator(), x.denominator() * y.denominator());
}

Rational operator*(const Rational& x, const Rational& y) {
  return Rational(x.numerator() * y.numerator(), x.denominator() * y.denominator());
}

Rational operator/(const Rational& x, const Rational& y) {
  // The constructor moves the sign of y's numerator to the top and raises for zero.
  return Rational(x.numerator() * y.denominator(), x.denominator() * y.numerator());
}

// The Reduced tag skips the constructor's gcd and sign steps.
Rational operator-(const Rational& x) { return Rational(Rational::Reduced{}, -x.num_, x.den_); }

// Each compound form rebuilds the value through the binary operator, so the result is normalised
// again.
Rational& Rational::operator+=(const Rational& y) { return *this = *this + y; }
Rational& Rational::operator-=(const Rational& y) { return *this = *this - y; }
Rational& Rational::operator*=(const Rational& y) { return *this = *this * y; }
Rational& Rational::operator/=(const Rational& y) { return *this = *this / y; }

std::string showsPrec(int prec, const Rational& x) {
  // Parenthesises only above precedence 7, so a top-level show gives "1 % 2".
  return platform::showParen(prec > 7, showsPrec(8, x.numerator()) + " % " + showsPrec(8, x.denominator()));
}

std::string show(const Rational& x) { return showsPrec(0, x); }

std::ostream& operator<<(std::ostream& out, const Rational& x) { return out << show(x); }

}  // namespace karnix
