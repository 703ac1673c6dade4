/*
 * Tests the input helpers on a handle: bracketSet, hWithBinaryMode, returnOnEOF, the reads that
 * give nothing at the end, unbuffered line reads and hMaybeReadNewline. InputPipe writes each
 * input into a pipe before wrapping the read end in a UTF-8 Handle. So every read sees bytes that
 * are already waiting. The write end is either closed, so reads reach end of file, or kept open
 * until the pipe is destroyed, so the reader sees only that nothing more is waiting.
 */
#include "handle_input.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

namespace quenlo {
namespace {

using platform::BufferMode;
using platform::Handle;
using platform::IOError;
using platform::IOErrorType;
using platform::TextEncoding;

// A pipe holding `input` (closed for writing unless kept open), read through a UTF-8 handle.
struct InputPipe {
  // The pipe's write end while it is kept open, else -1; the destructor closes it.
  int writeFd = -1;
  Handle in;
  // writeFd is declared before in, so its -1 initialiser runs first and open can overwrite it; in
  // the other order the -1 would land after open and lose the descriptor.
  explicit InputPipe(const std::string& input, bool keepOpen = false) : in(open(input, keepOpen)) {}
  ~InputPipe() {
    if (writeFd != -1) ::close(writeFd);
  }

 private:
  Handle open(const std::string& input, bool keepOpen) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // The whole input goes into the pipe at once, so it must fit in the pipe's buffer or the write
    // blocks; the inputs here are a few bytes.
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), ssize_t(input.size()));
    if (keepOpen) {
      writeFd = fds[1];
    } else {
      ::close(fds[1]);
    }
    Handle h = Handle::fromFd(fds[0], platform::IOMode::ReadMode, "<pipe>");
    h.setEncoding(TextEncoding::utf8());
    return h;
  }
};

TEST(HandleInput, BracketSetRestoresOnEveryExit) {
  int value = 1;
  std::vector<int> sets;
  const auto get = [&] { return value; };
  const auto set = [&](int v) {
    sets.push_back(v);
    value = v;
  };
  // bracketSet sets 2, runs the action (2 * 10 = 20) and sets 1 back.
  EXPECT_EQ(bracketSet(get, set, 2, [&] { return value * 10; }), 20);
  EXPECT_EQ(value, 1);
  // The old value is set back when the action throws, too.
  EXPECT_THROW(bracketSet(get, set, 3, [&]() -> int { throw std::runtime_error("action"); }), std::runtime_error);
  EXPECT_EQ(value, 1);

  // Setting the new value fails: the old one is still set back.
  sets.clear();
  const auto failingSet = [&](int v) {
    sets.push_back(v);
    if (v == 4) throw std::runtime_error("set");
    value = v;
  };
  EXPECT_THROW(bracketSet(get, failingSet, 4, [] {}), std::runtime_error);
  // The set of 4 fails, yet the old value 1 is still set, in that order.
  EXPECT_EQ(sets, (std::vector<int>{4, 1}));
  EXPECT_EQ(value, 1);
}

TEST(HandleInput, BinaryModeForOneAction) {
  InputPipe text("\xc3\xa9");
  // Inside the action the handle has no encoding; afterwards UTF-8 is back, also after a throw.
  hWithBinaryMode(text.in, [&] { EXPECT_FALSE(text.in.encoding().has_value()); });
  ASSERT_TRUE(text.in.encoding().has_value());
  EXPECT_EQ(text.in.encoding()->name(), "UTF-8");
  EXPECT_THROW(hWithBinaryMode(text.in, []() -> int { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_TRUE(text.in.encoding().has_value());

  InputPipe binary("");
  // A handle already in binary mode stays so, and the action's result is passed through.
  binary.in.setBinaryMode(true);
  EXPECT_EQ(hWithBinaryMode(binary.in, [] { return 7; }), 7);
  EXPECT_FALSE(binary.in.encoding().has_value());
}

TEST(HandleInput, ReturnOnEOFOnlyCatchesTheEndOfInput) {
  // Only the end-of-file IOError gives the default 5; other IOError kinds and other exceptions
  // pass through.
  EXPECT_EQ(returnOnEOF(5, []() -> int { throw IOError::endOfFile("hGetChar"); }), 5);
  EXPECT_THROW(returnOnEOF(5,
                           []() -> int {
                             throw IOError(IOErrorType::PermissionDenied, "open", "", EACCES, std::string("/x"));
                           }),
               IOError);
  EXPECT_THROW(returnOnEOF(5, []() -> int { throw std::runtime_error("other"); }), std::runtime_error);
}

TEST(HandleInput, ReadsGiveNothingAtTheEnd) {
  InputPipe lines("one\ntwo");
  EXPECT_EQ(hGetLocaleLine(lines.in), "one");
  EXPECT_EQ(hGetLocaleLine(lines.in), "two");
  EXPECT_EQ(hGetLocaleLine(lines.in), std::nullopt);

  // hGetByte reads a whole character: U+00E9 fits a byte as 0xE9, U+0100 does not and throws
  // out_of_range, and then the end of input gives nullopt.
  InputPipe bytes("\xc3\xa9\xc4\x80");  // U+00E9, then U+0100
  EXPECT_EQ(hGetByte(bytes.in), 0xE9);
  EXPECT_THROW(hGetByte(bytes.in), std::out_of_range);
  EXPECT_EQ(hGetByte(bytes.in), std::nullopt);
}

TEST(HandleInput, UnbufferedLineReadsKeepWholeCharacters) {
  InputPipe wide("\xc4\x80\xe2\x86\x92x\nrest");  // U+0100, U+2192, x
  wide.in.setBuffering(BufferMode::NoBuffering);
  // Without buffering the multi-byte characters are still read whole, and the line comes back
  // without its '\n'.
  EXPECT_EQ(hGetLocaleLine(wide.in), "\xc4\x80\xe2\x86\x92x");
}

TEST(HandleInput, MaybeReadNewlineTakesOneWaitingLineFeed) {
  InputPipe two("\n\nx", true);
  // The first of the two waiting line feeds is taken; the second is left for getChar.
  hMaybeReadNewline(two.in);
  EXPECT_EQ(two.in.getChar(), U'\n');
  hMaybeReadNewline(two.in);  // 'x' is left alone
  EXPECT_EQ(two.in.getChar(), U'x');
  // The write end is still open, so nothing is ready and the call returns without waiting for more
  // input.
  hMaybeReadNewline(two.in);  // nothing ready: no wait

  InputPipe ended("");
  // At the end of input the call returns without throwing.
  hMaybeReadNewline(ended.in);
}

}  // namespace
}  // namespace quenlo
