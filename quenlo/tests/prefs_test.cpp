/*
 * Tests the preferences record and its reading. It checks the record's printed form, reading
 * enumerations and lists back from their printed forms, key-binding lookup, and readPrefs on files
 * written into a scratch folder. The PrefsFile fixture saves LC_ALL, LC_CTYPE and LANG before each
 * test, sets a UTF-8 locale, and restores or unsets them afterwards. File tests compare the result
 * with defaultPrefs altered by only the fields the file should set, so any stray change also
 * fails.
 */
#include "prefs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <functional>
#include <limits>

#include "fs_fixture.hpp"

using namespace quenlo;

namespace {

// A name that fails to parse is reported as a test failure and replaced by '?' so the test can go
// on.
Key key(std::string_view name) {
  std::optional<Key> k = parseKey(name);
  EXPECT_TRUE(k) << name;
  return k.value_or(simpleChar(U'?'));
}

}  // namespace

TEST(Prefs, DefaultsPrintInFull) {
  // A default-constructed Prefs equals defaultPrefs.
  EXPECT_EQ(Prefs{}, defaultPrefs);
  EXPECT_EQ(show(defaultPrefs),
            "Prefs {bellStyle = AudibleBell, editMode = Emacs, maxHistorySize = Just 100, "
            "historyDuplicates = AlwaysAdd, completionType = ListCompletion, completionPaging = True, "
            "completionPromptLimit = Just 100, listCompletionsImmediately = True, customBindings = fromList [], "
            "customKeySequences = []}");
}

TEST(Prefs, PrintsEveryField) {
  Prefs p;
  p.bellStyle = BellStyle::NoBell;
  p.editMode = EditMode::Vi;
  // A negative number prints in parentheses, as Just (-3).
  p.maxHistorySize = -3;
  p.historyDuplicates = HistoryDuplicates::IgnoreConsecutive;
  p.completionType = CompletionType::MenuCompletion;
  p.completionPaging = false;
  p.completionPromptLimit = std::nullopt;
  p.listCompletionsImmediately = false;
  // The map prints ctrl-a before f1, in the map's own order, not in the order written here.
  p.customBindings = {{key("f1"), {key("up"), key("a")}}, {key("ctrl-a"), {}}};
  // In the printed form the ESC byte shows as \ESC and the quote is escaped.
  p.customKeySequences = {{"xterm", "\x1b[A", key("up")}, {std::nullopt, "q\"", key("f1")}};
  // Precedence 11 wraps the whole record in parentheses; plain show does not.
  EXPECT_EQ(showsPrec(11, p),
            "(Prefs {bellStyle = NoBell, editMode = Vi, maxHistorySize = Just (-3), "
            "historyDuplicates = IgnoreConsecutive, completionType = MenuCompletion, completionPaging = False, "
            "completionPromptLimit = Nothing, listCompletionsImmediately = False, "
            "customBindings = fromList [(ctrl-a,[]),(f1,[Up,a])], "
            "customKeySequences = [(Just \"xterm\",\"\\ESC[A\",Up),(Nothing,\"q\\\"\",f1)]})");
  EXPECT_EQ(show(HistoryDuplicates::IgnoreAll), "IgnoreAll");
}

TEST(Prefs, EnumerationsReadBackFromTheirPrintedForms) {
  // Reading skips spaces and wrapping parentheses and ignores any text after the value. Matching
  // is case-sensitive, so "visualbell" fails.
  EXPECT_EQ(readValue<BellStyle>(" ( VisualBell ) rest"), BellStyle::VisualBell);
  EXPECT_EQ(readValue<BellStyle>("visualbell"), std::nullopt);
  EXPECT_EQ(readValue<CompletionType>("MenuCompletion,"), CompletionType::MenuCompletion);
  EXPECT_EQ(readValue<std::vector<EditMode>>(" [ Vi , (Emacs) ] x"),
            (std::vector<EditMode>{EditMode::Vi, EditMode::Emacs}));
  EXPECT_EQ(readValue<std::vector<EditMode>>("[ ]"), std::vector<EditMode>{});
  // These fail: a trailing comma, a missing "]", a bare element with no brackets, and elements
  // with no comma between them.
  for (const char* bad : {"[Vi,]", "[Vi", "Vi", "[Vi Emacs]"})
    EXPECT_EQ(readValue<std::vector<EditMode>>(bad), std::nullopt) << bad;

  std::vector<HistoryDuplicates> all = {HistoryDuplicates::AlwaysAdd, HistoryDuplicates::IgnoreConsecutive,
                                        HistoryDuplicates::IgnoreAll};
  EXPECT_EQ(show(all), "[AlwaysAdd,IgnoreConsecutive,IgnoreAll]");
  // Printing and then reading gives back the same list.
  EXPECT_EQ(readValue<std::vector<HistoryDuplicates>>(show(all)), all);
  EXPECT_EQ(show(std::vector<Prefs>{defaultPrefs, defaultPrefs}),
            "[" + show(defaultPrefs) + "," + show(defaultPrefs) + "]");
}

