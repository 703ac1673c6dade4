#pragma once
// Helpers shared by the karnix tests: arrays from word lists, and GMP's own integers
// as the reference.
#include <gmp.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "karnix/bignat.hpp"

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

}  // namespace karnix::testing
