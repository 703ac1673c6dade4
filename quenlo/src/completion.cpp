/*
 * Completers get the text left of the cursor reversed, plus the text right of it. Each one finds
 * the word being completed, asks a word completer for alternatives, and escapes or quotes their
 * replacements so they read back as the same word. splitWord and splitAtQuote take the word off
 * the reversed text and undo its escapes; escapeReplacement puts escapes back, byte by byte.
 * listFiles lists the folder that the word's folder part names. completeFilename tries a quoted
 * word first and falls back to a plain one.
 */
#include "completion.hpp"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/show.hpp"
#include "platform/show_list.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace {

constexpr char32_t kBackslash = U'\\';
constexpr std::u32string_view kQuoteChars = U"\"'";

constexpr char32_t kFilenameBreakChars[] = {U' ', U'\t', U'\n', U'`', U'@', U'$', U'>',
                                            U'<', U'=',  U';',  U'|', U'&', U'{', U'('};

// The set is moved into the predicate, which owns it; a character breaks when it is in the set.
BreakTest memberOf(std::u32string chars) {
  return [chars = std::move(chars)](char32_t c) { return chars.find(c) != std::u32string::npos; };
}

std::string reversedToUtf8(std::u32string_view reversed) {
  std::string out;
  for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) platform::appendUtf8(out, *it);
  return out;
}

// Puts `escape` in front of each character that needs it. Works on the bytes, so that a
// replacement naming a file whose name is not UTF-8 keeps naming it.
Completion escapeReplacement(std::optional<char32_t> escape, const BreakTest& isBreak, Completion c) {
  if (!escape) return c;
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(c.replacement.data());
  const auto* end = p + c.replacement.size();
  while (p < end) {
    char32_t ch;
    std::size_t len;
    // A byte where no character is decoded is copied alone and never escaped.
    if (platform::detail::decodeOne(p, end, ch, len) != platform::detail::Utf8Step::Char) {
      out.push_back(static_cast<char>(*p++));
      continue;
    }
    if (ch == *escape || isBreak(ch)) platform::appendUtf8(out, *escape);
    out.append(reinterpret_cast<const char*>(p), len);
    p += len;
  }
  c.replacement = std::move(out);
  return c;
}

struct WordSplit {
  std::u32string word;       // in reading order
  std::u32string_view rest;  // reversed, from the character that ended the word
};

// Takes the word off the front of the reversed left text. An escape in front of a
// break character or of another escape joins that character to the word and goes.
WordSplit splitWord(std::optional<char32_t> escape, const BreakTest& isBreak, std::u32string_view left) {
  std::u32string reversedWord;
  std::size_t i = 0;
  while (i < left.size()) {
    char32_t c = left[i];
    if (escape && i + 1 < left.size() && left[i + 1] == *escape && (c == *escape || isBreak(c))) {
      reversedWord.push_back(c);
      i += 2;
    } else if (!isBreak(c)) {
      reversedWord.push_back(c);
      ++i;
    } else {
      // The break character is not taken; rest begins with it.
      break;
    }
  }
  std::reverse(reversedWord.begin(), reversedWord.end());
  return {std::move(reversedWord), left.substr(i)};
}

struct QuoteSplit {
  std::u32string reversedWord;
  std::u32string_view rest;  // after the quote
};

// Finds the nearest quote left of the cursor that no escape stands in front of.
std::optional<QuoteSplit> splitAtQuote(std::optional<char32_t> escape, std::u32string_view quotes,
                                       std::u32string_view text) {
  auto isQuote = [&](char32_t c) { return quotes.find(c) != std::u32string_view::npos; };
  QuoteSplit out;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = text[i];
    // An escaped quote or escape joins the word without its escape, as in splitWord.
    if (escape && i + 1 < text.size() && text[i + 1] == *escape && (c == *escape || isQuote(c))) {
      out.reversedWord.push_back(c);
      i += 2;
    } else if (isQuote(c)) {
      // rest starts after the quote, so the quote is not part of the text kept left of the word.
      out.rest = text.substr(i + 1);
      return out;
    } else {
      out.reversedWord.push_back(c);
      ++i;
    }
  }
  return std::nullopt;
}