TEST(Prefs, LookupFollowsTheBindings) {
  Prefs p;
  p.customBindings = {{key("f1"), {key("up"), key("down")}}, {key("ctrl-a"), {}}};
  EXPECT_EQ(lookupKeyBinding(key("f1"), p), (std::vector<Key>{key("up"), key("down")}));
  EXPECT_EQ(lookupKeyBinding(key("ctrl-a"), p), std::vector<Key>{});
  // A key with no binding maps to itself. A key bound to nothing maps to an empty list.
  EXPECT_EQ(lookupKeyBinding(key("meta-f1"), p), std::vector<Key>{key("meta-f1")});
}

// The preferences file, read under a UTF-8 locale unless a test says otherwise.
class PrefsFile : public quenlo::testing::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    // Each variable is saved as nullopt when unset, so TearDown can tell "unset" apart from
    // "empty".
    for (const char* var : kVars) {
      const char* v = std::getenv(var);
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    // LC_ALL and LC_CTYPE are set to empty strings, which leaves LANG=C.UTF-8 to choose the
    // coding.
    setLocale("", "", "C.UTF-8");
  }
  void TearDown() override {
    // `saved_` follows the order of kVars, so index i restores the variable saved at index i.
    for (std::size_t i = 0; i < std::size(kVars); ++i) {
      if (saved_[i]) {
        ::setenv(kVars[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kVars[i]);
      }
    }
    ScratchDir::TearDown();
  }
  // The arguments follow kVars order. An empty string sets the variable to empty; it does not
  // remove it.
  static void setLocale(const char* all, const char* ctype, const char* lang) {
    const char* values[] = {all, ctype, lang};
    for (std::size_t i = 0; i < std::size(kVars); ++i) ::setenv(kVars[i], values[i], 1);
  }
  // Writes `bytes` to the file "prefs" in the scratch folder and reads preferences from that path.
  Prefs read(const std::string& bytes) { return readPrefs(write("prefs", bytes)); }
  // The file sets `field` to `expected` and leaves every other field at its default.
  template <class T>
  void expectOnly(const std::string& file, T Prefs::*field, const T& expected) {
    Prefs p = read(file);
    EXPECT_EQ(p.*field, expected) << file;
    // The checked field is put back to its default, so the whole record must then equal the
    // defaults.
    p.*field = defaultPrefs.*field;
    EXPECT_EQ(p, defaultPrefs) << file;
  }

  static constexpr const char* kVars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(PrefsFile, NothingToReadGivesDefaults) {
  std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& p :
       {path("missing"), write("empty", ""), write("blank", "\n  \n\t\r\n"), makeDir("dir"), fifo}) {
    EXPECT_EQ(readPrefs(p), defaultPrefs) << p;
  }
  std::string secret = write("secret", "bellstyle: NoBell\n");
  ::chmod(secret.c_str(), 0);
  asUnprivileged([&] { return readPrefs(secret) == defaultPrefs; });
}

