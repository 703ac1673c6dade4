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

namespace {
// What an import commits whatever its blocks: the region and the handle, and the few tables
// of one entry per block, each with a chunk header or, once large, rounded up to pages.
constexpr std::uint64_t kImportBase = std::uint64_t{32} << 10;
}  // namespace

std::optional<std::uint64_t> importCommit(const BlockList& blocks, std::uint64_t atMost) {
  if (kImportBase > atMost) return std::nullopt;
  std::uint64_t left = atMost - kImportBase;
  for (const auto& block : blocks) {
    const std::uint64_t size = block.second;
    if (size < runtime::kBlockHeaderSize || size > runtime::kMaxBlockSize) return std::nullopt;
    const std::uint64_t commit = runtime::Region::commitOfBlock(size) + Fixer::commitOfBlock(size);
    // Taking from what is left cannot wrap around as a running sum could.
    if (commit > left) return std::nullopt;
    left -= commit;
  }
  return atMost - left;
}

bool importable(const BlockList& blocks, std::uint64_t rootType, std::uint64_t expectedType,
                runtime::CommitBudget& budget) {
  if (blocks.empty() || rootType != expectedType || !runtime::layoutMatches()) return false;
  const std::optional<std::uint64_t> commit = importCommit(blocks, budget.left());
  return commit.has_value() && budget.take(*commit);
}

void throwFillerOutOfByteStrings() {
  throw UserError("Pattern match failure in 'do' block at plindo/serialized.hpp:197:11-21");
}

}  // namespace detail
}  // namespace plindo
