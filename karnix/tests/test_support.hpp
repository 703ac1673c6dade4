#pragma once
// Helpers shared by the karnix tests: arrays from word lists, and GMP's own integers
// as the reference.
#include <gmp.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "karnix/bignat.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"

namespace karnix::testing {

// An array holding exactly these words, least significant first (not normalised).
inline WordArray words(std::initializer_list<Word> ws) {
  return withNewWordArrayRaw(ws.size(), [&](MutableWordArray& m) {
    std::size_t i = 0;
    for (Word w : ws) m[i++] = w;
  });
}

inline std::vector<Word> wordsOf(const WordArray& a) { return {a.words().begin(), a.words().end()}; }

// An owning mpz_t, converted from and to magnitudes.
class Mpz {
 public:
  Mpz() { mpz_init(z_); }
  explicit Mpz(const BigNatRaw& a) {
    mpz_init(z_);
    if (!a.empty()) mpz_import(z_, a.size(), -1, sizeof(Word), 0, 0, a.data());
  }
  explicit Mpz(Word w) { mpz_init_set_ui(z_, w); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(z_); }
  mpz_ptr get() { return z_; }
  mpz_srcptr get() const { return z_; }

 private:
  mpz_t z_;
};

// The words of a non-negative mpz, least significant first, in normal form.
inline std::vector<Word> wordsOf(const Mpz& z) {
  std::vector<Word> out(mpz_size(z.get()));
  if (!out.empty()) mpz_export(out.data(), nullptr, -1, sizeof(Word), 0, 0, z.get());
  return out;
}

// Random magnitudes in normal form, with long runs of zero and all-ones words so that
// carries and borrows travel far.
class RandomNats {
 public:
  explicit RandomNats(std::uint64_t seed) : gen_(seed) {}
  BigNatRaw next(std::size_t maxWords) {
    std::size_t n = std::uniform_int_distribution<std::size_t>(0, maxWords)(gen_);
    return withNewWordArrayTrimmedRaw(n, [&](MutableWordArray& m) {
      for (std::size_t i = 0; i < n; ++i) m[i] = word();
    });
  }
  Word word() {
    switch (gen_() % 8) {
      case 0:
        return 0;
      case 1:
        return ~Word{0};
      case 2:
        return gen_() % 4;
      default:
        return gen_();
    }
  }
  std::mt19937_64& engine() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

inline void setMpz(Mpz& z, const BigNatRaw& a, bool negative) {
  mpz_set_ui(z.get(), 0);
  if (!a.empty()) mpz_import(z.get(), a.size(), -1, sizeof(Word), 0, 0, a.data());
  if (negative) mpz_neg(z.get(), z.get());
}

inline void setMpz(Mpz& z, const Natural& x) {
  if (x.isNS()) {
    mpz_set_ui(z.get(), x.word());
  } else {
    setMpz(z, x.bigNat(), false);
  }
}

inline void setMpz(Mpz& z, const Integer& x) {
  if (x.isIS()) {
    mpz_set_si(z.get(), x.small());
  } else {
    setMpz(z, x.magnitude(), x.isIN());
  }
}

// The decimal text of an mpz, for messages and comparisons.
inline std::string text(const Mpz& z) {
  std::string s(mpz_sizeinbase(z.get(), 10) + 2, '\0');
  mpz_get_str(s.data(), 10, z.get());
  s.resize(std::char_traits<char>::length(s.data()));
  return s;
}

// Conversion of a magnitude of several words to double: the GMP backend truncates,
// while the native one sums the words from the lowest up, each step rounded to nearest,
// and so may land one unit further from zero. truncated is GMP's own result.
inline ::testing::AssertionResult isBackendDouble(double got, double truncated, bool negative) {
  if (got == truncated) return ::testing::AssertionSuccess();
  double away = std::nextafter(truncated, negative ? -std::numeric_limits<double>::infinity()
                                                   : std::numeric_limits<double>::infinity());
  if (backendName() != "gmp" && got == away) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is neither the truncated " << truncated
                                       << (backendName() != "gmp" ? " nor the next one out" : "");
}

// Values of mixed sizes: around the one-word boundaries, small, and multi-word.
class RandomNumbers {
 public:
  explicit RandomNumbers(std::uint64_t seed) : nats_(seed) {}
  BigNatRaw magnitude() {
    auto& g = nats_.engine();
    switch (g() % 6) {
      case 0: {
        static constexpr Word kEdges[] = {0, 1, 2, (Word{1} << 63) - 1, Word{1} << 63, (Word{1} << 63) + 1,
                                          ~Word{0} - 1, ~Word{0}};
        return bigNatFromWordRaw(kEdges[g() % 8]);
      }
      case 1:
        return bigNatFromWordRaw(g() % 1000);
      case 2:
        return bigNatFromWordRaw(g());
      case 3: {
        Word words[] = {g() % 3, nats_.word()};
        return bigNatFromWordList(words);
      }
      case 4:
        return nats_.next(8);
      default:
        return nats_.next(60);
    }
  }
  Integer integer() { return integerFromBigNatSignRaw(nats_.engine()() % 2 == 0, magnitude()); }
  Natural natural() { return naturalFromBigNatRaw(magnitude()); }
  Word below(Word n) { return nats_.engine()() % n; }

 private:
  RandomNats nats_;
};

}  // namespace karnix::testing
