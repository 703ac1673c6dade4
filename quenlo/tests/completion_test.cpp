/*
 * Tests the completion builders on plain strings and on a real folder tree. A completer receives
 * the text left of the cursor, reversed by code point, and the text right of it. It returns the
 * left part it leaves untouched, still reversed, together with the candidates. completeLine feeds
 * a whole line this way, and Recorder stands in for the word completer so each test sees which
 * word was split out. listFiles and completeFilename run against a scratch folder that is also the
 * current folder and HOME.
 */
#include "completion.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "fs_fixture.hpp"
#include "platform/utf8.hpp"

using namespace quenlo;

namespace {

// The completer's view of a line with the cursor at its end.
std::string reversed(std::string_view line) {
  // Reversing code points rather than bytes keeps multi-byte characters valid UTF-8, as the "cp
  // été" case needs.
  std::u32string chars = platform::decodeUtf8(line);
  std::reverse(chars.begin(), chars.end());
  return platform::toUtf8(chars);
}

CompletionResult completeLine(const CompletionFunc& f, std::string_view line) { return f(reversed(line), ""); }

// A word completer that records its word and offers fixed alternatives.
struct Recorder {
  std::vector<Completion> offer;
  // Shared, so the copy captured in each returned function pushes into the vector the test reads.
  std::shared_ptr<std::vector<std::string>> words = std::make_shared<std::vector<std::string>>();
  WordCompleter fn() const {
    return [offer = offer, words = words](const std::string& w) {
      words->push_back(w);
      return offer;
    };
  }
};

std::vector<std::string> replacements(const std::vector<Completion>& cs) {
  std::vector<std::string> out;
  for (const Completion& c : cs) out.push_back(c.replacement);
  return out;
}

}  // namespace

TEST(Completion, OrdersFieldByFieldAndPrints) {
  // Candidates compare by replacement, then by display, then by isFinished with false first.
  Completion a{"ab", "x", false};
  EXPECT_LT(a, (Completion{"abc", "a", false}));
  EXPECT_LT(a, (Completion{"ab", "y", false}));
  EXPECT_LT(a, (Completion{"ab", "x", true}));
  EXPECT_LT((Completion{"z", "", false}), (Completion{"\xC3\xA9", "", false}));  // by code point
  EXPECT_EQ(simpleCompletion("s"), (Completion{"s", "s", true}));
  EXPECT_EQ(show(Completion{"a\"b", "a\\b", true}),
            "Completion {replacement = \"a\\\"b\", display = \"a\\\\b\", isFinished = True}");
  // Precedence 11 wraps the text in parentheses. A list joins its items with commas and no spaces.
  EXPECT_EQ(showsPrec(11, Completion{"", "", false}),
            "(Completion {replacement = \"\", display = \"\", isFinished = False})");
  EXPECT_EQ(show(std::vector<Completion>{simpleCompletion("a"), simpleCompletion("b")}),
            "[Completion {replacement = \"a\", display = \"a\", isFinished = True},"
            "Completion {replacement = \"b\", display = \"b\", isFinished = True}]");
}

TEST(Completion, NoCompletionKeepsTheWholeLeftText) {
  // The right text is ignored, and the whole reversed left text comes back untouched, with no
  // candidates.
  EXPECT_EQ(noCompletion(reversed("abc"), "xyz"), (CompletionResult{"cba", {}}));
}

