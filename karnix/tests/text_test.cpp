// Decimal text of magnitudes in both directions, against GMP's own conversions: the
// selected backend's, and the native divide-and-conquer conversions (compiled in every
// build) at and around the sizes where they switch from word-by-word work to halving.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "backend.hpp"
#include "backend/native/text.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::Mpz;

struct Converter {
  const char* name;
  std::string (*toDecimal)(const BigNatRaw&);
  BigNatRaw (*fromDecimal)(std::string_view);
};
const Converter kConverters[] = {
    {"backend", [](const BigNatRaw& a) { return backend::bignat_to_decimal(a); },
     [](std::string_view s) { return BigNatRaw(backend::bignat_from_decimal(s)); }},
    {"native", native::decimalOfMagnitude, native::magnitudeOfDecimal},
};

// Numbers whose digits or words sit at the conversions' boundaries: powers of ten and
// their neighbours (long runs of zero and nine digits, zero chunks of 19 digits in
// either half), and random words, at word counts around the base size and its doublings.
std::vector<std::string> boundaryNumbers() {
  std::vector<std::string> out;
  Mpz z;
  for (std::size_t chunks : {1u, 2u, 15u, 16u, 17u, 32u, 33u, 64u, 65u, 130u, 600u}) {
    for (std::size_t digits : {19 * chunks - 1, 19 * chunks, 19 * chunks + 1}) {
      mpz_ui_pow_ui(z.get(), 10, digits);
      out.push_back(testing::text(z));  // 1 then zeros
      mpz_sub_ui(z.get(), z.get(), 1);
      out.push_back(testing::text(z));  // all nines
      mpz_add_ui(z.get(), z.get(), 2);
      mpz_mul_2exp(z.get(), z.get(), 7);
      out.push_back(testing::text(z));
    }
  }
  testing::RandomNats nats(36);
  for (std::size_t words : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 64u, 65u, 100u, 257u, 1000u}) {
    BigNatRaw a = withNewWordArrayRaw(words, [&](MutableWordArray& m) {
      for (std::size_t i = 0; i < words; ++i) m[i] = nats.word();
      m[words - 1] |= 1;
    });
    out.push_back(testing::text(Mpz(a)));
  }
  return out;
}

TEST(DecimalText, BothDirectionsMatchGmp) {
  for (const std::string& digits : boundaryNumbers()) {
    Mpz z;
    mpz_set_str(z.get(), digits.c_str(), 10);
    std::vector<Word> words = testing::wordsOf(z);
    for (const Converter& c : kConverters) {
      BigNatRaw parsed = c.fromDecimal(digits);
      ASSERT_TRUE(bigNatCheckRaw(parsed)) << c.name << " " << digits.size() << " digits";
      ASSERT_EQ(testing::wordsOf(parsed), words) << c.name << " reading " << digits.size() << " digits";
      ASSERT_EQ(c.toDecimal(parsed), digits) << c.name << " writing " << digits.size() << " digits";
    }
  }
}

TEST(DecimalText, LeadingZerosAndZeroRead) {
  for (const Converter& c : kConverters) {
    EXPECT_TRUE(c.fromDecimal("0").empty()) << c.name;
    EXPECT_TRUE(c.fromDecimal(std::string(500, '0')).empty()) << c.name;
    std::string padded = std::string(400, '0') + "18446744073709551616";
    EXPECT_EQ(testing::wordsOf(c.fromDecimal(padded)), (std::vector<Word>{0, 1})) << c.name;
  }
  EXPECT_EQ(show(Integer("-000340282366920938463463374607431768211456")), "-340282366920938463463374607431768211456");
  EXPECT_EQ(Natural("0000"), 0u);
}

// What a parse error shows of the text: control and other non-printable bytes escaped,
// quotes and backslashes too, and long text cut.
TEST(DecimalText, ErrorsQuoteTheTextSafely) {
  auto message = [](std::string_view text) {
    try {
      Integer x{text};
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  using namespace std::string_literals;
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"12a", R"("12a")"},
      {"", R"("")"},
      {"-", R"("-")"},
      {"1\x1b[2J"s, R"("1\x1b[2J")"},
      {"7\0008"s, R"("7\x008")"},
      {"\"\\\n\x7f\xc3\xa9", R"("\"\\\x0a\x7f\xc3\xa9")"},
      {std::string(40, '9') + "x", "\"" + std::string(40, '9') + "\"..."},
      {std::string(39, '1') + "\x1b" + std::string(1000, '2'), "\"" + std::string(39, '1') + "\\x1b\"..."},
  };
  for (const Case& c : cases) EXPECT_EQ(message(c.text), "karnix: not a decimal number: " + c.shown) << c.shown;
  EXPECT_THROW(Natural("-1"), std::invalid_argument);
}

}  // namespace
}  // namespace karnix
