// Importing serialised regions: any bytes, read as a serialised region of FuzzRoot, are
// refused or give a region that reads back whole (the sanitizers watch every byte it
// reaches) and that serialises and imports again to the same contents.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "envelope.hpp"
#include "fuzz_root.hpp"
#include "fuzz_support.hpp"

namespace {

using plindo::fuzz::digest;
using plindo::fuzz::FuzzRoot;

// Links followed at most on a (possibly cyclic) list.
constexpr std::size_t kSteps = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plindo::fuzz::decodeEnvelope;
  auto envelope = decodeEnvelope<FuzzRoot>(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!envelope) return 0;
  auto imported = plindo::importCompactByteStrings(envelope->description, envelope->byteStrings);
  if (!imported) return 0;
  const std::uint64_t first = digest(plindo::getCompact(*imported), kSteps);

  auto again = decodeEnvelope<FuzzRoot>(plindo::fuzz::serialise(*imported));
  fuzz::check(again.has_value(), "an imported region serialises to an envelope");
  auto reimported = plindo::importCompactByteStrings(again->description, again->byteStrings);
  fuzz::check(reimported.has_value(), "an imported region, serialised, imports again");
  std::uint64_t second = digest(plindo::getCompact(*reimported), kSteps);
  if constexpr (fuzz::mutant) second ^= 1;
  fuzz::check(second == first, "a region imported again has the same contents");
  return 0;
}
