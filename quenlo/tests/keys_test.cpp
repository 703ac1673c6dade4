/*
 * Exercises Key values: their printed forms, modifier printing, the mapping of characters to
 * control codes, the total order, and parsing names back into keys. Control can live either as a
 * flag or folded into the character code, so keys that print alike may still differ. Parsing
 * splits a name at dashes, treats the last piece as the base and the earlier pieces as modifiers.
 * The final test checks that show and parseKey agree on common keys.
 */
#include "keys.hpp"

#include <gtest/gtest.h>

#include <map>

namespace quenlo {
namespace {

// Sets the modifier flags directly, unlike ctrlChar, so a test can build a control flag on top of
// a character that is already a control code.
Key withFlags(bool control, bool meta, bool shift, BaseKey b) { return Key{Modifier{control, meta, shift}, b}; }

TEST(Keys, PrintedForms) {
  // A raw 0x01 and a control-flagged 'a' both print "ctrl-a", and both together print
  // "ctrl-ctrl-a". Modifiers print in the order ctrl, meta, shift. 0x08 prints as ctrl-h, not
  // Backspace, while 0x7F, 0x1F and 0xE000 fall back to a quoted escape form.
  const std::pair<Key, std::string> cases[] = {
      {simpleChar(U'x'), "x"},
      {simpleChar(0x01), "ctrl-a"},
      {withFlags(true, false, false, KeyChar{U'a'}), "ctrl-a"},
      {metaChar(U'\n'), "meta-Return"},
      {metaChar(0x1B), "meta-Esc"},
      {withFlags(false, false, true, KeyChar{0x01}), "shift-ctrl-a"},
      {withFlags(true, false, false, KeyChar{0x01}), "ctrl-ctrl-a"},
      {withFlags(true, true, true, LeftKey{}), "ctrl-meta-shift-Left"},
      {withFlags(false, true, false, FunKey{3}), "meta-f3"},
      {simpleKey(FunKey{-2}), "f-2"},
      {simpleChar(U'\t'), "Tab"},
      {simpleChar(0x08), "ctrl-h"},
      {simpleChar(0x00), "ctrl-`"},
      {simpleChar(0x1C), "ctrl-|"},
      {simpleChar(0x7F), "'\\DEL'"},
      {simpleChar(0x85), "ctrl-\u00e5"},
      {simpleChar(0x1F), "'\\US'"},
      {simpleChar(0xE000), "'\\57344'"},
      {simpleChar(U' '), " "},
      {simpleChar(U'\u00e9'), "\u00e9"},
      {simpleKey(SearchReverse{}), "SearchReverse"},
      {simpleKey(PageDown{}), "PageDown"},
  };
  // The expected text labels each failure, so a broken case can be found by its printed form.
  for (const auto& [key, text] : cases) EXPECT_EQ(show(key), text) << text;
  // A key inside a larger value is never parenthesised.
  EXPECT_EQ(showsPrec(11, withFlags(false, true, false, FunKey{3})), "meta-f3");
  EXPECT_EQ(show(std::vector<Key>{}), "[]");
  // Lists print in brackets, separated by commas without spaces.
  EXPECT_EQ(show(std::vector<Key>{simpleChar(U'a'), metaChar(U'b'), simpleKey(UpKey{})}), "[a,meta-b,Up]");
}

TEST(Keys, ModifierPrintedForms) {
  // Indexed by the loop's bit pattern: 4 is control, 2 is meta, 1 is shift. For example bits 5
  // give "ctrl-shift".
  const char* expected[8] = {"", "shift", "meta", "meta-shift", "ctrl", "ctrl-shift", "ctrl-meta", "ctrl-meta-shift"};
  for (int bits = 0; bits < 8; ++bits) {
    const Modifier m{(bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0};
    EXPECT_EQ(show(m), expected[bits]);
  }
}

TEST(Keys, ControlBitsAndConstructors) {
  // Upper and lower case letters give the same code, '?' gives 0x7F, and codes above ASCII are
  // mapped too, e.g. 0xE9 to 0x89.
  EXPECT_EQ(setControlBits(U'a'), 0x01u);
  EXPECT_EQ(setControlBits(U'A'), 0x01u);
  EXPECT_EQ(setControlBits(0x40), 0x00u);
  EXPECT_EQ(setControlBits(U' '), 0x00u);
  EXPECT_EQ(setControlBits(U'['), 0x1Bu);
  EXPECT_EQ(setControlBits(U'1'), 0x11u);
  EXPECT_EQ(setControlBits(U'?'), 0x7Fu);
  EXPECT_EQ(setControlBits(0xE9), 0x89u);

  // Printed alike, but different keys.
  EXPECT_EQ(show(ctrlChar(U'a')), show(ctrlKey(simpleChar(U'a'))));
  // ctrlKey sets the control flag, while ctrlChar yields a different key; equality therefore can't
  // be judged from printed text.
  EXPECT_NE(ctrlChar(U'a'), ctrlKey(simpleChar(U'a')));
  // metaKey and ctrlKey add flags to the key they wrap, whatever its base.
  EXPECT_EQ(metaKey(ctrlKey(simpleKey(LeftKey{}))), withFlags(true, true, false, LeftKey{}));
}

TEST(Keys, TotalOrder) {
  // Ascending: flags first (control, meta, shift), then variant order, then payload.
  const std::vector<Key> ascending = {
      simpleChar(U'a'),
      simpleChar(U'b'),
      simpleKey(FunKey{-5}),
      simpleKey(FunKey{2}),
      simpleKey(LeftKey{}),
      simpleKey(SearchForward{}),
      withFlags(false, false, true, KeyChar{U'a'}),
      withFlags(false, true, false, KeyChar{U'a'}),
      withFlags(false, true, true, KeyChar{U'a'}),
      withFlags(true, false, false, KeyChar{0}),
  };
  // Checks every ordered pair, including each key with itself, so < is strict and agrees with ==.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      EXPECT_EQ(ascending[i] < ascending[j], i < j) << show(ascending[i]) << " vs " << show(ascending[j]);
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
    }
  }
  // Key works as a std::map key, and the flagged and unflagged 'a' stay separate entries.
  std::map<Key, int> bindings{{simpleChar(U'a'), 1}, {ctrlKey(simpleChar(U'a')), 2}};
  EXPECT_EQ(bindings.at(ctrlKey(simpleChar(U'a'))), 2);
}

TEST(Keys, BreakAtDashes) {
  // Each dash ends a piece and a trailing dash adds no empty piece, but empty pieces between
  // dashes are kept. So "ctrl--" gives "ctrl" and "", and the empty text gives no pieces.
  const std::pair<std::u32string, std::vector<std::u32string>> cases[] = {
      {U"ctrl-a", {U"ctrl", U"a"}}, {U"a", {U"a"}},          {U"a-", {U"a"}},
      {U"ctrl-", {U"ctrl"}},        {U"ctrl--", {U"ctrl", U""}}, {U"-", {U""}},
      {U"--", {U"", U""}},          {U"a--b", {U"a", U"", U"b"}}, {U"", {}},
  };
  for (const auto& [text, pieces] : cases) EXPECT_EQ(breakAtDashes(text), pieces);
}

TEST(Keys, ParseKeyNames) {
  struct Case {
    std::vector<std::string> names;
    Key key;
    std::string printed;
  };
  // Names match in any case, and "control" means ctrl. ctrl maps the base through the control
  // bits, so ctrl-j is Return and ctrl-1 is 0x11. shift uppercases a letter and then drops out. On
  // a digit or on tab it drops out unchanged, and so does ctrl on tab. Next to a control code it
  // stays as a flag. Unknown modifier pieces and stray dashes are ignored, so "f-1" is '1'. 'f'
  // followed by digits is a function key, leading zeros allowed.
  const Case cases[] = {
      {{"left", "LEFT", "Left"}, simpleKey(LeftKey{}), "Left"},
      {{"ctrl-a", "Ctrl-A", "control-a", "CONTROL-a"}, simpleChar(0x01), "ctrl-a"},
      {{"ctrl-j", "ctrl-J"}, simpleChar(U'\n'), "Return"},
      {{"ctrl-i"}, simpleChar(U'\t'), "Tab"},
      {{"ctrl-["}, simpleChar(0x1B), "Esc"},
      {{"ctrl-?"}, simpleChar(0x7F), "'\\DEL'"},
      {{"ctrl-1"}, simpleChar(0x11), "ctrl-q"},
      {{"ctrl-shift-a", "shift-ctrl-a", "shift-shift-ctrl-A"}, withFlags(false, false, true, KeyChar{0x01}),
       "shift-ctrl-a"},
      {{"shift-a"}, simpleChar(U'A'), "A"},
      {{"shift-1"}, simpleChar(U'1'), "1"},
      {{"shift-\u00e9"}, simpleChar(0xC9), "\u00c9"},
      {{"shift-tab", "ctrl-tab"}, simpleChar(U'\t'), "Tab"},
      {{"meta-shift-x", "shift-meta-x"}, metaChar(U'X'), "meta-X"},
      {{"meta-a"}, metaChar(U'a'), "meta-a"},
      {{"ctrl-left"}, withFlags(true, false, false, LeftKey{}), "ctrl-Left"},
      {{"shift-left"}, withFlags(false, false, true, LeftKey{}), "shift-Left"},
      {{"shift-f1"}, withFlags(false, false, true, FunKey{1}), "shift-f1"},
      {{"f12", "F12", "f012"}, simpleKey(FunKey{12}), "f12"},
      {{"f1", "F01"}, simpleKey(FunKey{1}), "f1"},
      {{"f"}, simpleChar(U'f'), "f"},
      {{"F"}, simpleChar(U'F'), "F"},
      {{"enter", "Return"}, simpleChar(U'\n'), "Return"},
      {{"escape", "ESC"}, simpleChar(0x1B), "Esc"},
      {{"foo-a", "-a", "a-"}, simpleChar(U'a'), "a"},
      {{"f-1"}, simpleChar(U'1'), "1"},
      {{"A"}, simpleChar(U'A'), "A"},
      {{"?"}, simpleChar(U'?'), "?"},
      {{"\u00e9"}, simpleChar(0xE9), "\u00e9"},
      {{"reversesearchhistory", "ReverseSearchHistory"}, simpleKey(SearchReverse{}), "SearchReverse"},
      {{"forwardsearchhistory"}, simpleKey(SearchForward{}), "SearchForward"},
      {{"killline", "KillLine"}, simpleKey(KillLine{}), "KillLine"},
      {{"home"}, simpleKey(Home{}), "Home"},
      {{"end"}, simpleKey(End{}), "End"},
      {{"backspace"}, simpleKey(Backspace{}), "Backspace"},
      {{"delete"}, simpleKey(Delete{}), "Delete"},
  };
  for (const Case& c : cases) {
    for (const std::string& name : c.names) {
      const auto key = parseKey(name);
      ASSERT_TRUE(key.has_value()) << name;
      EXPECT_EQ(*key, c.key) << name;
      // The key must also print as the canonical name, which may differ from every spelling that
      // was parsed.
      EXPECT_EQ(show(*key), c.printed) << name;
    }
  }
}

TEST(Keys, InvalidKeyNames) {
  // Rejected: names with no base piece, multi-letter words outside the name table, 'f' followed by
  // anything but plain digits, a function number too large to hold, the printed name
  // SearchReverse, a quoted form, and some single raw characters.
  for (const char* name : {"", "-", "--", "ctrl-", "ctrl--", "a--", "space", "ab", "fx", "f1.5", "f1e2", "f1 ", "f1x",
                           "f1.0", "f+1", "f99999999999999999999", "SearchReverse", "'a'", "\x01", "\xee\x80\x80"}) {
    EXPECT_FALSE(parseKey(name).has_value()) << name;
  }
}

TEST(Keys, PrintedFormsReadBack) {
  for (const Key& k : {simpleChar(U'a'), simpleChar(0x01), simpleKey(FunKey{7}), simpleChar(U'\t'), simpleChar(U'\n'),
                       simpleChar(0x1B), metaChar(U'x'), simpleKey(PageUp{}), withFlags(true, false, true, Home{})}) {
    // Printed forms of these keys, including Tab, Return, Esc and a flagged Home, parse back to
    // the same key.
    EXPECT_EQ(parseKey(show(k)), k) << show(k);
  }
}

}  // namespace
}  // namespace quenlo
