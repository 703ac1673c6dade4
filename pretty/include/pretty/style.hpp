#pragma once
// How a document is laid out: the mode, the page width and the ribbons per line. Shared
// by plain and annotated documents, and light enough for either header.
#include <cstdint>
#include <iosfwd>
#include <string>

#pragma GCC visibility push(default)
namespace pretty::annotated {

enum class Mode { PageMode, ZigZagMode, LeftMode, OneLineMode };

struct Style {
  Mode mode = Mode::PageMode;
  std::int64_t lineLength = 100;
  float ribbonsPerLine = 1.5f;
  bool operator==(const Style&) const = default;
};
// The default style.
inline constexpr Style style{};

std::string showsPrec(int prec, Mode m);
inline std::string show(Mode m) { return showsPrec(0, m); }
std::ostream& operator<<(std::ostream& os, Mode m);
std::string showsPrec(int prec, const Style& s);
inline std::string show(const Style& s) { return showsPrec(0, s); }
std::ostream& operator<<(std::ostream& os, const Style& s);

}  // namespace pretty::annotated
#pragma GCC visibility pop
