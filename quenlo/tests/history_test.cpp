/*
 * Checks the persistent History value and its file form: the three adders and their duplicate
 * rules, the cap set by stifleHistory, printing, and readHistory and writeHistory in a scratch
 * folder. Values are built newest first through make, and several cases also check that the cap is
 * kept on the result and that the History passed in is left as it was. The file tests cover how
 * bytes become lines and back, and which paths give an empty read or a failed write. They also
 * check that a failed or cut-off write leaves the old file and no extra file behind.
 */
#include "history.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "fs_fixture.hpp"

using namespace quenlo;
using Lines = std::vector<std::string>;
using Cap = std::optional<std::int64_t>;

namespace {

// Builds the lines as an uncapped History and then applies the cap, so make({"b","a"}, 4) has "b"
// as its newest line and a cap of 4.
History make(const Lines& newestFirst, Cap cap = std::nullopt) {
  return stifleHistory(cap, History::fromLines(newestFirst, std::nullopt));
}

using Adder = History (*)(std::string, const History&);

}  // namespace

// A cap of zero or below leaves room for no line under every adder, and stifleAmount still reports
// the cap as given, including -3.
TEST(History, CapOfZeroOrLessKeepsEveryAdderEmpty) {
  for (Adder add : {&addHistory, &addHistoryUnlessConsecutiveDupe, &addHistoryRemovingAllDupes}) {
    for (std::int64_t cap : {0, -3}) {
      History h = add("a", make({}, cap));
      EXPECT_TRUE(historyLines(h).empty());
      EXPECT_EQ(stifleAmount(h), cap);
    }
  }
}

TEST(History, AddersFollowTheirDuplicateRules) {
  struct Case {
    Adder add;
    std::string line;
    Lines before;
    Cap cap;
    Lines after;
  } cases[] = {
      {&addHistory, "b", {"a"}, 1, {"b"}},
      {&addHistory, "x", {"x"}, std::nullopt, {"x", "x"}},
      {&addHistoryUnlessConsecutiveDupe, "x", {"x", "y"}, std::nullopt, {"x", "y"}},
      {&addHistoryUnlessConsecutiveDupe, "x", {"y", "x"}, std::nullopt, {"x", "y", "x"}},
      {&addHistoryUnlessConsecutiveDupe, "x", {"x "}, std::nullopt, {"x", "x "}},
      {&addHistoryUnlessConsecutiveDupe, "x", {"X"}, std::nullopt, {"x", "X"}},
      {&addHistoryRemovingAllDupes, "x", {"a", "x", "b", "x"}, std::nullopt, {"x", "a", "b"}},
      {&addHistoryRemovingAllDupes, "x", {"a", "b"}, 2, {"x", "a"}},
      {&addHistoryRemovingAllDupes, "x", {"x", "b"}, 2, {"x", "b"}},
  };
  // addHistory keeps even an exact repeat. The consecutive rule compares whole lines byte for
  // byte, so "x " and "X" both differ from "x". The all-dupes rule drops every earlier copy:
  // {"a","x","b","x"} becomes {"x","a","b"}, and under cap 2 {"a","b"} loses "b".
  for (const auto& c : cases) {
    History before = make(c.before, c.cap);
    History after = c.add(c.line, before);
    EXPECT_EQ(historyLines(after), c.after) << c.line << " onto " << show(before);
    EXPECT_EQ(stifleAmount(after), c.cap);
    // Adding returns a new value, so the History passed in must still hold its old lines.
    EXPECT_EQ(historyLines(before), c.before) << "argument changed";
  }
}

TEST(History, CapKeepsTheNewestAcrossManyAdds) {
  // Exercises the refills of the line deque, and versions sharing lines.
  History h = make({}, 3);
  History kept;
  for (int i = 1; i <= 20; ++i) {
    h = addHistoryUnlessConsecutiveDupe(std::to_string(i), h);
    // kept shares lines with h here, and the thirteen later adds to h must leave it as it was.
    if (i == 7) kept = h;
  }
  EXPECT_EQ(historyLines(h), (Lines{"20", "19", "18"}));
  EXPECT_EQ(historyLines(kept), (Lines{"7", "6", "5"}));
  // The newest line of kept is already "7", so nothing is added; adding "8" instead pushes "5" out
  // under the cap of 3.
  EXPECT_EQ(historyLines(addHistoryUnlessConsecutiveDupe("7", kept)), (Lines{"7", "6", "5"}));
  EXPECT_EQ(historyLines(addHistory("8", kept)), (Lines{"8", "7", "6"}));
}

