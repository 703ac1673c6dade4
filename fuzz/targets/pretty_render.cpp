// The pretty-printer on random documents. Rendering completes in every mode; every mode
// prints the same words in the same order (a choice between layouts only moves line
// breaks and blanks); one-line mode prints one line; left mode starts every line at
// column 0; and a sep of words in page mode is one line exactly when it fits the ribbon.
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "pretty/annotated.hpp"

namespace {

using namespace pretty::annotated;
using D = Doc<int>;

constexpr std::size_t kMaxOps = 300;

std::string word(fuzz::Input& in) {
  std::string w(in.below(4) + 1, 'a');
  for (char& c : w) c = static_cast<char>('a' + in.below(26));
  return w;
}

// The document's words: the rendering without its blanks, line feeds and zig-zag fold
// markers.
std::string wordsOf(std::string s) {
  std::erase_if(s, [](char c) { return c == ' ' || c == '\n' || c == '/' || c == '\\'; });
  return s;
}

// Builds a document from the input by a small stack machine: push words and empties,
// and join the top of the stack with the combinators.
D buildDoc(fuzz::Input& in) {
  std::vector<D> stack;
  auto pop = [&] {
    D d = stack.back();
    stack.pop_back();
    return d;
  };
  for (std::size_t op = 0; op < kMaxOps && !in.empty(); ++op) {
    std::size_t code = in.below(12);
    if (code <= 2 || stack.size() < 2) {
      stack.push_back(code == 0 ? empty<int>() : text<int>(word(in)));
      continue;
    }
    if (code <= 6) {
      D q = pop(), p = pop();
      stack.push_back(code == 3 ? p + q : code == 4 ? (p & q) : code == 5 ? (p | q) : (p ^ q));
    } else if (code == 7) {
      stack.push_back(nest<int>(static_cast<std::int64_t>(in.below(12)) - 2, pop()));
    } else if (code == 8) {
      D q = pop(), p = pop();
      stack.push_back(hang<int>(p, static_cast<std::int64_t>(in.below(6)), q));
    } else {
      std::size_t n = std::min(stack.size(), in.below(5) + 1);
      std::vector<D> items(stack.end() - static_cast<std::ptrdiff_t>(n), stack.end());
      stack.resize(stack.size() - n);
      stack.push_back(code == 9 ? sep(items) : code == 10 ? fsep(items) : in.flag() ? cat(items) : fcat(items));
    }
  }
  return vcat(stack);
}

void checkSepModel(fuzz::Input& in) {
  std::vector<D> docs;
  std::vector<std::string> words;
  std::size_t oneLine = 0;
  for (std::size_t n = in.below(8); n > 0; --n) {
    words.push_back(word(in));
    docs.push_back(text<int>(words.back()));
    oneLine += words.back().size() + (words.size() > 1 ? 1 : 0);
  }
  std::int64_t lineLength = static_cast<std::int64_t>(in.below(40));
  std::string joined;
  bool fits = oneLine <= static_cast<std::size_t>(lineLength);
  for (const std::string& w : words) joined += (joined.empty() ? "" : fits ? " " : "\n") + w;
  std::string got = renderStyle(Style{Mode::PageMode, lineLength, 1.0f}, sep(docs));
  fuzz::check(got == joined, "sep is one line exactly when it fits",
              "width " + std::to_string(lineLength) + ": " + fuzz::quoted(got) + " vs " + fuzz::quoted(joined));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  std::int64_t lineLength = static_cast<std::int64_t>(in.below(120));
  float ribbons = 0.5f + static_cast<float>(in.below(8)) / 2;
  checkSepModel(in);
  D doc = buildDoc(in);

  std::string page = renderStyle(Style{Mode::PageMode, lineLength, ribbons}, doc);
  std::string zigzag = renderStyle(Style{Mode::ZigZagMode, lineLength, ribbons}, doc);
  std::string left = renderStyle(Style{Mode::LeftMode, lineLength, ribbons}, doc);
  std::string oneLine = renderStyle(Style{Mode::OneLineMode, lineLength, ribbons}, doc);
  if constexpr (fuzz::mutant) {
    if (page.size() > 2) page.erase(page.size() / 2, 1);
  }

  std::string words = wordsOf(oneLine);
  std::string detail = "page " + fuzz::quoted(page) + "\none line " + fuzz::quoted(oneLine);
  fuzz::check(wordsOf(page) == words, "page mode prints the words of one-line mode", detail);
  fuzz::check(wordsOf(zigzag) == words, "zig-zag mode prints the same words", fuzz::quoted(zigzag));
  fuzz::check(wordsOf(left) == words, "left mode prints the same words", fuzz::quoted(left));
  fuzz::check(oneLine.find('\n') == std::string::npos, "one-line mode prints one line", fuzz::quoted(oneLine));
  fuzz::check(left.find("\n ") == std::string::npos && (left.empty() || left[0] != ' '),
              "left mode starts every line at column 0", fuzz::quoted(left));
  return 0;
}