TEST_F(PrefsFile, PlainSettingsReadByTheValueRules) {
  using Change = std::function<void(Prefs&)>;
  auto bell = [](BellStyle b) -> Change { return [b](Prefs& p) { p.bellStyle = b; }; };
  auto maxHist = [](std::optional<std::int64_t> n) -> Change { return [n](Prefs& p) { p.maxHistorySize = n; }; };
  // The file should leave every field at its default.
  const Change none = [](Prefs&) {};
  // Keys ignore case, spaces around them (Unicode ones too) and a trailing CR, but values are
  // case-sensitive. Parentheses around a value are allowed and text after it is ignored;
  // unbalanced parentheses fail. Numbers must lie within int64, and negatives need parentheses.
  // Trailing letters after the digits are dropped, but "5.5" fails. A later valid line overrides
  // an earlier one, while an invalid line changes nothing.
  struct Case {
    std::string file;
    Change change;
  } cases[] = {
      {"bellstyle: NoBell", bell(BellStyle::NoBell)},
      {"BellStyle : NoBell", bell(BellStyle::NoBell)},
      {"  BELLSTYLE:NoBell\r", bell(BellStyle::NoBell)},
      {"\xC2\xA0"
       "bellstyle\xE3\x80\x80: NoBell",
       bell(BellStyle::NoBell)},  // Unicode spaces around the key
      {"bellstyle: nobell", none},
      {"bellstyle: NoBells", none},
      {"bellstyle", none},
      {"bell style: NoBell", none},
      {"bellstyle: (VisualBell)", bell(BellStyle::VisualBell)},
      {"bellstyle: ( (VisualBell ) ) more words", bell(BellStyle::VisualBell)},
      {"bellstyle: VisualBell, and more", bell(BellStyle::VisualBell)},
      {"bellstyle: VisualBell: colon", bell(BellStyle::VisualBell)},
      {"bellstyle: (VisualBell", none},
      {"maxhistorysize: Nothing", maxHist(std::nullopt)},
      {"maxhistorysize: Just 0", maxHist(0)},
      {"maxhistorysize:Just(500)", maxHist(500)},
      {"maxhistorysize: ( Just ( 500 ) ) extra", maxHist(500)},
      {"maxhistorysize: Just (-3)", maxHist(-3)},
      {"maxhistorysize: Just 9223372036854775807", maxHist(std::numeric_limits<std::int64_t>::max())},
      {"maxhistorysize: Just (-9223372036854775808)", maxHist(std::numeric_limits<std::int64_t>::min())},
      {"maxhistorysize: Just 9223372036854775808", none},
      {"maxhistorysize: Just -3", none},
      {"maxhistorysize: 500", none},
      {"maxhistorysize: just 5", none},
      {"maxhistorysize: Just 5x", maxHist(5)},
      {"maxhistorysize: Just 500abc", maxHist(500)},
      {"maxhistorysize: Just 5.5", none},
      {"maxhistorysize: Just", none},
      {"completionpaging: False", [](Prefs& p) { p.completionPaging = false; }},
      {"completionpaging: false", none},
      {"listcompletionsimmediately: (False)", [](Prefs& p) { p.listCompletionsImmediately = false; }},
      {"completionpromptlimit: Just 7", [](Prefs& p) { p.completionPromptLimit = 7; }},
      {"completiontype: MenuCompletion", [](Prefs& p) { p.completionType = CompletionType::MenuCompletion; }},
      {"historyduplicates: IgnoreAll", [](Prefs& p) { p.historyDuplicates = HistoryDuplicates::IgnoreAll; }},
      {"editmode: Vi\neditmode: Emacs", none},
      {"editmode: Vi\neditmode: vim", [](Prefs& p) { p.editMode = EditMode::Vi; }},
      {"editmode: Vi\r\n\nno colon here\n:Emacs\nbellstyle: NoBell\n",
       [](Prefs& p) {
         p.editMode = EditMode::Vi;
         p.bellStyle = BellStyle::NoBell;
       }},
  };
  for (const auto& c : cases) {
    Prefs expected = defaultPrefs;
    // Each case starts from the defaults and applies its own change.
    c.change(expected);
    EXPECT_EQ(read(c.file), expected) << ::testing::PrintToString(c.file);
  }
}

TEST_F(PrefsFile, BindLines) {
  // A bind line holds a key followed by zero or more keys, split by spaces or tabs. One unknown
  // name drops the whole line, and a later bind for the same key replaces the earlier one.
  struct Case {
    std::string file;
    std::map<Key, std::vector<Key>> bindings;
  } cases[] = {
      {"bind: ctrl-a", {{key("ctrl-a"), {}}}},
      {"Bind:  f1\tup down ", {{key("f1"), {key("up"), key("down")}}}},
      {"bind: f1 nosuchkey up", {}},
      {"bind: f1 up\nbind: f1 down\nbind: f2 a", {{key("f1"), {key("down")}}, {key("f2"), {key("a")}}}},
      {"bind:", {}},
      {"bind:   ", {}},
  };
  for (const auto& c : cases) expectOnly(c.file, &Prefs::customBindings, c.bindings);
}