TEST(History, StifleCutsToTheNewestLines) {
  struct Case {
    Lines before;
    Cap oldCap, cap;
    Lines after;
  } cases[] = {
      {{"c", "b", "a"}, std::nullopt, 2, {"c", "b"}},
      {{"c", "b", "a"}, std::nullopt, 3, {"c", "b", "a"}},
      {{"c", "b", "a"}, std::nullopt, 5, {"c", "b", "a"}},
      {{"c", "b", "a"}, std::nullopt, 0, {}},
      {{"c", "b", "a"}, std::nullopt, -1, {}},
      {{"c", "b"}, 2, std::nullopt, {"c", "b"}},
  };
  // Stifling keeps the newest lines up to the new cap: cap 2 drops "a", 3 or 5 keep all three, 0
  // or -1 empty the value, and nullopt lifts the old cap without bringing lines back.
  for (const auto& c : cases) {
    History h = stifleHistory(c.cap, make(c.before, c.oldCap));
    EXPECT_EQ(historyLines(h), c.after);
    EXPECT_EQ(stifleAmount(h), c.cap);
  }
}

TEST(History, PrintsItsLinesOnly) {
  // Only the lines are printed, with inner quotes and backslashes escaped; the cap of 4 is not
  // shown, and precedence 11 adds no parentheses.
  EXPECT_EQ(show(make({"b", "say \"hi\""}, 4)), "fromList [\"b\",\"say \\\"hi\\\"\"]");
  EXPECT_EQ(showsPrec(11, emptyHistory), "fromList []");
}

class HistoryFile : public quenlo::testing::ScratchDir {};

TEST_F(HistoryFile, ReadSplitsAtLineFeedsAndRepairsBadBytes) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\nb", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\r\n", {"a\r"}},
      {"\n", {""}},
      {"\xC3\x28\n", {R + "("}},
      {"x\xE2\x82", {"x" + R + R}},
      {"\xEF\xBB\xBFhead\n", {"\xEF\xBB\xBFhead"}},
      {"caf\xC3\xA9\n", {"caf\xC3\xA9"}},
  };
  // Lines split only at line feeds, so "\r" stays in its line, a final line feed adds no empty
  // line, and a lone "\n" is one empty line. Each bad sequence becomes R: 0xC3 before "(" gives
  // one R and keeps "(", and the cut-off 0xE2 0x82 gives two. A leading byte order mark and valid
  // multibyte text pass through.
  for (const auto& c : cases) {
    History h = readHistory(write("h", c.bytes));
    EXPECT_EQ(historyLines(h), c.lines) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(stifleAmount(h), std::nullopt);
  }
}

