// Compound assignment of Natural and Integer. Each computes the result first and only
// then replaces the value, so a raise leaves the left operand as it was.
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"

namespace karnix {

Natural& Natural::operator+=(const Natural& y) { return *this = *this + y; }
Natural& Natural::operator-=(const Natural& y) { return *this = *this - y; }
Natural& Natural::operator*=(const Natural& y) { return *this = *this * y; }
Natural& Natural::operator/=(const Natural& y) { return *this = *this / y; }
Natural& Natural::operator%=(const Natural& y) { return *this = *this % y; }
Natural& Natural::operator&=(const Natural& y) { return *this = *this & y; }
Natural& Natural::operator|=(const Natural& y) { return *this = *this | y; }
Natural& Natural::operator^=(const Natural& y) { return *this = *this ^ y; }
Natural& Natural::operator<<=(Int n) { return *this = *this << n; }
Natural& Natural::operator>>=(Int n) { return *this = *this >> n; }

Integer& Integer::operator+=(const Integer& y) { return *this = *this + y; }
Integer& Integer::operator-=(const Integer& y) { return *this = *this - y; }
Integer& Integer::operator*=(const Integer& y) { return *this = *this * y; }
Integer& Integer::operator/=(const Integer& y) { return *this = *this / y; }
Integer& Integer::operator%=(const Integer& y) { return *this = *this % y; }
Integer& Integer::operator&=(const Integer& y) { return *this = *this & y; }
Integer& Integer::operator|=(const Integer& y) { return *this = *this | y; }
Integer& Integer::operator^=(const Integer& y) { return *this = *this ^ y; }
Integer& Integer::operator<<=(Int n) { return *this = *this << n; }
Integer& Integer::operator>>=(Int n) { return *this = *this >> n; }

}  // namespace karnix
