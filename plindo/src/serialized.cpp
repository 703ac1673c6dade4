#include "plindo/serialized.hpp"

namespace plindo {

BlockList mkBlockList(const RegionHandle& region) {
  BlockList blocks;
  for (const runtime::BlockSpan& span : region->blocks()) blocks.emplace_back(span.address, span.used);
  return blocks;
}

bool sanityCheckByteStrings(const BlockList& blocks, const std::vector<std::string>& byteStrings) {
  if (blocks.size() != byteStrings.size()) return false;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].second != byteStrings[i].size()) return false;
  }
  return true;
}

namespace detail {

bool importable(const BlockList& blocks, std::uint64_t rootType, std::uint64_t expectedType, std::uint64_t maxBytes) {
  if (blocks.empty() || rootType != expectedType || !runtime::layoutMatches()) return false;
  std::uint64_t room = maxBytes;
  for (const auto& block : blocks) {
    const std::uint64_t size = block.second;
    // Taking from what is left cannot wrap around as a running sum could.
    if (size < runtime::kBlockHeaderSize || size > runtime::kMaxBlockSize || size > room) return false;
    room -= size;
  }
  return true;
}

void throwFillerOutOfByteStrings() {
  throw UserError("Pattern match failure in 'do' block at plindo/serialized.hpp:197:11-21");
}

}  // namespace detail
}  // namespace plindo