// True when the text holds an even number of unescaped quotes, of any kind.
bool isUnquoted(std::optional<char32_t> escape, std::u32string_view quotes, std::u32string_view text) {
  bool unquoted = true;
  // Each unescaped quote flips the state, whatever its kind: a ' followed by a " counts as closed.
  while (auto split = splitAtQuote(escape, quotes, text)) {
    unquoted = !unquoted;
    text = split->rest;
  }
  return unquoted;
}

// Always the double quote, whichever quote opened the word.
Completion addQuotes(Completion c) {
  std::string quoted = "\"";
  quoted += c.replacement;
  // An unfinished alternative stays open, so a later completion goes on inside the quotes.
  if (c.isFinished) quoted += '"';
  c.replacement = std::move(quoted);
  return c;
}

std::string joinPath(const std::string& a, const std::string& b) {
  // An absolute b replaces a, as does any b after an empty a; a slash is added only when a lacks
  // one, so "src" and "x" give "src/x".
  if (a.empty() || (!b.empty() && b.front() == '/')) return b;
  if (b.empty()) return a;
  return a.back() == '/' ? a + b : a + "/" + b;
}

std::optional<std::string> homeDirectory() {
  // HOME is used when it is set and not empty; otherwise the user's entry in the password database
  // gives the home folder.
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir) {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

// The folder a path's folder part names: "" is the current folder, "~/" the home folder.
std::optional<std::string> fixPath(const std::string& dir) {
  // Only a leading "~/" is expanded; any other folder part, "~user/" among them, is used as typed.
  if (dir.empty()) return std::string("./");
  if (dir.starts_with("~/")) {
    std::optional<std::string> home = homeDirectory();
    if (!home) return std::nullopt;
    return joinPath(*home, dir.substr(2));
  }
  return dir;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names in the folder beginning with `prefix`, in the order the listing gives them.
std::optional<std::vector<std::string>> listFolder(const std::string& dir, std::string_view prefix) {
  // closedir runs on every way out, the error returns included.
  std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), &::closedir);
  if (!handle) return std::nullopt;
  std::vector<std::string> names;
  for (;;) {
    // errno is cleared before each readdir, because a null entry means either the end or an error
    // and only errno tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(handle.get());
    if (!entry) {
      if (errno != 0) return std::nullopt;
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !name.starts_with(prefix)) continue;
    names.emplace_back(name);
  }
  return names;
}

}  // namespace

const std::u32string_view filenameWordBreakChars(kFilenameBreakChars, std::size(kFilenameBreakChars));

// --- the record -------------------------------------------------------------

std::string showsPrec(int prec, const Completion& c) {
  std::string out = "Completion {replacement = " + platform::showStringLiteral(std::string_view(c.replacement)) +
                    ", display = " + platform::showStringLiteral(std::string_view(c.display)) +
                    ", isFinished = " + (c.isFinished ? "True}" : "False}");
  return platform::showParen(prec >= 11, std::move(out));
}

std::string show(const Completion& c) { return showsPrec(0, c); }

std::string show(const std::vector<Completion>& cs) {
  return platform::showList(cs, [](const Completion& c) { return show(c); });
}

std::ostream& operator<<(std::ostream& os, const Completion& c) { return os << show(c); }

Completion simpleCompletion(std::string text) {
  std::string display = text;
  return Completion{std::move(text), std::move(display), true};
}

// --- completers -------------------------------------------------------------

CompletionResult noCompletion(std::string_view left, std::string_view) { return {std::string(left), {}}; }

CompletionFunc completeWordWithPrevPrime(std::optional<char32_t> escape, BreakTest isBreak, WordCompleterWithPrev f) {
  return [escape, isBreak = std::move(isBreak), f = std::move(f)](std::string_view left, std::string_view) {
    std::u32string reversedLeft = platform::decodeUtf8(left);
    WordSplit split = splitWord(escape, isBreak, reversedLeft);
    // The text before the word stays reversed, both for f and in the result.
    std::string rest = platform::toUtf8(split.rest);
    std::vector<Completion> alternatives = f(rest, platform::toUtf8(split.word));
    // f sees the word without escapes; its replacements are escaped afterwards.
    for (Completion& c : alternatives) c = escapeReplacement(escape, isBreak, std::move(c));
    return CompletionResult{std::move(rest), std::move(alternatives)};
  };
}

