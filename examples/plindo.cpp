// A vector of strings copied into a compact region of its own.
#include <iostream>
#include <memory_resource>
#include <string>
#include <vector>

#include "plindo/compact.hpp"

int main() {
  const std::pmr::vector<std::pmr::string> words{"compact", "regions", "hold", "whole", "values"};
  const auto region = plindo::compact(words);
  for (const auto& w : plindo::getCompact(region)) std::cout << w << ' ';
  // A region is made of whole blocks: these few words take one block of the default size.
  std::cout << "\nregion: " << plindo::compactSize(region) << " bytes (the default block size is "
            << plindo::defaultBlockSize << " bytes)\n";
}
