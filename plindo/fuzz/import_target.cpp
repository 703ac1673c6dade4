// Fuzz target: arbitrary bytes as a serialised region, imported as FuzzRoot. An import
// that succeeds must give a region that reads back whole and survives a second round trip.
#include <cstdlib>
#include <cstring>

#include "envelope.hpp"
#include "fuzz_root.hpp"

namespace plindo::fuzz {
namespace {

// Each byte is XORed in and then multiplied by the 64-bit FNV prime. The length is folded in last,
// so moving a byte from one string to the next usually changes the result.
std::uint64_t mix(std::uint64_t hash, std::string_view text) {
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash * 31 + text.size();
}

// This bounds the walk down the linked list, so a list that loops back on itself still ends.
constexpr std::size_t kSteps = 4096;

}  // namespace

std::uint64_t digest(const FuzzRoot& root, std::size_t steps) {
  // The hash starts from the 64-bit FNV offset basis.
  std::uint64_t hash = mix(14695981039346656037ull, root.name);
  for (const auto& word : root.words) hash = mix(hash, word);
  for (const auto& [number, flag] : root.pairs) hash = hash * 31 + static_cast<std::uint64_t>(number) + flag;
  // The walk stops at a null link or once the step count is used up, whichever comes first.
  for (const Link* link = root.list; link != nullptr && steps > 0; link = link->next, --steps) {
    hash = hash * 31 + static_cast<std::uint32_t>(link->value);
  }
  hash = hash * 31 + static_cast<std::uint8_t>(root.colour);
  std::uint64_t weightBits;
  std::memcpy(&weightBits, &root.weight, sizeof weightBits);
  hash = hash * 31 + weightBits;
  for (const auto& row : root.rows) {
    for (std::uint16_t cell : row) hash = hash * 31 + cell;
  }
  // An absent note adds 7, while an empty note adds 0 through mix, so the two give different
  // digests.
  for (const auto& note : root.notes) hash = note ? mix(hash, *note) : hash * 31 + 7;
  hash = mix(hash * 31 + static_cast<std::uint16_t>(std::get<0>(root.extra)), std::get<1>(root.extra));
  for (const auto& choice : root.choices) {
    // The active index is folded in, so alternatives holding equal payloads still differ. For a
    // vector of doubles, only its size is counted.
    hash = hash * 31 + choice.index();
    if (const auto* text = std::get_if<std::pmr::string>(&choice)) hash = mix(hash, *text);
    if (const auto* reals = std::get_if<std::pmr::vector<double>>(&choice)) hash = hash * 31 + reals->size();
  }
  // The bool is folded in last, as the low bit.
  return hash * 2 + std::get<2>(root.extra);
}

// Inputs that do not decode as an envelope, or that do not import, are skipped with 0. An input
// that imports must serialise, import again and give the same digest, and any failure along that
// path aborts the process.
int importOneInput(const std::uint8_t* data, std::size_t size) {
  auto envelope = decodeEnvelope<FuzzRoot>(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!envelope) return 0;
  auto imported = importCompactByteStrings(envelope->description, envelope->byteStrings);
  if (!imported) return 0;
  std::uint64_t first = digest(getCompact(*imported), kSteps);
  // The imported region serialises and imports again to the same contents.
  auto again = decodeEnvelope<FuzzRoot>(serialise(*imported));
  auto reimported = again ? importCompactByteStrings(again->description, again->byteStrings) : std::nullopt;
  // abort ends the run, so the fuzzer records this input as a crash.
  if (!reimported || digest(getCompact(*reimported), kSteps) != first) std::abort();
  return 0;
}

}  // namespace plindo::fuzz

#ifdef PLINDO_LIBFUZZER
// The libFuzzer entry point always returns 0, as libFuzzer expects.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return plindo::fuzz::importOneInput(data, size);
}
#endif
