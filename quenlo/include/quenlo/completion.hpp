#pragma once
// Completers: they split the text around the cursor into the word to complete and
// the text that stays, and offer alternatives for the word.
//
// Texts are UTF-8. The text left of the cursor travels reversed by code points (the
// character just before the cursor first), in the argument and in the remaining text.
#include <compare>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)
namespace quenlo {

// One alternative: what replaces the word, what a listing shows, and whether the
// word is complete (a space follows it); for file names false exactly for folders.
struct Completion {
  std::string replacement;
  std::string display;
  bool isFinished = false;

  // Field by field; UTF-8 byte order is code point order.
  friend auto operator<=>(const Completion&, const Completion&) = default;
  friend bool operator==(const Completion&, const Completion&) = default;
};

std::string showsPrec(int prec, const Completion& c);
std::string show(const Completion& c);
std::string show(const std::vector<Completion>& cs);
std::ostream& operator<<(std::ostream& os, const Completion& c);

// The remaining text (reversed) and the alternatives, in the order offered.
using CompletionResult = std::pair<std::string, std::vector<Completion>>;

// A completer: (text left of the cursor reversed, text right of the cursor).
using CompletionFunc = std::function<CompletionResult(std::string_view left, std::string_view right)>;

// Alternatives for a word (in reading order, escapes removed).
using WordCompleter = std::function<std::vector<Completion>(const std::string& word)>;
// The same, also given the remaining text (reversed) in front of the word.
using WordCompleterWithPrev =
    std::function<std::vector<Completion>(const std::string& remaining, const std::string& word)>;
using BreakTest = std::function<bool(char32_t)>;

// The 14 characters that end an unquoted file name.
extern const std::u32string_view filenameWordBreakChars;

Completion simpleCompletion(std::string text);

// Offers nothing and keeps the whole left text.
CompletionResult noCompletion(std::string_view left, std::string_view right);

CompletionFunc completeWord(std::optional<char32_t> escape, std::u32string breakChars, WordCompleter f);
CompletionFunc completeWordPrime(std::optional<char32_t> escape, BreakTest isBreak, WordCompleter f);
CompletionFunc completeWordWithPrev(std::optional<char32_t> escape, std::u32string breakChars, WordCompleterWithPrev f);
CompletionFunc completeWordWithPrevPrime(std::optional<char32_t> escape, BreakTest isBreak, WordCompleterWithPrev f);

// Completes inside an open quote; falls back to `fallback` when the cursor is not in one.
CompletionFunc completeQuotedWord(std::optional<char32_t> escape, std::u32string quotes, WordCompleter f,
                                  CompletionFunc fallback);

// File names, quoted or with backslash escapes.
CompletionResult completeFilename(std::string_view left, std::string_view right);

// Entries of the path's folder that begin with its last component; folders end in "/"
// and are not finished. A folder that is missing or cannot be read gives no entries.
std::vector<Completion> listFiles(const std::string& path);

// Tries `first`; when it offers nothing, answers with `second`'s whole result.
CompletionFunc fallbackCompletion(CompletionFunc first, CompletionFunc second);

}  // namespace quenlo
#pragma GCC visibility pop
