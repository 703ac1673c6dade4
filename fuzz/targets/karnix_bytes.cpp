// Byte import and export of karnix numbers, in both byte orders. Bytes read at an offset
// give GMP's value of them; written back they are the same bytes without leading zeros,
// and the other order writes them reversed; the byte count is exact; reads outside the
// buffer and writes into too little room are refused.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "karnix_mpz.hpp"

namespace {

using karnix::Word;

std::string hex(const std::vector<std::uint8_t>& bytes) {
  return fuzz::quoted(std::string(bytes.begin(), bytes.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  bool bigEndian = in.flag();
  bool negative = in.flag();
  std::size_t offset = in.below(9);
  std::string rest = in.rest();
  std::vector<std::uint8_t> buffer(rest.begin(), rest.end());
  std::span<const std::uint8_t> all(buffer);

  if (offset > buffer.size()) {
    bool refused = false;
    try {
      karnix::naturalFromByteArrayRaw(1, all, offset, bigEndian);
    } catch (const std::out_of_range&) {
      refused = true;
    }
    fuzz::check(refused, "a read past the buffer is refused");
    return 0;
  }
  Word n = buffer.size() - offset;
  std::vector<std::uint8_t> bytes(buffer.begin() + static_cast<std::ptrdiff_t>(offset), buffer.end());

  fuzz::Mpz ref;
  mpz_import(ref.get(), bytes.size(), bigEndian ? 1 : -1, 1, 0, 0, bytes.data());
  karnix::Natural x = karnix::naturalFromByteArrayRaw(n, all, offset, bigEndian);
  fuzz::Mpz got;
  fuzz::toMpz(x, got);
  fuzz::check(mpz_cmp(got.get(), ref.get()) == 0, "bytes read give GMP's value", got.str() + " vs " + ref.str());
  fuzz::check(karnix::naturalCheck(x), "a value read is in normal form");

  // The significant bytes, most significant first.
  std::vector<std::uint8_t> be = bytes;
  if (!bigEndian) std::reverse(be.begin(), be.end());
  be.erase(be.begin(), std::find_if(be.begin(), be.end(), [](std::uint8_t b) { return b != 0; }));
  std::vector<std::uint8_t> le(be.rbegin(), be.rend());

  fuzz::check(karnix::naturalByteCount(x) == be.size(), "the byte count is exact", hex(bytes));
  for (bool order : {true, false}) {
    // Written at an offset into a larger buffer: the bytes before and after stay.
    std::vector<std::uint8_t> out(be.size() + 2 * offset, 0xA5);
    Word written = karnix::naturalToMutableByteArrayRaw(x, out, offset, order);
    if constexpr (fuzz::mutant) {
      if (written > 1) std::swap(out[offset], out[offset + written - 1]);
    }
    std::vector<std::uint8_t> expected(offset, 0xA5);
    const auto& sig = order ? be : le;
    expected.insert(expected.end(), sig.begin(), sig.end());
    expected.resize(out.size(), 0xA5);
    fuzz::check(written == be.size() && out == expected, "bytes written are the significant bytes in order",
                hex(bytes) + " wrote " + hex(out));
    if (!be.empty()) {
      std::vector<std::uint8_t> small(be.size() - 1);
      bool refused = false;
      try {
        karnix::naturalToMutableByteArrayRaw(x, small, 0, order);
      } catch (const std::length_error&) {
        refused = true;
      }
      fuzz::check(refused, "a write into too little room is refused", hex(bytes));
    }
  }

  // Integers: the magnitude is read the same way; the sign is the caller's.
  karnix::Integer i = karnix::integerFromByteArray(n, all, offset, bigEndian);
  if (negative) i = karnix::integerNegate(i);
  if (negative) mpz_neg(ref.get(), ref.get());
  fuzz::checkSame(i, ref, "Integer bytes read give GMP's value");
  std::vector<std::uint8_t> out(be.size());
  Word written = karnix::integerToMutableByteArray(i, out, 0, true);
  fuzz::check(written == be.size() && out == be, "Integer writes the bytes of its magnitude", hex(bytes));
  return 0;
}