TEST_F(HistoryFile, ReadGivesEmptyForAnythingButARegularFile) {
  std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string file = write("file", "a\n");
  // A missing name, a directory, a FIFO with no writer, a device, a path through a regular file
  // and a name with a NUL byte must each read as the empty history.
  for (const std::string& p :
       {path("missing"), makeDir("dir"), fifo, std::string("/dev/zero"), file + "/x", file + std::string("\0x", 2)}) {
    EXPECT_EQ(readHistory(p), emptyHistory) << p;
  }
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST_F(HistoryFile, ReadOfUnreadableFileIsEmpty) {
  std::string file = write("secret", "a\n");
  ::chmod(file.c_str(), 0);
  // Mode 0 does not stop a process that may bypass file permissions, so the check runs inside
  // asUnprivileged.
  asUnprivileged([&] { return readHistory(file) == emptyHistory; });
}

TEST_F(HistoryFile, WriteGivesExactBytesAndReadsBack) {
  std::string file = path("h");
  // The cap of 5 is not written: the file holds the lines newest first, each followed by a line
  // feed, and reads back uncapped.
  ASSERT_TRUE(writeHistory(file, make({"b", "a"}, 5)));
  EXPECT_EQ(contents(file), "b\na\n");
  EXPECT_EQ(readHistory(file), make({"b", "a"}));

  Lines lines = {"caf\xC3\xA9", "", "tab\there", "cr\r", "  spaced  "};
  ASSERT_TRUE(writeHistory(file, make(lines)));
  EXPECT_EQ(historyLines(readHistory(file)), lines);

  ASSERT_TRUE(writeHistory(file, emptyHistory));
  EXPECT_EQ(contents(file), "");
}

TEST_F(HistoryFile, WriteKeepsEntriesHoldingALineFeedAsSeveralLines) {
  std::string file = path("h");
  ASSERT_TRUE(writeHistory(
      file, make({"new", "two\nlines", "old\n", "\n", "a long line of text\nwith more", "0123456789\n", "kept"})));
  // Each entry is followed by a line feed, so an inner line feed splits it on reading: "old\n"
  // comes back as "old" and "", and "\n" as two empty lines.
  EXPECT_EQ(contents(file), "new\ntwo\nlines\nold\n\n\n\na long line of text\nwith more\n0123456789\n\nkept\n");
  EXPECT_EQ(historyLines(readHistory(file)),
            (Lines{"new", "two", "lines", "old", "", "", "", "a long line of text", "with more", "0123456789", "", "kept"}));
}

TEST_F(HistoryFile, WriteStoresValidUtf8Only) {
  std::string file = path("h");
  const std::string R = "\xEF\xBF\xBD";
  ASSERT_TRUE(writeHistory(file, make({"a\xFF", "\xED\xA0\x80",
                                       "0123456789abcdef\xC3\xA9\xC3"
                                       "0123456789"})));
  // Each bad sequence is written as R: the lone 0xFF gives one, 0xED 0xA0 0x80 give three, and the
  // 0xC3 before "0" gives one, while the valid 0xC3 0xA9 stays.
  EXPECT_EQ(contents(file), "a" + R + "\n" + R + R + R + "\n0123456789abcdef\xC3\xA9" + R + "0123456789\n");
}

TEST_F(HistoryFile, NewFileIsPrivateAndExistingKeepsItsMode) {
  std::string fresh = path("fresh");
  ASSERT_TRUE(writeHistory(fresh, make({"x"})));
  EXPECT_EQ(modeOf(fresh) & 07777, 0600u);

  std::string shared = write("shared", "old\n");
  ::chmod(shared.c_str(), 0640);
  ASSERT_TRUE(writeHistory(shared, make({"x"})));
  EXPECT_EQ(modeOf(shared) & 07777, 0640u);
  // Only fresh and shared may remain in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 2) << "temporary file left behind";
}

TEST_F(HistoryFile, WriteReplacesTheTargetOfALink) {
  std::string real = write("real", "old\n");
  std::string link = path("link");
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(writeHistory(link, make({"new"})));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contents(real), "new\n");
}

TEST_F(HistoryFile, FailedWritesKeepTheOldFileAndCreateNothing) {
  std::string missingDir = path("nodir/h");
  EXPECT_FALSE(writeHistory(missingDir, make({"x"})));
  EXPECT_FALSE(std::filesystem::exists(path("nodir")));

  // A FIFO or device at the path stands for "discard", and must not be replaced.
  std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The FIFO must still be a FIFO, not a regular file put in its place.
  EXPECT_FALSE(writeHistory(fifo, make({"x"})));
  EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));

  EXPECT_FALSE(writeHistory(makeDir("dir"), make({"x"})));
  EXPECT_TRUE(std::filesystem::is_directory(path("dir")));
}

TEST_F(HistoryFile, WriteThatRunsOutOfSpaceKeepsTheOldHistory) {
  std::string file = write("h", "precious\n");
  std::string big(1 << 16, 'x');
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A file size limit makes the write fail part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    // The child exits 0 only if the limit was set and writing over 65536 bytes against the
    // 4096-byte limit returned false.
    bool ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && !writeHistory(file, make({big, "y"}));
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(contents(file), "precious\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1) << "temporary file left behind";
}

TEST_F(HistoryFile, WriteIntoUnwritableFolderFailsCleanly) {
  std::string dir = makeDir("ro");
  std::string file = write("ro/h", "old\n");
  giveToNobody(dir);
  giveToNobody(file);
  ::chmod(dir.c_str(), 0555);
  asUnprivileged([&] { return !writeHistory(file, make({"new"})) && contents(file) == "old\n"; });
}
