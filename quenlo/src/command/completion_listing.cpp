#include "command/completion_listing.hpp"

#include <algorithm>

#include "platform/utf8.hpp"
#include "quenlo_wcwidth.h"

namespace quenlo {

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void appendCaret(std::string& out, char32_t c) {
  if (c >= 0x80) {
    out += "M-";
    c -= 0x80;
  }
  out += '^';
  out += static_cast<char>(c ^ 0x40);
}

// The width of a character as part of a grapheme: marks join the grapheme before
// them and add nothing; characters without a width take no cell.
std::int64_t charWidth(char32_t c) {
  if (isCombiningChar(c)) return 0;
  const std::int32_t w = quenlo_wcwidth_wide(static_cast<std::int32_t>(c));  // [wide] as drawn today
  return w < 0 ? 0 : w;
}

}  // namespace

std::string caretNotation(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : platform::decodeUtf8(text)) {
    if (isControl(c)) {
      appendCaret(out, c);
    } else {
      platform::appendUtf8(out, c);
    }
  }
  return out;
}

ListedWord listedWord(std::string_view display) {
  ListedWord word;
  word.text.reserve(display.size());
  for (char32_t c : platform::decodeUtf8(display)) {
    if (isControl(c)) {
      const std::size_t before = word.text.size();
      appendCaret(word.text, c);
      word.width += static_cast<std::int64_t>(word.text.size() - before);
    } else {
      platform::appendUtf8(word.text, c);
      word.width += charWidth(c);
    }
  }
  return word;
}

std::string padWords(std::int64_t columnWidth, const std::vector<ListedWord>& row) {
  std::string out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    out += row[i].text;
    if (i + 1 < row.size() && columnWidth > row[i].width) {
      out.append(static_cast<std::size_t>(columnWidth - row[i].width), ' ');
    }
  }
  return out;
}

std::vector<std::vector<ListedWord>> splitIntoGroups(std::int64_t cols, const std::vector<ListedWord>& words) {
  const auto n = static_cast<std::int64_t>(words.size());
  const std::int64_t columns = std::max<std::int64_t>(cols, 1);
  const std::int64_t rows = n / columns + (n % columns == 0 ? 0 : 1);
  std::vector<std::vector<ListedWord>> out(static_cast<std::size_t>(rows));
  for (std::int64_t i = 0; i < n; ++i)
    out[static_cast<std::size_t>(i % rows)].push_back(words[static_cast<std::size_t>(i)]);
  return out;
}

std::vector<std::string> makeLines(const std::vector<ListedWord>& words, const Layout& layout) {
  std::vector<std::string> lines;
  if (words.empty()) return lines;
  const std::int64_t widest =
      std::max_element(words.begin(), words.end(), [](const ListedWord& a, const ListedWord& b) {
        return a.width < b.width;
      })->width;
  const std::int64_t width = layout.width;
  const std::int64_t columnWidth = std::min(width, widest + 2);
  if (columnWidth >= width) {
    lines.reserve(words.size());
    for (const ListedWord& w : words) lines.push_back(w.text);
    return lines;
  }
  for (const auto& row : splitIntoGroups(width / columnWidth, words)) lines.push_back(padWords(columnWidth, row));
  return lines;
}

std::u32string possibilitiesQuestion(std::size_t n) {
  std::u32string text = U"Display all ";
  for (char c : std::to_string(n)) text += static_cast<char32_t>(c);
  return text + U" possibilities? (y or n)";
}

}  // namespace quenlo
