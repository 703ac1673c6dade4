// The operations a host reaches through the installed headers alone: the run variants
// with a chosen back end or preferences, plain reading from a file or a handle, the
// history of a running context, and the host's own completer. Only quenlo/... headers
// (and what they include) are used from the library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fs_fixture.hpp"
#include "quenlo/behavior.hpp"
#include "quenlo/completion.hpp"
#include "quenlo/history.hpp"
#include "quenlo/keys.hpp"
#include "quenlo/prefs.hpp"
#include "quenlo/quenlo.hpp"
#include "support/pty_session.hpp"

namespace quenlo::testing {
namespace {

// Every line until the end of input, read with an empty prompt.
std::vector<std::string> readAll(InputT& in) {
  std::vector<std::string> lines;
  while (auto line = in.getInputLine("")) lines.push_back(*line);
  return lines;
}

// The lowest free descriptor: equal before and after a run that closed what it opened.
int lowestFreeFd() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
}

class HostInterface : public ScratchDir {
 protected:
  PtyOptions options() const {
    return PtyOptions{.rows = 10, .cols = 40, .env = {{"HOME", path("")}, {"TERM", "dumb"}}, .workDir = path("")};
  }
};

TEST_F(HostInterface, UseFileReadsTheFileAndClosesIt) {
  const std::string input = write("input", "one\ntwo\n");
  const int freeBefore = lowestFreeFd();
  const auto [lines, terminal] = runInputTBehavior(useFile(input), defaultSettings(), [](InputT& in) {
    const bool terminalUI = in.haveTerminalUI();
    return std::make_pair(readAll(in), terminalUI);
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(terminal);
  EXPECT_EQ(lowestFreeFd(), freeBefore);

  // A missing file fails before the body runs and before any history file is read.
  Settings settings = defaultSettings();
  settings.historyFile = path("history");
  bool ran = false;
  EXPECT_THROW(runInputTBehavior(useFile(path("missing")), settings, [&](InputT&) { ran = true; }), std::system_error);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(std::filesystem::exists(path("history")));
}

TEST_F(HostInterface, UseFileHandleReadsAPipeAndLeavesItOpen) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "a\nb", 3), 3);  // the last line without its line feed
  ::close(fds[1]);
  platform::Handle pipe = platform::Handle::fromFd(fds[0], platform::IOMode::ReadMode, "pipe");
  const auto lines = runInputTBehavior(useFileHandle(pipe), defaultSettings(), readAll);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(pipe.isOpen());
  EXPECT_TRUE(pipe.isEOF());
}

TEST_F(HostInterface, HistoryAccessReadsAndWritesTheRunsHistoryFile) {
  const std::string file = write("history", "old\n");
  const std::string input = write("input", "");
  Settings settings = defaultSettings();
  settings.historyFile = file;
  runInputTBehaviorWithPrefs(useFile(input), defaultPrefs, settings, [](InputT& in) {
    EXPECT_EQ(historyLines(in.getHistory()), std::vector<std::string>{"old"});
    in.putHistory(addHistory("put", emptyHistory));
    in.modifyHistory([](const History& h) { return addHistory("modified", h); });
    EXPECT_EQ(historyLines(in.getHistory()), (std::vector<std::string>{"modified", "put"}));
  });
  EXPECT_EQ(contents(file), "modified\nput\n");

  // Lines added before the action throws are written all the same, and the caller gets
  // the exception after the run is closed. A nested run has a history of its own.
  Settings inner = defaultSettings();
  inner.historyFile = path("inner");
  EXPECT_THROW(runInputTBehavior(useFile(input), settings,
                                 [&](InputT& in) {
                                   in.modifyHistory([](const History& h) { return addHistory("added", h); });
                                   runInputTBehavior(useFile(input), inner, [](InputT& nested) {
                                     EXPECT_TRUE(nested.getHistory().empty());
                                     nested.putHistory(addHistory("nested", emptyHistory));
                                   });
                                   EXPECT_EQ(in.getHistory().newest(), "added");
                                   throw std::runtime_error("host");
                                 }),
               std::runtime_error);
  EXPECT_EQ(contents(file), "added\nmodified\nput\n");
  EXPECT_EQ(historyLines(readHistory(path("inner"))), std::vector<std::string>{"nested"});
}

