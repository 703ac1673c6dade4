/*
 * Implements the fuzz reader's multi-byte reads, the failure report that ends a run, a per-process
 * scratch file for targets that read files, and byte quoting for reports.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fuzz {

bool replaying = false;

std::uint64_t Input::word() {
  std::uint64_t w = 0;
  // Little-endian: byte i fills bits 8i to 8i+7, and bytes past the end read as zero, so with
  // three bytes left the top five bytes are zero.
  for (int i = 0; i < 8; ++i) w |= std::uint64_t{byte()} << (8 * i);
  return w;
}

std::string Input::bytes(std::size_t n) {
  // Clamps to the bytes that remain, so asking past the end gives a shorter string.
  std::size_t take = n < size_ - pos_ ? n : size_ - pos_;
  std::string out(reinterpret_cast<const char*>(data_ + pos_), take);
  pos_ += take;
  return out;
}

std::string Input::until(std::uint8_t stop) {
  std::string out;
  while (!empty()) {
    // The stop byte is consumed but not kept.
    std::uint8_t b = data_[pos_++];
    if (b == stop) break;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

void fail(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "fuzz oracle failed: %.*s\n", static_cast<int>(property.size()), property.data());
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  // libFuzzer keeps the input of a crash; the test runner wants a plain failure, since it
  // counts a crash as one whatever the output says.
  if (replaying) std::_Exit(1);
  std::abort();
}

namespace {
std::string& scratchPath() {
  static std::string path;
  return path;
}
}  // namespace

const std::string& writeScratchFile(const std::string& bytes) {
  std::string& path = scratchPath();
  // The path is built once per process; the pid keeps concurrent processes apart, and removal at
  // exit is registered only on that first call.
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-input-" + std::to_string(getpid());
    std::atexit([] { unlink(scratchPath().c_str()); });
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // Checked after close so that open, write and flush errors all end in fail.
  if (!out) fail("the scratch file can be written", path);
  return path;
}

std::string quoted(std::string_view bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      // High nibble then low, so byte 0x0a becomes \x0a.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "\"";
}

}  // namespace fuzz
