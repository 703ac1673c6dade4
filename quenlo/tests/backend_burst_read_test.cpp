// A long burst of input (a paste) read from an unbuffered terminal handle: every
// character arrives once and whole, whatever block boundaries cut through multibyte
// characters, and a byte that cannot be decoded becomes one U+FFFD.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "backend/posix/key_decoding.hpp"
#include "backend_pty_fixture.hpp"
#include "platform/handle.hpp"
#include "platform/text_encoding.hpp"

namespace quenlo {
namespace {

TEST(GetBlockOfChars, APasteLongerThanTheTerminalsBufferArrivesWhole) {
  testing::Pty pty;
  platform::Handle in = platform::Handle::fromFd(pty.slave(), platform::IOMode::ReadMode, "pty",
                                                 platform::Ownership::Borrowed);
  in.setBuffering(platform::BufferMode::NoBuffering);
  in.setEcho(false);
  in.setEncoding(platform::TextEncoding::utf8());
  // Pieces of 1, 2, 3 and 4 bytes and one undecodable byte, so that reads of any size
  // end inside characters somewhere.
  std::string bytes;
  std::u32string want;
  while (bytes.size() < 200'000) {
    bytes += "a\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80\xFF ";
    want += U"a\u00e9\u4e00\U0001F600\uFFFD ";
  }
  std::thread feeder([&] { pty.type(bytes); });
  std::u32string got;
  while (got.size() < want.size()) got += getBlockOfChars(in);
  feeder.join();
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

}  // namespace
}  // namespace quenlo
