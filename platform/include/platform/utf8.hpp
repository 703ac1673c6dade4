#pragma once
// UTF-8 encoding, and decoding that never fails: every byte that does not start a
// well-formed sequence becomes one U+FFFD, and decoding moves on by that one byte.
#include <cstddef>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)
namespace platform {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Appends the UTF-8 form of c; a value that is no scalar value (a surrogate or
// above U+10FFFF) is written as U+FFFD.
void appendUtf8(std::string& out, char32_t c);
std::string toUtf8(std::u32string_view text);
std::string toUtf8(char32_t c);

// Decodes a whole byte string.
std::u32string decodeUtf8(std::string_view bytes);

// The length of the longest beginning of bytes that is well-formed UTF-8.
std::size_t validUtf8Prefix(std::string_view bytes);

// Appends bytes to out as well-formed UTF-8: every byte that does not start a
// well-formed sequence becomes one U+FFFD, as decoding would read it.
void appendRepairedUtf8(std::string& out, std::string_view bytes);

// The bytes repaired as appendRepairedUtf8 does; well-formed text is returned as it is.
std::string repairUtf8(std::string bytes);

// Decodes bytes that arrive in pieces: a sequence cut at the end of one piece
// is completed by the next instead of turning into replacement characters.
class Utf8Decoder {
 public:
  // Decodes what it can and keeps an incomplete trailing sequence for later.
  void feed(std::string_view bytes, std::u32string& out);
  // Ends the input: each byte still held becomes one U+FFFD.
  void finish(std::u32string& out);
  bool hasPending() const { return pendingSize_ != 0; }

 private:
  unsigned char pending_[4] = {};
  std::size_t pendingSize_ = 0;
};

namespace detail {
// Result of looking at the bytes at one position.
enum class Utf8Step { Char, Invalid, Incomplete };
// Decodes one sequence from [p, end). On Char, sets c and len; on Invalid the caller
// emits U+FFFD and skips one byte; Incomplete means a valid prefix ran into end.
Utf8Step decodeOne(const unsigned char* p, const unsigned char* end, char32_t& c, std::size_t& len);
}  // namespace detail

}  // namespace platform
#pragma GCC visibility pop
