/*
 * Tests the history-stepping commands, the prefix search and runHistoryFromFile. Edit keeps one
 * ScriptedContext whose editor HistLog persists across commands. It runs each command on the line
 * now shown, stores the result as the next line shown and counts the LineChange effects. The
 * HistoryCell fixture gives each test its own temporary history file. The tests check how
 * runHistoryFromFile reads that file under a cap and writes it back, including when the action
 * throws, when there is no file, when there is no path and when the file is unreadable.
 */
#include "command/history_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "command_walk_fixture.hpp"
#include "platform/utf8.hpp"

namespace quenlo {
namespace {

Graphemes gs(std::string_view utf8) { return stringToGraphemes(platform::decodeUtf8(utf8)); }
std::string text(const Graphemes& g) { return platform::toUtf8(graphemesToString(g)); }
// InsertMode keeps the text before the cursor reversed, nearest character first, so "ab" is stored
// as b, a.
InsertMode line(std::string_view before, std::string_view after = "") {
  return InsertMode{detail::reverse(gs(before)), gs(after)};
}
// Prints the line with "|" at the cursor, turning the before part back into reading order.
std::string str(const InsertMode& s) { return text(detail::reverse(s.before)) + "|" + text(s.after); }

using Cmd = Command<InsertMode, InsertMode>;

// Runs commands one after the other on one HistLog, as the keys of one line edit do.
struct Edit {
  testing::ScriptedContext context;
  InsertMode shown;
  // Counts the LineChange effects over all commands run, so a command that shows nothing new
  // leaves it unchanged.
  int changes = 0;
  Edit(std::vector<std::string> newestFirst, InsertMode start) : shown(std::move(start)) {
    // The first entry is the newest line, the first one back reaches.
    context.editor().histLog = histLog(History::fromLines(std::move(newestFirst), std::nullopt));
  }
  std::string operator()(const Cmd& c) {
    // No keys are queued, so each command runs on its own.
    std::deque<Key> none;
    shown = *runWithKeys(context.editor(), c(shown), none,
                         [&](const Effect& e) { changes += std::holds_alternative<LineChange>(e); },
                         [](const Key&) {});
    return str(shown);
  }
};

const Cmd back = [](const InsertMode& s) { return historyBack(s); };
const Cmd forward = [](const InsertMode& s) { return historyForward(s); };
const Cmd first = [](const InsertMode& s) { return historyStart(s); };
const Cmd last = [](const InsertMode& s) { return historyEnd(s); };

TEST(HistoryCommands, EmptyHistoryKeepsTheTextAndMovesTheCursorToTheEnd) {
  for (const Cmd& c : {back, forward, first, last}) {
    Edit e({}, line("ab", "cd"));
    // With no history each command keeps the text, moves the cursor to the end and makes one
    // change.
    EXPECT_EQ(e(c), "abcd|");
    EXPECT_EQ(e.changes, 1);
  }
}

TEST(HistoryCommands, StepsKeepEditsOfRecalledLinesAndReturnToTheEditedLine) {
  Edit e({"a", "b"}, line("x"));
  EXPECT_EQ(e(back), "a|");
  EXPECT_EQ(e(back), "b|");
  // At the oldest line, back stays put.
  EXPECT_EQ(e(back), "b|");
  e.shown = line("b2");  // the user edits the recalled line
  EXPECT_EQ(e(forward), "a|");
  // The edit of the recalled line is kept when stepping away and back.
  EXPECT_EQ(e(back), "b2|");
  // last goes to the line being edited, first to the oldest, which now shows the edit.
  EXPECT_EQ(e(last), "x|");
  EXPECT_EQ(e(first), "b2|");
  EXPECT_EQ(e(back), "b2|");
  EXPECT_EQ(e(forward), "a|");
  EXPECT_EQ(e(forward), "x|");
  // Past the line being edited, forward stays put.
  EXPECT_EQ(e(forward), "x|");
}

TEST(HistoryCommands, PrefixSearch) {
  const Cmd older = searchForPrefix(Direction::Reverse);
  const Cmd newer = searchForPrefix(Direction::Forward);
  Edit e({"git push", "ls", "git log"}, line("gi", "zz"));
  // The prefix is the text before the cursor; a match keeps the cursor after the prefix, with the
  // rest of the line after it.
  EXPECT_EQ(e(older), "gi|t push");
  EXPECT_EQ(e(older), "gi|t log");
  e.changes = 0;
  // No older line starts with "gi": the line stays and no change is shown.
  EXPECT_EQ(e(older), "gi|t log");
  EXPECT_EQ(e.changes, 0);  // no match: nothing shown
  EXPECT_EQ(e(forward), "ls|");
  EXPECT_EQ(e(forward), "git push|");
  // Plain forward steps newer until the edited line "gizz" returns, with the cursor at the end.
  EXPECT_EQ(e(forward), "gizz|");
  EXPECT_EQ(e(newer), "gizz|");

  Edit cased({"git", "", "e\u0301x"}, line("Gi"));
  // The match is case sensitive, so "Gi" finds nothing.
  EXPECT_EQ(cased(older), "Gi|");
  Edit empty({"", "q"}, line("", "abc"));
  EXPECT_EQ(empty(older), "|");  // the empty prefix finds the nearest line, even an empty one
  Edit accent({"e\u0301x", "ex"}, line("e"));
  // A marked e is another grapheme than a plain e, so only "ex" matches.
  EXPECT_EQ(accent(older), "e|x");
}

class HistoryCell : public ::testing::Test {
 protected:
  // The folder name holds the process id and the test name, so concurrent runs and separate tests
  // do not share a file.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("quenlo_hist_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string path = (dir / "history").string();
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override {
    ::chmod(path.c_str(), 0600);
    std::filesystem::remove_all(dir);
  }
  void write(const std::string& content) { std::ofstream(path) << content; }
  std::string read() {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(HistoryCell, CappedReadAndWrittenBackAlsoOnException) {
  write("1\n2\n3\n4\n5\n");
  EXPECT_THROW(runHistoryFromFile(path, 3,
                                  [](Ref<History> cell) {
                                    // Under a cap of 3 only the first three lines of the file are
                                    // read, the first line being the newest.
                                    EXPECT_EQ(historyLines(cell.read()), (std::vector<std::string>{"1", "2", "3"}));
                                    cell.write(addHistory("new", cell.read()));
                                    throw std::runtime_error("host");
                                  }),
               std::runtime_error);
  // The history is written back although the action threw: "new" goes in front and the cap drops
  // "3".
  EXPECT_EQ(read(), "new\n1\n2\n");
}

TEST_F(HistoryCell, MissingFileIsCreatedAndNoPathTouchesNothing) {
  // A missing file gives an empty history, the action's result is returned and the file is
  // created.
  int r = runHistoryFromFile(path, 100, [](Ref<History> cell) {
    cell.write(addHistory("x", cell.read()));
    return 7;
  });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(read(), "x\n");
  std::filesystem::remove(path);
  runHistoryFromFile(std::nullopt, 1, [](Ref<History> cell) {
    // Without a path the cap of 1 is not applied, and three entries are kept.
    EXPECT_FALSE(cell.read().stifleAmt());
    for (const char* l : {"a", "b", "c"}) cell.write(addHistory(l, cell.read()));
    EXPECT_EQ(cell.read().size(), 3u);
  });
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HistoryCell, UnreadableFileIsLeftUntouched) {
  if (::geteuid() == 0) {
    // root reads every file; a folder in the history's place stands for an unreadable one.
    std::filesystem::create_directory(path);
  } else {
    write("keep\n");
    ::chmod(path.c_str(), 0);
  }
  // An unreadable history reads as empty, and the file is not overwritten when the action ends.
  runHistoryFromFile(path, 100, [](Ref<History> cell) {
    EXPECT_TRUE(cell.read().empty());
    cell.write(addHistory("x", cell.read()));
  });
  if (::geteuid() == 0) {
    EXPECT_TRUE(std::filesystem::is_directory(path));
  } else {
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(read(), "keep\n");
  }
}

}  // namespace
}  // namespace quenlo
