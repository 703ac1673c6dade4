// The history file. Reading any bytes gives the lines of the file split at line feeds,
// each byte that is not UTF-8 read as one U+FFFD; writing a history and reading it back
// gives the same entries when none holds a line feed.
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "history.hpp"
#include "platform/utf8.hpp"

namespace {

// The lines of a file as the reader must see them: split at each line feed, no line
// after a final one, and every line decoded with one U+FFFD per bad byte.
std::vector<std::string> modelLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t nl = bytes.find('\n', start);
    std::size_t end = nl == std::string::npos ? bytes.size() : nl;
    lines.push_back(platform::toUtf8(platform::decodeUtf8(std::string_view(bytes).substr(start, end - start))));
    start = end + 1;
  }
  return lines;
}

std::string describe(const std::vector<std::string>& lines) {
  std::string out = "[";
  for (const std::string& l : lines) out += fuzz::quoted(l) + ",";
  return out + "]";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string& file = fuzz::writeScratchFile(bytes);
  std::vector<std::string> read = quenlo::readHistory(file).lines();
  if constexpr (fuzz::mutant) {
    if (!read.empty()) read.back() += "!";
  }
  std::vector<std::string> expected = modelLines(bytes);
  fuzz::check(read == expected, "readHistory splits and decodes like the model",
              fuzz::quoted(bytes) + " gives " + describe(read));

  // The file's lines, cut into entries without line feeds, written and read back. The
  // entries are the raw bytes, so the writer meets text that is not UTF-8 as well.
  std::vector<std::string> entries;
  for (std::size_t start = 0; start <= bytes.size();) {
    std::size_t nl = bytes.find('\n', start);
    std::size_t end = nl == std::string::npos ? bytes.size() : nl;
    entries.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  quenlo::History h = quenlo::History::fromLines(entries, std::nullopt);
  fuzz::check(quenlo::writeHistory(file, h), "writeHistory replaces the file");
  std::vector<std::string> back = quenlo::readHistory(file).lines();
  std::vector<std::string> repaired;
  for (const std::string& e : entries) repaired.push_back(platform::toUtf8(platform::decodeUtf8(e)));
  fuzz::check(back == repaired, "written entries read back the same", describe(entries) + " gives " + describe(back));
  return 0;
}