TEST_F(HostInterface, HistoryValuesKeepTheirCapAndFileForm) {
  History h = stifleHistory(2, emptyHistory);
  for (const char* line : {"a", "b", "b", "c"}) h = addHistoryUnlessConsecutiveDupe(line, h);
  EXPECT_EQ(historyLines(h), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(stifleAmount(h), 2);
  EXPECT_EQ(historyLines(addHistoryRemovingAllDupes("b", h)), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(show(h), "fromList [\"c\",\"b\"]");

  ASSERT_TRUE(writeHistory(path("h"), h));
  EXPECT_EQ(contents(path("h")), "c\nb\n");
  const History back = readHistory(path("h"));
  EXPECT_EQ(historyLines(back), historyLines(h));
  EXPECT_EQ(stifleAmount(back), std::nullopt);  // the cap is not kept in the file
}

// Preferences read by the host from a file of its own and handed to the run: the
// binding and the history rules apply, and "~/.quenlo" is not read.
TEST_F(HostInterface, RunWithPrefsUsesTheGivenPreferencesOnATerminal) {
  write(".quenlo", "maxhistorysize: Just 10\nhistoryduplicates: AlwaysAdd\n");
  const Prefs prefs = readPrefs(write("prefs", "bind: x y\nmaxhistorysize: Just 2\nhistoryduplicates: IgnoreConsecutive\n"));
  EXPECT_EQ(prefs.customBindings.at(simpleChar(U'x')), std::vector<Key>{simpleChar(U'y')});
  EXPECT_EQ(prefs.maxHistorySize, 2);
  EXPECT_EQ(readPrefs(path("missing")), defaultPrefs);

  Settings settings = defaultSettings();
  settings.historyFile = path("history");
  auto p = PtySession::fork(
      [prefs, settings] {
        runInputTWithPrefs(prefs, settings, [](InputT& in) {
          while (auto line = in.getInputLine("> ")) in.outputStrLn("[" + *line + "]");
        });
        return 0;
      },
      options());
  for (const char* line : {"a", "a", "bx", "c"}) {
    ASSERT_TRUE(p.waitFor("> "));
    p.send(std::string(line) + "\r");
  }
  ASSERT_TRUE(p.waitFor("[c]"));
  EXPECT_NE(p.output().find("[by]"), std::string::npos);
  p.settle();
  p.send("\x04");
  EXPECT_EQ(p.wait(), 0);
  EXPECT_EQ(contents(path("history")), "c\nby\n");
}

// Standard input redirected from a file: preferTerm still edits on the terminal, the
// default behaviour reads the file plainly.
TEST_F(HostInterface, PreferTermEditsOnTheTerminalWhateverStandardInputIs) {
  const std::string input = write("input", "from file\n");
  struct Case {
    const char* name;
    Behavior (*behavior)();
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"preferTerm", preferTerm, "typed\r", "terminal [typed]"},
      {"defaultBehavior", defaultBehavior, "", "plain [from file]"},
  };
  for (const Case& c : cases) {
    auto p = PtySession::fork(
        [&] {
          const int fd = ::open(input.c_str(), O_RDONLY);
          if (fd < 0 || ::dup2(fd, 0) != 0) return 90;
          ::close(fd);
          runInputTBehavior(c.behavior(), defaultSettings(), [](InputT& in) {
            const std::string style = in.haveTerminalUI() ? "terminal" : "plain";
            if (auto line = in.getInputLine("> ")) in.outputStrLn(style + " [" + *line + "]");
          });
          return 0;
        },
        options());
    ASSERT_TRUE(p.waitFor("> ")) << c.name;
    p.send(c.typed);
    EXPECT_TRUE(p.waitFor(c.expected)) << c.name << ": " << p.output();
    EXPECT_EQ(p.wait(), 0) << c.name;
  }
}

TEST_F(HostInterface, SetCompleteInstallsTheHostsCompleter) {
  Settings base = defaultSettings();
  base.historyFile = path("history");
  const Settings settings = setComplete(
      completeWord(std::nullopt, U" ", [](const std::string& word) {
        return std::vector<Completion>{simpleCompletion(word + "ana")};
      }),
      base);
  EXPECT_EQ(settings.historyFile, base.historyFile);
  EXPECT_TRUE(settings.autoAddHistory);

  auto p = PtySession::fork(
      [settings] {
        runInputT(settings, [](InputT& in) {
          if (auto line = in.getInputLine("> ")) in.outputStrLn("[" + *line + "]");
        });
        return 0;
      },
      options());
  ASSERT_TRUE(p.waitFor("> "));
  p.send("x ban\t");
  ASSERT_TRUE(p.waitFor("anana"));
  p.send("\r");
  EXPECT_TRUE(p.waitFor("[x banana ]")) << p.output();
  EXPECT_EQ(p.wait(), 0);
}

}  // namespace
}  // namespace quenlo::testing
