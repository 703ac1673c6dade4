// Word motions and case changes of the Emacs key map, on lines written "ab|cd".
#include "emacs/words.hpp"

#include <gtest/gtest.h>

#include "line_fixtures.hpp"

namespace quenlo {
namespace {

using testing::g;
using testing::im;
using testing::str;

// One motion, the line it starts from in insert notation, and the printed line it should give.
struct MotionCase {
  const char* name;
  // A plain function pointer, so any motion with this signature can be a row.
  InsertMode (*motion)(const InsertMode&);
  std::u32string_view line;
  std::string expected;
  // Names the case in test listings (the default would print its bytes).
  friend void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }
};

class WordMotion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(WordMotion, MovesTheCursorOnly) {
  const MotionCase& c = GetParam();
  // Only the printed line is compared, and the line is identical except for the cursor, so a
  // passing case shows that the motion moved the cursor and nothing else.
  EXPECT_EQ(str(c.motion(im(c.line))), c.expected) << c.name;
}

// Letters and digits are word characters; underscore and punctuation separate words. wordRight
// skips separators and then a word. The big-word motion treats only white space as a separator: a
// no-break space counts as white space, while a line separator does not.
INSTANTIATE_TEST_SUITE_P(
    Words, WordMotion,
    ::testing::Values(
        MotionCase{"right from start", wordRight, U"|foo bar", "foo| bar"},
        MotionCase{"right from separator", wordRight, U"foo| bar", "foo bar|"},
        MotionCase{"right from inside", wordRight, U"f|oo bar", "foo| bar"},
        MotionCase{"right at end", wordRight, U"foo bar|", "foo bar|"},
        MotionCase{"right over trailing separators", wordRight, U"foo|  ...", "foo  ...|"},
        MotionCase{"underscore separates", wordRight, U"|foo_bar", "foo|_bar"},
        MotionCase{"digits are word chars", wordRight, U"|abc123 x", "abc123| x"},
        MotionCase{"left from end", wordLeft, U"foo bar|", "foo |bar"},
        MotionCase{"left from word start", wordLeft, U"foo |bar", "|foo bar"},
        MotionCase{"left from inside", wordLeft, U"foo b|ar", "foo |bar"},
        MotionCase{"left at start", wordLeft, U"|foo bar", "|foo bar"},
        MotionCase{"left over punctuation", wordLeft, U"a-b.|", "a-|b."},
        MotionCase{"big left keeps punctuation", bigWordLeft, U"cd ../foo-bar|", "cd |../foo-bar"},
        MotionCase{"big left over only spaces", bigWordLeft, U"   |x", "|   x"},
        MotionCase{"big left from after word", bigWordLeft, U"   x|", "   |x"},
        MotionCase{"no-break space is white space", bigWordLeft, U"a\u00A0b|", "a\u00A0|b"},
        MotionCase{"line separator is not white space", bigWordLeft, U"a\u2028b|", "|a\u2028b"}));

TEST(WordMotion, TestsBaseCharactersOnly) {
  // An accented letter is one word grapheme; a mark standing alone separates words.
  const InsertMode accented{{}, Graphemes{g(U'e', U"\u0301"), g(U'x'), g(U' '), g(U'y')}};
  EXPECT_EQ(lengthToEnd(wordRight(accented)), 2u);
  // The lone mark is a grapheme of its own that is not a word character, so the motion stops after
  // a and leaves the mark and b.
  const InsertMode loneMark{{}, Graphemes{g(U'a'), g(U'\u0301'), g(U'b')}};
  EXPECT_EQ(lengthToEnd(wordRight(loneMark)), 2u);
}

// One case function, the line to apply it at, and the expected printed line.
struct CaseCase {
  const char* name;
  Graphemes (*function)(const Graphemes&);
  std::u32string_view line;
  std::string expected;
  friend void PrintTo(const CaseCase& c, std::ostream* os) { *os << c.name; }
};

class ModifyWord : public ::testing::TestWithParam<CaseCase> {};

// The function is applied to the next word at or after the cursor, and the cursor ends after that
// word.
TEST_P(ModifyWord, ChangesTheWordAtOrAfterTheCursor) {
  const CaseCase& c = GetParam();
  EXPECT_EQ(str(modifyWord(c.function, im(c.line))), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Words, ModifyWord,
    ::testing::Values(CaseCase{"capitalize first word", capitalize, U"|hello world", "Hello| world"},
                      CaseCase{"capitalize next word", capitalize, U"Hello| world", "Hello World|"},
                      CaseCase{"capitalize keeps the rest", capitalize, U"|hELLO", "HELLO|"},
                      CaseCase{"capitalize a digit", capitalize, U"|3com", "3com|"},
                      CaseCase{"upper from inside a word", upperCaseWord, U"he|llo", "heLLO|"},
                      CaseCase{"upper whole word only", upperCaseWord, U"|hello world", "HELLO| world"},
                      CaseCase{"lower", lowerCaseWord, U"|ABC-DEF", "abc|-DEF"},
                      CaseCase{"no simple upper of sharp s", upperCaseWord, U"|straße", "STRAßE|"},
                      CaseCase{"nothing after the cursor", upperCaseWord, U"ab|", "ab|"},
                      CaseCase{"only separators after", upperCaseWord, U"ab| .,", "ab .,|"}));

TEST(ModifyWord, KeepsCombiningMarks) {
  const InsertMode line{{}, Graphemes{g(U'e', U"\u0301"), g(U'z')}};
  const InsertMode out = modifyWord(upperCaseWord, line);
  // before is nearest-first, so it is reversed to compare in reading order. The marks stay on
  // their now-uppercase bases.
  EXPECT_EQ(detail::reverse(out.before), (Graphemes{g(U'E', U"\u0301"), g(U'Z')}));
  EXPECT_TRUE(out.after.empty());
  EXPECT_EQ(capitalize(Graphemes{g(U'e', U"\u0301")}), Graphemes{g(U'E', U"\u0301")});
}

}  // namespace
}  // namespace quenlo