CompletionFunc completeWordWithPrev(std::optional<char32_t> escape, std::u32string breakChars,
                                    WordCompleterWithPrev f) {
  return completeWordWithPrevPrime(escape, memberOf(std::move(breakChars)), std::move(f));
}

CompletionFunc completeWordPrime(std::optional<char32_t> escape, BreakTest isBreak, WordCompleter f) {
  return completeWordWithPrevPrime(escape, std::move(isBreak),
                                   [f = std::move(f)](const std::string&, const std::string& word) { return f(word); });
}

CompletionFunc completeWord(std::optional<char32_t> escape, std::u32string breakChars, WordCompleter f) {
  return completeWordPrime(escape, memberOf(std::move(breakChars)), std::move(f));
}

CompletionFunc completeQuotedWord(std::optional<char32_t> escape, std::u32string quotes, WordCompleter f,
                                  CompletionFunc fallback) {
  return [escape, quotes = std::move(quotes), f = std::move(f), fallback = std::move(fallback)](
             std::string_view left, std::string_view right) {
    std::u32string reversedLeft = platform::decodeUtf8(left);
    std::optional<QuoteSplit> split = splitAtQuote(escape, quotes, reversedLeft);
    // A quote with an odd number of quotes before it closes a quoted part rather than opening one,
    // so the fallback completes the word. Example: in `ls "my fi` no quote comes before the quote,
    // so f gets "my fi".
    if (!split || !isUnquoted(escape, quotes, split->rest)) return fallback(left, right);
    std::vector<Completion> alternatives = f(reversedToUtf8(split->reversedWord));
    BreakTest isQuote = memberOf(quotes);
    // Inside quotes only the escape and the quote characters are escaped, so a space stays as it
    // is; the quote is then added back in front.
    for (Completion& c : alternatives) c = addQuotes(escapeReplacement(escape, isQuote, std::move(c)));
    // The returned text stops before the quote, so the quote is replaced together with the word.
    return CompletionResult{platform::toUtf8(split->rest), std::move(alternatives)};
  };
}

CompletionResult completeFilename(std::string_view left, std::string_view right) {
  // Built once, on the first call; C++ makes the initialization of a local static safe when
  // threads race to it.
  static const CompletionFunc completer = [] {
    std::u32string breaks(kQuoteChars);
    breaks += filenameWordBreakChars;
    return completeQuotedWord(kBackslash, std::u32string(kQuoteChars), listFiles,
                              completeWord(kBackslash, std::move(breaks), listFiles));
  }();
  return completer(left, right);
}

std::vector<Completion> listFiles(const std::string& path) {
  // A path that holds NUL cannot be passed to the system calls, so it completes to nothing.
  if (path.find('\0') != std::string::npos) return {};
  std::size_t slash = path.rfind('/');
  // Example: "src/ma" gives the folder part "src/" and the prefix "ma"; "ma" alone gives an empty
  // folder part, which fixPath turns into "./".
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string prefix = slash == std::string::npos ? path : path.substr(slash + 1);

  // A folder that is missing, unreadable or under an unknown home offers nothing:
  // an error here would end the line read and lose what the user typed.
  std::optional<std::string> fixed = fixPath(dir);
  if (!fixed || !isDirectory(*fixed)) return {};
  std::optional<std::vector<std::string>> names = listFolder(*fixed, prefix);
  if (!names) return {};

  std::vector<Completion> out;
  out.reserve(names->size());
  for (std::string& name : *names) {
    bool folder = isDirectory(joinPath(*fixed, name));
    // The folder part is kept as typed, "~/" included, so only the name after it changes.
    std::string replacement = dir + name;
    if (folder && !replacement.ends_with('/')) replacement += '/';
    // A folder gets a slash and stays unfinished, so completion can go on into it; the display is
    // the bare name.
    out.push_back(Completion{std::move(replacement), std::move(name), !folder});
  }
  return out;
}

CompletionFunc fallbackCompletion(CompletionFunc first, CompletionFunc second) {
  return [first = std::move(first), second = std::move(second)](std::string_view left, std::string_view right) {
    CompletionResult result = first(left, right);
    // second runs only when first offers no alternative, and it gets the same text.
    if (!result.second.empty()) return result;
    return second(left, right);
  };
}

}  // namespace quenlo
