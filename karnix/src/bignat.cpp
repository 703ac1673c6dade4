// Magnitudes: representation, construction, conversion, comparison and byte format.
#include <cstring>

#include "backend.hpp"
#include "karnix/bignat.hpp"

namespace karnix {

// A magnitude is normalised when it is empty (zero) or its top word, the last of the array, is
// non-zero; every constructor below keeps to this, and size comparisons rely on it.
bool bigNatCheckRaw(const BigNatRaw& a) noexcept { return a.empty() || a[a.size() - 1] != 0; }

// Zero is the empty array, built once on first use and shared by reference.
const BigNatRaw& bigNatZeroRaw() noexcept {
  static const BigNatRaw zero;
  return zero;
}

const BigNatRaw& bigNatOneRaw() noexcept {
  static const BigNatRaw one = wordArrayFromWordRaw(1);
  return one;
}

BigNat bigNatZero() noexcept { return {bigNatZeroRaw()}; }
BigNat bigNatOne() noexcept { return {bigNatOneRaw()}; }

// A zero word maps to the shared empty array, so no stored array ever has a zero top word.
BigNatRaw bigNatFromWordRaw(Word w) { return w == 0 ? bigNatZeroRaw() : wordArrayFromWordRaw(w); }

BigNatRaw bigNatFromAbsIntRaw(Int i) { return bigNatFromWordRaw(wordFromAbsIntRaw(i)); }

// The high word decides the size: with h = 0 and l = 5 the result is the one word 5, and with h =
// l = 0 it is empty.
BigNatRaw bigNatFromWord2Raw(Word h, Word l) {
  if (h != 0) return wordArrayFromWord2Raw(h, l);
  return bigNatFromWordRaw(l);
}

// The list is most significant word first, so leading zero words sit at the front and are skipped.
// For example, {0, 0, 7, 1} becomes {7, 1}, and an all-zero or empty list leaves an empty span,
// which gives zero.
BigNatRaw bigNatFromWordList(std::span<const Word> words) {
  std::size_t skip = 0;
  while (skip < words.size() && words[skip] == 0) ++skip;
  return bigNatFromWordListUnsafe(words.subspan(skip));
}

// The first list word becomes the top array word unchecked, so callers must pass a non-zero first
// word. The order is reversed: {7, 1} gives the array [1, 7], least significant first.
BigNatRaw bigNatFromWordListUnsafe(std::span<const Word> words) {
  std::size_t n = words.size();
  if (n == 0) return bigNatZeroRaw();
  return withNewWordArrayRaw(n, [&](MutableWordArray& m) {
    for (std::size_t k = 0; k < n; ++k) m[n - 1 - k] = words[k];
  });
}

// Trims using only the first n words of wa. When those k significant words are all of wa, wa
// itself is returned; otherwise they go to a new array.
BigNatRaw bigNatFromWordArrayRaw(const WordArray& wa, std::size_t n) {
  std::size_t k = n;
  while (k > 0 && wa[k - 1] == 0) --k;
  if (k == 0) return bigNatZeroRaw();
  if (wa.size() == k) return wa;
  return withNewWordArrayRaw(k, [&](MutableWordArray& m) { mwaArrayCopyRaw(m, 0, wa, 0, static_cast<std::ptrdiff_t>(k)); });
}

// More than one word cannot fit a word; sizes 0 and 1 are left to bigNatToWordRaw.
std::optional<Word> bigNatToWordMaybeRaw(const BigNatRaw& a) noexcept {
  if (a.size() > 1) return std::nullopt;
  return bigNatToWordRaw(a);
}

// Reversed to most significant first, the order bigNatFromWordList reads.
std::vector<Word> bigNatToWordList(const BigNatRaw& a) {
  return std::vector<Word>(a.words().rbegin(), a.words().rend());
}

// With normalised operands, more words means a larger value, so sizes decide first; equal non-zero
// sizes go to the backend's word comparison, whose sign becomes the ordering.
std::strong_ordering bigNatCompare(const BigNatRaw& a, const BigNatRaw& b) noexcept {
  std::size_t na = a.size();
  std::size_t nb = b.size();
  if (na != nb) return na <=> nb;
  if (na == 0) return std::strong_ordering::equal;
  return backend::bignat_compare(a, b) <=> 0;
}

// Normalised arrays have exactly one representation per value, so word-for-word equality is value
// equality.
bool bigNatEqRaw(const BigNatRaw& a, const BigNatRaw& b) noexcept {
  std::size_t n = a.size();
  return n == b.size() && (n == 0 || std::memcmp(a.data(), b.data(), n * sizeof(Word)) == 0);
}

// Two or more normalised words exceed any single word.
std::strong_ordering bigNatCompareWordRaw(const BigNatRaw& a, Word w) noexcept {
  switch (a.size()) {
    case 0:
      return Word{0} <=> w;
    case 1:
      return a[0] <=> w;
    default:
      return std::strong_ordering::greater;
  }
}

// Zero equals only the empty array.
bool bigNatEqWordRaw(const BigNatRaw& a, Word w) noexcept {
  return w == 0 ? a.empty() : a.size() == 1 && a[0] == w;
}

bool bigNatGtWordRaw(const BigNatRaw& a, Word w) noexcept {
  return !a.empty() && (a.size() > 1 || a[0] > w);
}

// n counts bytes: the q = n / 8 whole words are copied in directly, and the r leftover bytes form
// one partial top word. For example, n = 11 gives q = 1 and r = 3, so two words are built. The
// result is trimmed because high bytes may be zero.
BigNatRaw bigNatFromAddrLERaw(Word n, const void* addr) {
  if (n == 0) return bigNatZeroRaw();
  const auto* p = static_cast<const unsigned char*>(addr);
  Word q = n / 8;
  Word r = n % 8;
  return withNewWordArrayTrimmedRaw(q + (r > 0), [&](MutableWordArray& m) {
    if (q > 0) std::memcpy(m.data(), p, q * 8);
    if (r > 0) m[q] = wordFromAddrLERaw(r, p + 8 * q);
  });
}

// The first r bytes are the most significant and become the partial top word m[q]. The q 8-byte
// blocks after them run from high to low, so i = 0 reads the last block. For n = 11, bytes 0..2 go
// to m[1] and bytes 3..10 go to m[0].
BigNatRaw bigNatFromAddrBERaw(Word n, const void* addr) {
  if (n == 0) return bigNatZeroRaw();
  const auto* p = static_cast<const unsigned char*>(addr);
  Word q = n / 8;
  Word r = n % 8;
  return withNewWordArrayTrimmedRaw(q + (r > 0), [&](MutableWordArray& m) {
    if (r > 0) m[q] = wordFromAddrBERaw(r, p);
    const unsigned char* words = p + r;
    for (Word i = 0; i < q; ++i) m[i] = wordFromAddrBERaw(8, words + 8 * (q - 1 - i));
  });
}

BigNatRaw bigNatFromAddrRaw(Word n, const void* addr, bool bigEndian) {
  return bigEndian ? bigNatFromAddrBERaw(n, addr) : bigNatFromAddrLERaw(n, addr);
}

BigNatRaw bigNatFromByteArrayLERaw(Word n, std::span<const std::uint8_t> bytes, Word off) {
  detail::checkByteRange(bytes.size(), off, n);
  return bigNatFromAddrLERaw(n, bytes.data() + off);
}

BigNatRaw bigNatFromByteArrayBERaw(Word n, std::span<const std::uint8_t> bytes, Word off) {
  detail::checkByteRange(bytes.size(), off, n);
  return bigNatFromAddrBERaw(n, bytes.data() + off);
}

BigNatRaw bigNatFromByteArrayRaw(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian) {
  return bigEndian ? bigNatFromByteArrayBERaw(n, bytes, off) : bigNatFromByteArrayLERaw(n, bytes, off);
}

// This is the length the writers below produce: every word but the top one takes 8 bytes, and the
// top one only its significant bytes.
Word bigNatByteCount(const BigNatRaw& a) noexcept {
  if (a.empty()) return 0;
  return 8 * (a.size() - 1) + wordSignificantBytes(a[a.size() - 1]);
}

// Returns the bytes written: all words below the top are copied whole, then the top word adds the
// count that wordToAddrLERaw returns.
Word bigNatToAddrLERaw(const BigNatRaw& a, void* addr) noexcept {
  if (a.empty()) return 0;
  auto* p = static_cast<unsigned char*>(addr);
  std::size_t low = a.size() - 1;
  std::memcpy(p, a.data(), low * 8);
  return 8 * low + wordToAddrLERaw(a[low], p + 8 * low);
}

// The top word goes first, taking k bytes. Then each lower word, from high to low, takes 8
// big-endian bytes, starting right after those k bytes.
Word bigNatToAddrBERaw(const BigNatRaw& a, void* addr) noexcept {
  if (a.empty()) return 0;
  auto* p = static_cast<unsigned char*>(addr);
  std::size_t low = a.size() - 1;
  Word k = wordToAddrBERaw(a[low], p);
  for (std::size_t i = 0; i < low; ++i) wordWriteAddrBERaw(a[low - 1 - i], p + k + 8 * i);
  return k + 8 * low;
}

Word bigNatToAddrRaw(const BigNatRaw& a, void* addr, bool bigEndian) noexcept {
  return bigEndian ? bigNatToAddrBERaw(a, addr) : bigNatToAddrLERaw(a, addr);
}

// The range is checked against bigNatByteCount(a), exactly what the writer then stores at off.
Word bigNatToMutableByteArrayLERaw(const BigNatRaw& a, std::span<std::uint8_t> bytes, Word off) {
  detail::checkByteRange(bytes.size(), off, bigNatByteCount(a));
  return bigNatToAddrLERaw(a, bytes.data() + off);
}

Word bigNatToMutableByteArrayBERaw(const BigNatRaw& a, std::span<std::uint8_t> bytes, Word off) {
  detail::checkByteRange(bytes.size(), off, bigNatByteCount(a));
  return bigNatToAddrBERaw(a, bytes.data() + off);
}

Word bigNatToMutableByteArrayRaw(const BigNatRaw& a, std::span<std::uint8_t> bytes, Word off, bool bigEndian) {
  return bigEndian ? bigNatToMutableByteArrayBERaw(a, bytes, off) : bigNatToMutableByteArrayLERaw(a, bytes, off);
}

}  // namespace karnix
