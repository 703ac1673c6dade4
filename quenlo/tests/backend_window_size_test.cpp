// Window size from the terminal, then ROWS and COLUMNS, else 80 by 24.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "backend/posix/window_size.hpp"
#include "backend_pty_fixture.hpp"

namespace quenlo {
namespace {

using testing::Pty;
using testing::ScopedEnv;

// Wraps the descriptor as a borrowed write handle, so the test still closes it itself, and uses it
// for both handles; the third member does nothing.
Handles pairOn(int outFd) {
  platform::Handle out = platform::Handle::fromFd(outFd, platform::IOMode::WriteMode, "out", platform::Ownership::Borrowed);
  return Handles{externalHandle(out), externalHandle(out), [] {}};
}

TEST(WindowSize, TerminalThenEnvironmentThenFallback) {
  Pty pty;
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  struct Case {
    const char* what;
    int rows, cols;  // terminal size; -1: output is no terminal
    std::optional<std::string> envRows, envCols;
    Layout expected;
  };
  // The terminal's size wins when it is nonzero; otherwise ROWS and COLUMNS are used only when
  // both parse as whole numbers, blanks around allowed, and a ROWS of 2, a negative, letters, an
  // empty value or trailing junk all fall back to 80 by 24. A 0-by-0 terminal gives way to the
  // environment, while 3 by 3 is accepted. Layout is width then height: 40 rows by 120 columns is
  // {120, 40}.
  const Case cases[] = {
      {"terminal wins", 40, 120, "50", "132", {120, 40}},
      {"no terminal", -1, -1, "50", "132", {132, 50}},
      {"COLUMNS alone", -1, -1, std::nullopt, "132", {80, 24}},
      {"ROWS of 2", -1, -1, "2", "132", {80, 24}},
      {"negative COLUMNS", -1, -1, "50", "-5", {80, 24}},
      {"letters", -1, -1, "50", "abc", {80, 24}},
      {"empty", -1, -1, "", "132", {80, 24}},
      {"blanks around", -1, -1, " 30 ", "\t100\n", {100, 30}},
      {"trailing junk", -1, -1, "30x", "100", {80, 24}},
      {"terminal of 0 by 0", 0, 0, "30", "100", {100, 30}},
      {"terminal of 3 by 3", 3, 3, "30", "100", {3, 3}},
  };
  for (const Case& c : cases) {
    ScopedEnv rows("ROWS", c.envRows);
    ScopedEnv cols("COLUMNS", c.envCols);
    if (c.rows >= 0) pty.resize(static_cast<unsigned short>(c.rows), static_cast<unsigned short>(c.cols));
    // Cases with no terminal write to /dev/null, which is no terminal, so the size query on it
    // fails.
    Handles hs = pairOn(c.rows >= 0 ? pty.slave() : devnull);
    EXPECT_EQ(tryGetLayouts(posixLayouts(hs)), c.expected) << c.what;
  }
  ::close(devnull);
}

TEST(WindowSize, SourcesRunInOrderUntilOneAnswers) {
  // An empty source list gives the 80-by-24 fallback.
  EXPECT_EQ(tryGetLayouts({}), (Layout{80, 24}));
  int later = 0;
  std::vector<LayoutSource> sources = {
      [] { return std::optional<Layout>(); },
      [] { return std::optional(Layout{3, 3}); },
      [&] {
        ++later;
        return std::optional(Layout{100, 100});
      },
  };
  // The first source to return a value wins, and later sources are never called, as the zero count
  // shows.
  EXPECT_EQ(tryGetLayouts(sources), (Layout{3, 3}));
  EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace quenlo
