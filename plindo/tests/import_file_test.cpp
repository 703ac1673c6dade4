// Regions that leave the process: through a real file into a child process, and the fuzz
// target's corpus replayed (with damage) as part of the suite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "child_process.hpp"
#include "envelope.hpp"
#include "fuzz_root.hpp"
#include "samples.hpp"

// The entry of the import fuzz target, fuzz/targets/plindo_import.cpp.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace plindo {
namespace {

namespace fs = std::filesystem;

// The value a child rebuilds and compares with; links form a cycle when `cyclic`.
struct Sample {
  std::vector<fuzz::Link> links;
  fuzz::FuzzRoot root;
};

std::unique_ptr<Sample> makeSample(int words, bool cyclic) {
  auto sample = std::make_unique<Sample>();
  sample->links.resize(5);
  for (std::size_t i = 0; i < sample->links.size(); ++i) {
    sample->links[i] = {static_cast<std::int32_t>(i * 10), i + 1 < sample->links.size() ? &sample->links[i + 1] : nullptr};
  }
  if (cyclic) sample->links.back().next = &sample->links[0];
  fuzz::FuzzRoot& root = sample->root;
  root.name = "a region sent elsewhere";
  for (int i = 0; i < words; ++i) root.words.emplace_back(static_cast<std::size_t>(i * 7 % 37), static_cast<char>('a' + i % 26));
  root.pairs = {{-1, true}, {1ll << 40, false}};
  root.list = sample->links.data();
  root.colour = fuzz::Colour::Green;
  root.weight = 0.25;
  root.rows = {{1, 2, 3}, {}, {65535}};
  root.notes.emplace_back(std::nullopt);
  root.notes.emplace_back("a note long enough to need storage of its own");
  root.notes.emplace_back("short");
  root.extra = {-3, "extra, on the heap as well", true};
  root.choices.emplace_back(std::in_place_index<0>, 12);
  root.choices.emplace_back(std::in_place_index<1>, "a choice of text, long enough for storage");
  root.choices.emplace_back(std::in_place_index<2>, std::initializer_list<double>{0.5, 1.5});
  return sample;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Run by the test below in a process of its own; skipped when run directly.
TEST(ImportFile, ChildImportsTheFile) {
  const char* path = std::getenv("PLINDO_IMPORT_FILE");
  if (path == nullptr) GTEST_SKIP() << "run by ImportFile.AnotherProcessRebuildsTheRegion";
  auto envelope = fuzz::decodeEnvelope<fuzz::FuzzRoot>(readFile(path));
  ASSERT_TRUE(envelope.has_value());
  auto imported = importCompactByteStrings(envelope->description, envelope->byteStrings);
  ASSERT_TRUE(imported.has_value());
  samples::expectSameRoot(getCompact(*imported), makeSample(300, true)->root);
  const fuzz::Link* last = getCompact(*imported).list;
  for (int i = 0; i < 4; ++i) last = last->next;
  EXPECT_EQ(last->next, getCompact(*imported).list);  // the cycle is still one
}

TEST(ImportFile, AnotherProcessRebuildsTheRegion) {
  fs::path path = fs::temp_directory_path() / ("plindo-region-" + std::to_string(getpid()));
  auto sample = makeSample(300, true);
  writeFile(path, fuzz::serialise(compactSized(1024, true, sample->root)));

  const int status = tests::runTestInChild("ImportFile.ChildImportsTheFile", "PLINDO_IMPORT_FILE=" + path.string());
  fs::remove(path);
  EXPECT_EQ(status, 0);
}

// A region an earlier build wrote: its blocks are of the first format, and the identity of
// its root type did not count alignment. It is refused, even under the identity of today.
TEST(ImportFile, ARegionOfAnEarlierFormatIsRefused) {
  auto envelope = fuzz::decodeEnvelope<fuzz::FuzzRoot>(readFile(fs::path(PLINDO_TEST_FIXTURES) / "region-format-1"));
  ASSERT_TRUE(envelope.has_value());
  EXPECT_FALSE(importCompactByteStrings(envelope->description, envelope->byteStrings).has_value());
  envelope->description.serializedCompactRootType = typeIdentity<fuzz::FuzzRoot>();
  EXPECT_FALSE(importCompactByteStrings(envelope->description, envelope->byteStrings).has_value());
}

// Writes the fuzz corpus when PLINDO_WRITE_CORPUS names a folder.
TEST(ImportFile, WriteCorpus) {
  const char* folder = std::getenv("PLINDO_WRITE_CORPUS");
  if (folder == nullptr) GTEST_SKIP() << "set PLINDO_WRITE_CORPUS to write the fuzz corpus";
  struct Entry {
    const char* name;
    int words;
    bool cyclic;
    std::int64_t blockSize;
  };
  const Entry entries[] = {{"small-plain", 3, false, 256}, {"small-cyclic", 5, true, 256},
                           {"many-blocks", 40, false, 128}, {"one-block", 20, true, 4096}};
  for (const Entry& e : entries) {
    auto sample = makeSample(e.words, e.cyclic);
    writeFile(fs::path(folder) / e.name, fuzz::serialise(compactSized(e.blockSize, e.cyclic, sample->root)));
  }
  fuzz::FuzzRoot empty{};
  writeFile(fs::path(folder) / "empty", fuzz::serialise(compactSized(64, false, empty)));
}

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(PLINDO_FUZZ_CORPUS)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ImportFuzzCorpus, EveryEntryImports) {
  auto files = corpusFiles();
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    auto envelope = fuzz::decodeEnvelope<fuzz::FuzzRoot>(readFile(file));
    ASSERT_TRUE(envelope.has_value()) << file;
    EXPECT_TRUE(importCompactByteStrings(envelope->description, envelope->byteStrings).has_value()) << file;
  }
}

// Every entry with each byte in turn damaged, and cut short: imported or refused, never a
// crash or a region that reads out of bounds (the sanitizers watch).
TEST(ImportFuzzCorpus, DamagedEntriesNeverCrash) {
  for (const fs::path& file : corpusFiles()) {
    std::string bytes = readFile(file);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      for (unsigned char damage : {0x01, 0xff}) {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ damage);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size());
      }
    }
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), cut);
    }
  }
}

}  // namespace
}  // namespace plindo
