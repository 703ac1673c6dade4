#include "backend/native/text.hpp"

#include <algorithm>
#include <bit>
#include <vector>

namespace karnix::native {

namespace {

constexpr std::size_t kChunkDigits = 19;
constexpr Word kChunk = 10'000'000'000'000'000'000u;  // 10^19, the largest power of ten in a word

// powers[k] = 10^(19 * 2^k), each the square of the one before.
class DecimalPowers {
 public:
  const BigNatRaw& operator[](std::size_t k) {
    if (powers_.empty()) powers_.push_back(bigNatFromWordRaw(kChunk));
    while (powers_.size() <= k) powers_.push_back(bigNatSqr(powers_.back()));
    return powers_[k];
  }

 private:
  std::vector<BigNatRaw> powers_;
};

// ---- Reading ----

// The value of the chunks [lo, hi) of 19 digits each, least significant chunk first,
// by multiplying up word by word.
BigNatRaw magnitudeOfChunks(const std::vector<Word>& chunks, std::size_t lo, std::size_t hi) {
  return withNewWordArrayTrimmedRaw(hi - lo, [&](MutableWordArray& m) {
    std::size_t used = 0;
    for (std::size_t c = hi; c-- > lo;) {
      Word carry = chunks[c];
      for (std::size_t i = 0; i < used; ++i) {
        detail::UInt128 p = static_cast<detail::UInt128>(m[i]) * kChunk + carry;
        m[i] = static_cast<Word>(p);
        carry = static_cast<Word>(p >> 64);
      }
      if (carry != 0) m[used++] = carry;
    }
    mwaFillRaw(m, 0, used, hi - lo - used);
  });
}

// The low 2^k chunks of the range hold the low part, so the high part is multiplied
// by a power already at hand.
BigNatRaw combineChunks(const std::vector<Word>& chunks, std::size_t lo, std::size_t hi, DecimalPowers& powers) {
  std::size_t count = hi - lo;
  if (count <= kDecimalBaseWords) return magnitudeOfChunks(chunks, lo, hi);
  unsigned k = static_cast<unsigned>(std::bit_width(count - 1)) - 1;  // 2^k < count <= 2^(k+1)
  std::size_t half = std::size_t{1} << k;
  BigNatRaw high = combineChunks(chunks, lo + half, hi, powers);
  BigNatRaw low = combineChunks(chunks, lo, lo + half, powers);
  return bigNatAdd(bigNatMul(high, powers[k]), low);
}

// ---- Writing ----

// x's digits appended to out, left-padded with zeros to `width` digits (0: no padding),
// by dividing a copy by 10^19 word by word.
void appendDigitsOfWords(const BigNatRaw& x, std::size_t width, std::string& out) {
  std::vector<Word> n(x.words().begin(), x.words().end());
  std::vector<Word> chunks;
  while (!n.empty()) {
    Word rem = 0;
    for (std::size_t i = n.size(); i-- > 0;) {
      detail::UInt128 cur = (static_cast<detail::UInt128>(rem) << 64) | n[i];
      n[i] = static_cast<Word>(cur / kChunk);
      rem = static_cast<Word>(cur % kChunk);
    }
    chunks.push_back(rem);
    while (!n.empty() && n.back() == 0) n.pop_back();
  }
  std::string digits;
  char chunk[kChunkDigits];
  for (std::size_t c = chunks.size(); c-- > 0;) {
    Word w = chunks[c];
    for (std::size_t i = kChunkDigits; i-- > 0; w /= 10) chunk[i] = static_cast<char>('0' + w % 10);
    digits.append(chunk, kChunkDigits);
  }
  // The top chunk's own leading zeros go; then the padding asked for comes back.
  std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  std::size_t length = digits.size() - first;
  if (width > length) out.append(width - length, '0');
  out.append(digits, first, length);
}

// x's digits, padded to `width` as above: the quotient by the largest power of at
// most half x's words gives the high digits, the remainder exactly 19 * 2^k low ones.
void appendDigits(const BigNatRaw& x, std::size_t width, DecimalPowers& powers, std::string& out) {
  if (x.size() <= kDecimalBaseWords) return appendDigitsOfWords(x, width, out);
  std::size_t k = 0;
  while (2 * powers[k + 1].size() <= x.size()) ++k;
  std::size_t lowWidth = kChunkDigits << k;
  auto [q, r] = bigNatQuotRemRaw(x, powers[k]);
  appendDigits(q, width > lowWidth ? width - lowWidth : 0, powers, out);
  appendDigits(r, lowWidth, powers, out);
}

}  // namespace

std::string decimalOfMagnitude(const BigNatRaw& a) {
  DecimalPowers powers;
  std::string out;
  out.reserve(a.size() * 20);
  appendDigits(a, 0, powers, out);
  return out;
}

BigNatRaw magnitudeOfDecimal(std::string_view digits) {
  // 19-digit chunks from the end, least significant first; the first digits may make
  // a shorter chunk.
  std::vector<Word> chunks((digits.size() + kChunkDigits - 1) / kChunkDigits);
  std::size_t end = digits.size();
  for (Word& chunk : chunks) {
    std::size_t start = end > kChunkDigits ? end - kChunkDigits : 0;
    Word value = 0;
    for (char c : digits.substr(start, end - start)) value = value * 10 + static_cast<Word>(c - '0');
    chunk = value;
    end = start;
  }
  DecimalPowers powers;
  return combineChunks(chunks, 0, chunks.size(), powers);
}

}  // namespace karnix::native