TEST_F(PrefsFile, KeyseqLines) {
  using Seqs = std::vector<CustomKeySequence>;
  struct Case {
    std::string file;
    Seqs seqs;
  } cases[] = {
      {"keyseq: \"\\ESC[A\" up", {{std::nullopt, "\x1b[A", key("up")}}},
      {"keyseq: xterm \"\\ESC[A\" up", {{"xterm", "\x1b[A", key("up")}}},
      {"keyseq: up", {}},
      {"keyseq: a \"x\" up down", {}},
      {"keyseq: \"\\ESC[A up", {}},
      {"keyseq: \"x\" nosuchkey", {}},
      {"keyseq: \"\" up", {}},  // an empty sequence would swallow every key
      {"keyseq: (\"\") up", {}},
      {"keyseq: \"\\q\" up", {}},
      {"keyseq: \"\\55296\" up", {}},  // a surrogate
      {"keyseq: \"\\1114112\" up", {}},
      {"keyseq: \"x\" up\nkeyseq: \"y\" down", {{std::nullopt, "y", key("down")}, {std::nullopt, "x", key("up")}}},
      {"keyseq: (\"\\27\\&1\\SOH\\SO\\^A\\x41\\o101\\DEL\\\\\\\"\")rest f1",
       {{std::nullopt,
         "\x1b"
         "1\x01\x0e\x01"
         "AA\x7f\\\"",
         key("f1")}}},
      {"keyseq: \"\\233\xC3\xA9\" f2", {{std::nullopt, "\xC3\xA9\xC3\xA9", key("f2")}}},
  };
  for (const auto& c : cases) expectOnly(c.file, &Prefs::customKeySequences, c.seqs);
}

TEST_F(PrefsFile, UndecodableBytesSpoilOnlyTheirLine) {
  // The bad bytes spoil only the editmode line; the lines before and after it still apply.
  Prefs p = read("bellstyle: NoBell\neditmode: \xFF\xFEVi\ncompletionpaging: False\n");
  Prefs expected = defaultPrefs;
  expected.bellStyle = BellStyle::NoBell;
  expected.completionPaging = false;
  EXPECT_EQ(p, expected);
}

TEST_F(PrefsFile, TextCodingComesFromTheEnvironment) {
  const std::string eAcuteUtf8 = "\xC3\xA9";
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    const char *all, *ctype, *lang;
    std::string literal;   // bytes in the file
    std::string sequence;  // as read, in UTF-8
  } cases[] = {
      {"", "", "C.UTF-8", eAcuteUtf8, eAcuteUtf8},
      {"", "en_US.utf8", "C", eAcuteUtf8, eAcuteUtf8},
      {"de_DE.UTF-8@euro", "C", "C", eAcuteUtf8, eAcuteUtf8},
      {"C", "", "C.UTF-8", eAcuteUtf8, R + R},
      {"", "", "", eAcuteUtf8, R + R},
      {"POSIX", "", "", "a", "a"},
      {"fr_FR.ISO-8859-1", "", "", "\xE9", eAcuteUtf8},
      {"", "fr_FR.ISO-8859-1", "C.UTF-8", eAcuteUtf8, "\xC3\x83\xC2\xA9"},
      {"ja_JP.EUC-JP", "", "", "x\xA4\xA2\xFFy", "x\xE3\x81\x82" + R + "y"},
  };
  for (const auto& c : cases) {
    setLocale(c.all, c.ctype, c.lang);
    Prefs p = read("keyseq: \"" + c.literal + "\" f1\n");
    ASSERT_EQ(p.customKeySequences.size(), 1u) << c.all << "|" << c.ctype << "|" << c.lang;
    EXPECT_EQ(p.customKeySequences[0].sequence, c.sequence) << c.all << "|" << c.ctype << "|" << c.lang;
  }
  // Reading under each locale must not change the process's own LC_CTYPE.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the program's locale must stay as it was";
}