TEST(Completion, WordSplitsAtBreakCharactersAndEscapes) {
  struct Case {
    std::optional<char32_t> escape;
    std::string line, word, rest;
  } cases[] = {
      {std::nullopt, "ls fo", "fo", "ls "},
      {std::nullopt, "ls ", "", "ls "},
      {std::nullopt, "", "", ""},
      {std::nullopt, "my\\ fi", "fi", "my\\ "},
      {U'\\', "my\\ fi", "my fi", ""},
      {U'\\', "a\\\\", "a\\", ""},
      {U'\\', "a\\b", "a\\b", ""},
      {U'\\', "x\\\\ y", "x\\ y", ""},  // from the cursor, the space pairs with the backslash
      {U'\\', "cp \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "cp "},
  };
  for (const auto& c : cases) {
    Recorder rec;
    CompletionResult r = completeLine(completeWord(c.escape, U" ", rec.fn()), c.line);
    ASSERT_EQ(rec.words->size(), 1u);
    EXPECT_EQ(rec.words->front(), c.word) << c.line;
    EXPECT_EQ(r.first, reversed(c.rest)) << c.line;
  }
}

TEST(Completion, WithPrevGetsTheRemainingText) {
  std::string seenRest, seenWord;
  auto f = completeWordWithPrev(std::nullopt, U" ", [&](const std::string& rest, const std::string& word) {
    seenRest = rest;
    seenWord = word;
    return std::vector<Completion>{};
  });
  completeLine(f, "copy notes ma");
  // The remaining text reaches the function still reversed, while the word is in reading order.
  EXPECT_EQ(seenRest, reversed("copy notes "));
  EXPECT_EQ(seenWord, "ma");
}

TEST(Completion, ReplacementsAreEscapedButNotTheirDisplay) {
  Recorder rec{{Completion{"my file", "my file", true}, Completion{"a\\b", "a\\b", false}}};
  CompletionResult r = completeLine(completeWord(U'\\', U" ", rec.fn()), "my\\ fi");
  // With the escape, each blank or backslash in a replacement gets a backslash in front; display
  // keeps the plain text.
  EXPECT_EQ(r.second, (std::vector<Completion>{{"my\\ file", "my file", true}, {"a\\\\b", "a\\b", false}}));

  CompletionResult plain = completeLine(completeWord(std::nullopt, U" ", rec.fn()), "fi");
  EXPECT_EQ(plain.second, rec.offer);

  // completeWordPrime takes a predicate in place of a set of break characters. Here digits break
  // words, so the 1 in "a1b" is escaped with %.
  auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
  Recorder digits{{simpleCompletion("a1b")}};
  EXPECT_EQ(replacements(completeLine(completeWordPrime(U'%', isDigit, digits.fn()), "x").second),
            std::vector<std::string>{"a%1b"});
}

TEST(Completion, QuotedWordReachesBackToTheOpeningQuote) {
  const std::optional<char32_t> esc = U'\\';
  struct Case {
    std::string line;
    bool quoted;  // otherwise the fallback runs
    std::string word, rest;
  } cases[] = {
      {"ls \"My Doc", true, "My Doc", "ls "},
      {"cat 'no", true, "no", "cat "},
      {"a \"b\" c", false, "", ""},
      {"ls \\\"x", false, "", ""},
      {"ls \"a\\\"b", true, "a\"b", "ls "},
      {"x 'a\" b", false, "", ""},  // any two quotes pair up
      {"plain", false, "", ""},
  };
  // An open quote is one that is not escaped and not closed by a later quote, and quotes of either
  // kind pair with each other. Inside an open quote, blanks stay in the word and an escaped quote
  // loses its backslash. With no open quote, the fallback's result is returned as it stands.
  for (const auto& c : cases) {
    Recorder rec{{simpleCompletion("w")}};
    bool fellBack = false;
    CompletionFunc fallback = [&](std::string_view, std::string_view) {
      fellBack = true;
      return CompletionResult{"F", {}};
    };
    CompletionResult r = completeLine(completeQuotedWord(esc, U"\"'", rec.fn(), fallback), c.line);
    EXPECT_EQ(fellBack, !c.quoted) << c.line;
    if (c.quoted) {
      ASSERT_EQ(rec.words->size(), 1u) << c.line;
      EXPECT_EQ(rec.words->front(), c.word) << c.line;
      EXPECT_EQ(r.first, reversed(c.rest)) << c.line;
    } else {
      EXPECT_EQ(r.first, "F") << c.line;
    }
  }
}

TEST(Completion, QuotedAlternativesGetDoubleQuotesAndNoFallback) {
  Recorder rec{{Completion{"say \"hi\"", "say", true}, Completion{"dir/", "dir", false}}};
  bool fellBack = false;
  CompletionFunc fallback = [&](std::string_view l, std::string_view r) {
    fellBack = true;
    return noCompletion(l, r);
  };
  CompletionResult r = completeLine(completeQuotedWord(U'\\', U"\"'", rec.fn(), fallback), "'s");
  // Although the word opened with a single quote, each replacement starts with a double quote and
  // escapes its inner double quotes. Only finished ones get a closing quote, so "dir/" stays open.
  EXPECT_EQ(r.second, (std::vector<Completion>{{"\"say \\\"hi\\\"\"", "say", true}, {"\"dir/", "dir", false}}));

  Recorder none;
  // A quoted word with no candidates yields an empty list without calling the fallback.
  r = completeLine(completeQuotedWord(U'\\', U"\"'", none.fn(), fallback), "\"nothing");
  EXPECT_TRUE(r.second.empty());
  EXPECT_FALSE(fellBack);
}

TEST(Completion, FallbackTakesTheSecondResultWhole) {
  CompletionFunc empty = [](std::string_view, std::string_view) { return CompletionResult{"first", {}}; };
  CompletionFunc some = [](std::string_view, std::string_view) {
    return CompletionResult{"second", {simpleCompletion("s")}};
  };
  // When the first completer has no candidates, the second's result is taken together with its own
  // untouched text. When the first has some, its result stands.
  EXPECT_EQ(fallbackCompletion(empty, some)("l", "r"), some("l", "r"));
  EXPECT_EQ(fallbackCompletion(some, empty)("l", "r"), some("l", "r"));
  EXPECT_EQ(fallbackCompletion(empty, empty)("l", "r").first, "first");
}

TEST(Completion, FilenameBreakCharacters) {
  EXPECT_EQ(filenameWordBreakChars, std::u32string_view(U" \t\n`@$><=;|&{("));
}

// File names against a real tree; the current folder and HOME point into it.
class FileCompletion : public quenlo::testing::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    oldCwd_ = std::filesystem::current_path();
    // Relative names resolve in the tree, and HOME points at root/home so "~/" lands there.
    // TearDown puts both back, unsetting HOME if it was unset before.
    std::filesystem::current_path(root_);
    if (const char* h = std::getenv("HOME")) oldHome_ = h;
    ::setenv("HOME", path("home").c_str(), 1);
    makeDir("home");
    write("home/notes", "");
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    if (oldHome_) {
      ::setenv("HOME", oldHome_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    ScratchDir::TearDown();
  }
  static std::vector<Completion> sorted(std::vector<Completion> cs) {
    std::sort(cs.begin(), cs.end());
    return cs;
  }

  std::filesystem::path oldCwd_;
  std::optional<std::string> oldHome_;
};

TEST_F(FileCompletion, ListsTheFolderOfThePath) {
  makeDir("My Documents");
  write("My Doc.txt", "");
  write(".hidden", "");
  makeDir("sub/inner");
  write("sub/file", "");
  write("sub/other", "");
  std::filesystem::create_symlink("sub", path("link"));

  // Folders, the symlink to sub included, get a trailing slash and stay unfinished, while files
  // are finished. Dot files are listed for an empty prefix.
  EXPECT_EQ(sorted(listFiles("")), (std::vector<Completion>{{".hidden", ".hidden", true},
                                                            {"My Doc.txt", "My Doc.txt", true},
                                                            {"My Documents/", "My Documents", false},
                                                            {"home/", "home", false},
                                                            {"link/", "link", false},
                                                            {"sub/", "sub", false}}));
  // The replacement keeps the typed folder part; the display shows only the name.
  EXPECT_EQ(sorted(listFiles("sub/")),
            (std::vector<Completion>{
                {"sub/file", "file", true}, {"sub/inner/", "inner", false}, {"sub/other", "other", true}}));
  EXPECT_EQ(listFiles("sub/f"), (std::vector<Completion>{{"sub/file", "file", true}}));
  EXPECT_EQ(listFiles(path("sub/o")), (std::vector<Completion>{{path("sub/other"), "other", true}}));
  // "~/" is read as HOME for the listing but kept as typed in the replacement.
  EXPECT_EQ(listFiles("~/"), (std::vector<Completion>{{"~/notes", "notes", true}}));
  EXPECT_EQ(listFiles("~/no"), (std::vector<Completion>{{"~/notes", "notes", true}}));
  // A missing folder, a file used as a folder and a name with an embedded NUL each give no
  // candidates.
  EXPECT_TRUE(listFiles("nosuch/x").empty());
  EXPECT_TRUE(listFiles("My Doc.txt/x").empty());
  EXPECT_TRUE(listFiles(std::string("sub\0/", 5)).empty());

  std::vector<Completion> root = listFiles("/");
  // Only /usr is looked for, since the rest of / varies between machines.
  EXPECT_NE(std::find(root.begin(), root.end(), Completion{"/usr/", "usr", false}), root.end());
}

TEST_F(FileCompletion, TildeWithAUserNameIsNotExpanded) {
  makeDir("~user");
  write("~user/x1", "");
  // Only a bare ~ stands for HOME; "~user" is looked up as an ordinary folder in the current one.
  EXPECT_EQ(listFiles("~user/x"), (std::vector<Completion>{{"~user/x1", "x1", true}}));
}

TEST_F(FileCompletion, UnreadableFolderOrNoHomeOffersNothing) {
  std::string locked = makeDir("locked");
  write("locked/f", "");
  ::chmod(locked.c_str(), 0311);  // may be entered, not listed
  asUnprivileged(
      [] { return listFiles("locked/").empty() && completeFilename(reversed("ls locked/"), "").second.empty(); });

  // The check below runs only when the effective user id is 0.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a user without an account entry";
  asUnprivileged(
      [] {
        ::unsetenv("HOME");
        return listFiles("~/").empty();
      },
      54321);
}

TEST_F(FileCompletion, FilenamesAreQuotedOrEscaped) {
  makeDir("My Documents");
  write("My Doc.txt", "");
  write("My File", "");
  write("notes", "");
  write("say\"hi", "");
  write("back\\slash", "");
  write("\"xq", "");
  makeDir("my dir");
  write("my dir/file", "");

  struct Case {
    std::string line;
    std::string rest;
    std::vector<Completion> alternatives;
  } cases[] = {
      {"ls \"My Doc", "ls ", {{"\"My Doc.txt\"", "My Doc.txt", true}, {"\"My Documents/", "My Documents", false}}},
      {"cat 'no", "cat ", {{"\"notes\"", "notes", true}}},
      {"ls My\\ F", "ls ", {{"My\\ File", "My File", true}}},
      {"ls My",
       "ls ",
       {{"My\\ Doc.txt", "My Doc.txt", true},
        {"My\\ Documents/", "My Documents", false},
        {"My\\ File", "My File", true}}},
      {"cat my\\ dir/fi", "cat ", {{"my\\ dir/file", "file", true}}},
      {"x=sa", "x=", {{"say\\\"hi", "say\"hi", true}}},
      {"ls \\\"x", "ls ", {{"\\\"xq", "\"xq", true}}},
      {"ls \"sa", "ls ", {{"\"say\\\"hi\"", "say\"hi", true}}},
      {"rm ba", "rm ", {{"back\\\\slash", "back\\slash", true}}},
      {"a \"b\" no", "a \"b\" ", {{"notes", "notes", true}}},
  };
  // "=" is a break character, so "x=sa" leaves "x=" untouched. A quote closed earlier, as in "a
  // \"b\" no", makes the word plain, so "notes" comes back unquoted. An escaped quote is part of
  // the name and stays escaped in the replacement.
  for (const auto& c : cases) {
    CompletionResult r = completeFilename(reversed(c.line), "");
    EXPECT_EQ(r.first, reversed(c.rest)) << c.line;
    EXPECT_EQ(sorted(r.second), c.alternatives) << c.line;
  }
  EXPECT_EQ(completeFilename("", "").second.size(), 9u);  // the whole folder, "home" included
}
