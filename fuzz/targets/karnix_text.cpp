// Decimal text of karnix numbers. A decimal text of any length is read through GMP into
// words, turned into a karnix Integer (and Natural), and written back: the text must be
// the same digits without leading zeros (and "0" for zero, never "-0"), equal to GMP's,
// with parentheses exactly where a negative value stands as an argument.
#include <string>
#include <vector>

#include "karnix_mpz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  bool negative = in.flag();
  std::string digits;
  while (!in.empty()) digits.push_back(static_cast<char>('0' + in.byte() % 10));
  if (digits.empty()) digits = "0";

  fuzz::Mpz ref;
  mpz_set_str(ref.get(), digits.c_str(), 10);
  if (negative) mpz_neg(ref.get(), ref.get());
  std::vector<karnix::Word> words = fuzz::wordsOf(ref);

  karnix::Integer x = karnix::integerFromWordList(negative, words);
  std::string shown = karnix::show(x);
  if constexpr (fuzz::mutant) {
    if (shown.size() > 1) shown.erase(shown.size() - 2, 1);
  }

  // The expected text, written from the digits alone.
  std::size_t firstNonZero = digits.find_first_not_of('0');
  std::string expected = firstNonZero == std::string::npos ? "0" : digits.substr(firstNonZero);
  if (negative && expected != "0") expected = "-" + expected;
  fuzz::check(shown == expected, "show gives the digits without leading zeros", shown + " for " + expected);
  fuzz::check(shown == ref.str(), "show agrees with GMP", shown + " for " + ref.str());

  bool isNegative = expected[0] == '-';
  fuzz::check(karnix::showsPrec(7, x) == (isNegative ? "(" + shown + ")" : shown), "showsPrec puts negatives in parentheses");
  fuzz::check(karnix::showsPrec(6, x) == shown, "showsPrec 6 writes no parentheses");

  karnix::Natural n = karnix::naturalFromWordList(words);
  std::string magnitude = isNegative ? expected.substr(1) : expected;
  fuzz::check(karnix::show(n) == magnitude, "Natural's show gives the digits", karnix::show(n) + " for " + magnitude);
  std::size_t digitCount = magnitude == "0" ? 0 : magnitude.size();
  fuzz::check(karnix::integerSizeInBaseRaw(10, x) == digitCount, "size in base 10 counts the digits", magnitude);
  return 0;
}
