// The key-sequence trie, decoding bursts into keys, and the trie of one read.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <thread>
#include <vector>

#include "backend/posix/key_decoding.hpp"
#include "backend_pty_fixture.hpp"

namespace quenlo {
namespace {

using testing::Pty;
using testing::ScopedEnv;

// Designated initialization leaves every other modifier flag at its default.
const Modifier kCtrl{.hasControl = true};
Key ch(char32_t c) { return simpleChar(c); }
Key meta(Key k) { return metaKey(std::move(k)); }

// These wrappers pin the templates to char32_t input and Key values.
std::optional<std::pair<Key, std::size_t>> lookup(const KeyTrie& t, std::u32string_view in) {
  return lookupChars<char32_t, Key>(t, in);
}
KeyTrie insert(std::u32string_view seq, Key k, const KeyTrie& t) { return insertIntoTree<char32_t, Key>(seq, k, t); }

// insert returns a new trie and leaves the one it was given unchanged, as the check on t below
// confirms.
TEST(KeyTrie, InsertAndLookupPreferTheLongerPath) {
  KeyTrie t;
  t = insert(U"a", ch('Y'), t);
  t = insert(U"ab", ch('X'), t);
  auto look = [&](std::u32string_view in) { return lookup(t, in); };
  EXPECT_FALSE(look(U""));
  EXPECT_EQ(look(U"a"), std::make_pair(ch('Y'), std::size_t{1}));
  // Lookup gives the value together with how many characters it consumed: "abc" ends on the leaf
  // "ab", so the result is X and 2.
  EXPECT_EQ(look(U"abc"), std::make_pair(ch('X'), std::size_t{2}));
  // The node "a" has children but none for 'c', so the lookup fails outright instead of returning
  // Y for the shorter match.
  EXPECT_FALSE(look(U"ac"));  // no fall back to "a"
  EXPECT_FALSE(look(U"b"));

  // Same sequence again: the later value wins and the children stay.
  KeyTrie t2 = insert(U"a", ch('Z'), t);
  EXPECT_EQ(lookup(t2, U"a")->first, ch('Z'));
  EXPECT_EQ(lookup(t2, U"ab")->first, ch('X'));
  EXPECT_EQ(lookup(t, U"a")->first, ch('Y'));  // t is unchanged

  // An empty sequence is rejected with invalid_argument carrying this exact message.
  try {
    (void)insert(U"", ch('Q'), t);
    FAIL() << "empty sequence accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Can't insert empty list into a treemap!");
  }
}

TEST(KeyTrie, PrintedForms) {
  KeyTrie t = keyTrieFrom({});
  std::vector<KeySequence> seqs = {{U"\x1b[D", simpleKey(LeftKey{})}, {U"\x1b", ch('e')}};
  t = keyTrieFrom({&seqs});
  // There is one line per node, indented one space per depth, with the quoted character first and
  // then the node's value as Just or Nothing; "\x1b" holds e, and "\x1b[" holds no value of its
  // own.
  EXPECT_EQ(mapLines(t), (std::vector<std::string>{"'\\ESC'", " Just e", " '['", "  Nothing", "  'D'",
                                                    "   Just Left"}));
  EXPECT_EQ(show(KeyTrie{}), "TreeMap (fromList [])");
  std::vector<KeySequence> one = {{U"a", ch('b')}};
  // At precedence 11 the whole printed form is wrapped in an outer pair of parentheses.
  EXPECT_EQ(showsPrec(11, keyTrieFrom({&one})), "(TreeMap (fromList [('a',(Just b,TreeMap (fromList [])))]))");
}

TEST(LexKeys, DecodesBurstsWithTheBuiltInTable) {
  KeyTrie trie = keyTrieFrom({&ansiKeys()});
  const Key left = simpleKey(LeftKey{});
  const Key ctrlRight{kCtrl, RightKey{}};
  struct Case {
    std::u32string input;
    std::vector<Key> keys;
  };
  // By the built-in table, "1;5C", "5C" and "OC" all mean ctrl-right. A lone ESC is the ESC key,
  // and ESC before anything else makes that key meta. Repeated ESCs collapse into a single meta
  // ESC, and an unfinished "\x1b[" becomes meta '['.
  const std::vector<Case> cases = {
      {U"\x1b[D", {left}},
      {U"\x1b[1;5C", {ctrlRight}},
      {U"\x1b[5C", {ctrlRight}},
      {U"\x1b[OC", {ctrlRight}},
      {U"\x1b[1;5D", {Key{kCtrl, LeftKey{}}}},
      {U"\b", {simpleKey(Backspace{})}},
      {U"\x1b[A\x1b[B", {simpleKey(UpKey{}), simpleKey(DownKey{})}},
      {U"\x1b[Dx", {left, ch('x')}},
      {U"\x1b", {ch(0x1B)}},
      {U"\x1bx", {meta(ch('x'))}},
      {U"\x1b\x1b[D", {meta(left)}},
      {U"\x1b\x1b\x1b", {meta(ch(0x1B))}},
      {U"\x1b\x1bx", {meta(ch('x'))}},
      {U"\x1b[", {meta(ch('['))}},
      {U"D", {ch('D')}},  // the rest of a sequence in the next burst stays a plain letter
      {U"\x01", {ch(0x01)}},
      {U"a\u00e9\u4e00", {ch('a'), ch(0xE9), ch(0x4E00)}},
      {U"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(lexKeys(trie, c.input), c.keys) << show(c.keys);
}

TEST(LexKeys, MegabytePasteIsLinearWithConstantStack) {
  KeyTrie trie = keyTrieFrom({&ansiKeys()});
  std::u32string paste;
  // Every third character is ESC followed by two letters, giving meta b and plain c per triple:
  // 333,333 triples make 666,666 keys, and i = 999,999 is one more ESC with nothing after it.
  for (int i = 0; i < 1'000'000; ++i) paste.push_back(i % 3 == 0 ? 0x1B : U'a' + i % 26);
  std::vector<Key> keys = lexKeys(trie, paste);
  EXPECT_EQ(keys.size(), 666'667u);  // the final ESC is a key of its own
  EXPECT_EQ(keys.back(), ch(0x1B));
  EXPECT_EQ(keys.front(), meta(ch('b')));
  std::u32string escapes(1'000'000, 0x1B);
  // A run of any length of ESCs still comes out as one meta ESC.
  EXPECT_EQ(lexKeys(trie, escapes), std::vector<Key>{meta(ch(0x1B))});
}

TEST(CustomKeySequences, FollowTheTerminalNameAndPreferenceOrder) {
  Prefs prefs;
  // Each entry gives an optional terminal name, a literal and a key; an entry with no name applies
  // under any TERM.
  prefs.customKeySequences = {
      {std::nullopt, "a", ch('Y')},
      {std::string("xterm"), "ab", ch('X')},
      {std::string("vt100"), "q", ch('V')},
      {std::nullopt, "", ch('E')},  // an empty literal is left out
      {std::nullopt, "\x1b[D", ch('L')},
  };
  {
    ScopedEnv term("TERM", "xterm");
    auto seqs = getCustomKeySeqs(prefs);
    // Under xterm the vt100 entry and the empty literal drop out, leaving "a", "ab" and "\x1b[D"
    // in their listed order.
    ASSERT_EQ(seqs.size(), 3u);
    EXPECT_EQ(seqs[1], KeySequence(U"ab", ch('X')));
    KeyTrie trie = keyTrieFrom({&ansiKeys(), &seqs});
    EXPECT_EQ(lexKeys(trie, U"a"), std::vector<Key>{ch('Y')});
    EXPECT_EQ(lexKeys(trie, U"abc"), (std::vector<Key>{ch('X'), ch('c')}));
    // "a" has a child, but 'c' misses it, so 'a' comes out as a plain character instead of Y.
    EXPECT_EQ(lexKeys(trie, U"ac"), (std::vector<Key>{ch('a'), ch('c')}));
    // The custom "\x1b[D" takes over from the built-in Left because its list is added after the
    // table.
    EXPECT_EQ(lexKeys(trie, U"\x1b[D"), std::vector<Key>{ch('L')});
  }
  {
    ScopedEnv term("TERM", std::nullopt);
    auto seqs = getCustomKeySeqs(prefs);
    // With TERM unset, only the entries that have no terminal name remain.
    ASSERT_EQ(seqs.size(), 2u);
    EXPECT_EQ(seqs[0].first, U"a");
    EXPECT_EQ(seqs[1].first, U"\x1b[D");
  }
}

// The terminal's own erase and kill characters, read from a real pseudo-terminal.
TEST(GetKeySequences, TerminalControlKeysAndPrecedence) {
  Pty pty;
  platform::Handle in = platform::Handle::fromFd(pty.slave(), platform::IOMode::ReadMode, "pty",
                                                 platform::Ownership::Borrowed);
  ScopedEnv term("TERM", "xterm");
  const Key bs = simpleKey(Backspace{});
  const Key kill = simpleKey(KillLine{});
  struct Case {
    cc_t erase, kill;
    std::vector<CustomKeySequence> custom;
    std::u32string input;
    std::vector<Key> keys;
  };
  // The table's BS stays Backspace even when erase is 0x7F. When erase and kill are the same
  // character, kill wins; a disabled kill character is an ordinary character; and a custom
  // sequence beats the erase character.
  const std::vector<Case> cases = {
      {0x7F, 0x15, {}, U"\x7f\b\x15", {bs, bs, kill}},  // BS stays Backspace through the table
      {0x08, 0x08, {}, U"\b", {kill}},                   // kill over erase for the same character
      {0x7F, _POSIX_VDISABLE, {}, U"\x15", {ch(0x15)}},  // a disabled kill character is no key
      {0x7F, 0x15, {{std::nullopt, "\x7f", ch('Z')}}, U"\x7f", {ch('Z')}},  // custom over erase
  };
  const std::vector<KeySequence> renderer = {{U"\x1b[D", ch('R')}, {U"\x1bOH", simpleKey(Home{})}};
  for (const Case& c : cases) {
    pty.setControlChars(c.erase, c.kill);
    Prefs prefs;
    prefs.customKeySequences = c.custom;
    KeyTrie trie = getKeySequences(in, renderer, prefs);
    EXPECT_EQ(lexKeys(trie, c.input), c.keys) << show(c.keys);
    // In every case the renderer's sequences apply, and its "\x1b[D" overrides the table's Left.
    EXPECT_EQ(lexKeys(trie, U"\x1b[D\x1bOH"), (std::vector<Key>{ch('R'), simpleKey(Home{})}));
  }
}

// One cache over a run of reads: each read's trie follows that read's control keys and
// custom sequences, whether they changed since the read before or came back.
TEST(KeyTrieCache, EachReadGetsTheTrieOfItsOwnSettings) {
  ScopedEnv term("TERM", "xterm");
  struct Read {
    cc_t erase, kill;
    std::vector<CustomKeySequence> custom;
    std::u32string input;
    std::vector<Key> keys;
  };
  const Key bs = simpleKey(Backspace{});
  const Key kill = simpleKey(KillLine{});
  const Read plain{0x7F, 0x15, {}, U"\x7f\x15\b", {bs, kill, bs}};
  // With erase set to 0x08, DEL is a plain character, while BS is still Backspace by the table.
  const Read otherErase{0x08, 0x15, {}, U"\x7f\x15\b", {ch(0x7F), kill, bs}};
  const Read custom{0x7F, 0x15, {{std::nullopt, "\x15", ch('Z')}}, U"\x7f\x15", {bs, ch('Z')}};
  // This custom sequence is for vt100 only, so under xterm 0x15 stays the kill key.
  const Read otherTerminal{0x7F, 0x15, {{std::string("vt100"), "\x15", ch('Z')}}, U"\x15", {kill}};
  KeyTrieCache cache({{U"\x1bOH", simpleKey(Home{})}});
  const auto trieOf = [&cache](const Read& r) {
    termios attributes{};
    attributes.c_cc[VERASE] = r.erase;
    attributes.c_cc[VKILL] = r.kill;
    Prefs prefs;
    prefs.customKeySequences = r.custom;
    return cache.trieFor(attributes, prefs);
  };
  // Settings repeat and come back after others, so a trie kept for earlier settings must never be
  // handed out for different ones.
  for (const Read& r : {plain, plain, otherErase, plain, custom, custom, otherTerminal, plain, otherTerminal}) {
    const KeyTrie trie = trieOf(r);
    EXPECT_EQ(lexKeys(trie, r.input), r.keys) << show(r.keys);
    EXPECT_EQ(lexKeys(trie, U"\x1bOH\x1b[A"), (std::vector<Key>{simpleKey(Home{}), simpleKey(UpKey{})}));
  }
  // The same settings under another TERM: the sequences for that terminal now count.
  ScopedEnv vt100("TERM", "vt100");
  // With unchanged termios and prefs, only TERM differs, so the trie built earlier for these
  // settings must not be reused.
  EXPECT_EQ(lexKeys(trieOf(otherTerminal), U"\x15"), std::vector<Key>{ch('Z')});
}

TEST(GetKeySequences, FailsWhenInputIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  platform::Handle in = platform::Handle::fromFd(fds[0], platform::IOMode::ReadMode, "pipe");
  // A pipe read end is no terminal, and getKeySequences throws IOError on it.
  EXPECT_THROW(getKeySequences(in, {}, Prefs{}), platform::IOError);
  ::close(fds[1]);
}

TEST(GetBlockOfChars, ReadsWhatArrivedTogether) {
  Pty pty;
  platform::Handle in = platform::Handle::fromFd(pty.slave(), platform::IOMode::ReadMode, "pty",
                                                 platform::Ownership::Borrowed);
  in.setBuffering(platform::BufferMode::NoBuffering);
  in.setEcho(false);
  in.setEncoding(platform::TextEncoding::utf8());
  pty.type("\x1b[A\x1b[B");
  ::usleep(20'000);
  EXPECT_EQ(getBlockOfChars(in), U"\x1b[A\x1b[B");
  // A character split across two writes is still one character.
  pty.type("\xe4\xb8");
  std::thread later([&] {
    ::usleep(30'000);
    pty.type("\x80z");
  });
  std::u32string first = getBlockOfChars(in);
  later.join();
  // Depending on timing, the first read may bring only the completed character, and a second read
  // then brings 'z'.
  if (first.size() == 1) first += getBlockOfChars(in);
  EXPECT_EQ(first, U"\u4e00z");
}

}  // namespace
}  // namespace quenlo
