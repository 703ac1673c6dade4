// The example host on a real pseudo-terminal when a signal ends or stops it in the
// middle of a read: the terminal's modes, the keypad and cursor-key modes and the
// cursor's row afterwards, and editing that goes on after a stop and a continue.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fs_fixture.hpp"
#include "support/pty_session.hpp"

namespace quenlo::testing {
namespace {

// What xterm's description gives for keypad-transmit off: cursor keys back to normal
// mode, then the keypad back to numeric mode.
constexpr std::string_view kKeypadOff = "\x1b[?1l\x1b>";
constexpr std::string_view kKeypadOn = "\x1b[?1h\x1b=";

class TerminalSignals : public ScratchDir {
 protected:
  std::vector<std::pair<std::string, std::optional<std::string>>> env() const {
    return {{"HOME", path("")}, {"TERM", "xterm"}, {"LC_ALL", "C.UTF-8"}};
  }
  PtySession startHost() {
    write(".quenlo", "");
    return PtySession::spawn({QUENLO_EXAMPLE_PATH}, {.rows = 24, .cols = 80, .env = env()});
  }
};

termios modesOf(const PtySession& p) {
  termios t{};
  ::tcgetattr(p.master(), &t);
  return t;
}

bool cooked(const termios& t) { return (t.c_lflag & ICANON) && (t.c_lflag & ECHO); }

// Each row: the signal, and whether the test sends it with the terminal's key (the
// interrupt key) rather than with kill.
struct Ending {
  int sig;
  const char* key;
};

// Readline's column of the table: the modes from before the read, keypad and cursor
// keys reset, the cursor at the start of the row below the line; then the signal's
// default action ends the process.
TEST_F(TerminalSignals, EndingSignalsGiveTheTerminalBackFirst) {
  const Ending endings[] = {{SIGINT, "\x03"}, {SIGTERM, nullptr}, {SIGHUP, nullptr}, {SIGQUIT, nullptr}};
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = 0;  // SIGQUIT leaves no core file behind
  ::setrlimit(RLIMIT_CORE, &core);
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.sig);
    auto p = startHost();
    ASSERT_TRUE(p.waitFor("> "));
    p.send("abc\x02");  // the cursor inside the line
    ASSERT_TRUE(p.waitForScreen([](const PtySession& s) { return s.cursor() == std::pair{0, 4}; }));
    EXPECT_FALSE(modesOf(p).c_lflag & ICANON);
    p.takeOutput();
    if (e.key) p.send(e.key);
    else ::kill(p.pid(), e.sig);
    EXPECT_EQ(p.wait(), 128 + e.sig);
    p.settle();
    EXPECT_TRUE(cooked(modesOf(p)));
    const std::string after = p.takeOutput();
    EXPECT_NE(after.find(kKeypadOff), std::string::npos) << after;
    EXPECT_EQ(p.row(0), "> abc");
    EXPECT_EQ(p.cursor(), (std::pair{1, 0}));  // the next output starts on a row of its own
  }
}

// A small job-control shell: runs the host in a process group of its own in the
// foreground; when the host stops it says so with the modes it found, puts the terminal
// in its own cooked modes (as shells do), reads a command line, and on "fg" gives the
// terminal back and continues the host.
int miniShell() {
  ::signal(SIGTTOU, SIG_IGN);
  ::signal(SIGTSTP, SIG_IGN);
  termios shellModes{};
  ::tcgetattr(0, &shellModes);
  const pid_t host = ::fork();
  if (host == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(0, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::signal(SIGTSTP, SIG_DFL);
    ::execl(QUENLO_EXAMPLE_PATH, QUENLO_EXAMPLE_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(host, host);
  ::tcsetpgrp(0, host);
  for (;;) {
    int status = 0;
    if (::waitpid(host, &status, WUNTRACED) == -1) return 126;
    if (!WIFSTOPPED(status)) {
      ::tcsetpgrp(0, ::getpgrp());
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::tcsetpgrp(0, ::getpgrp());
    termios found{};
    ::tcgetattr(0, &found);
    std::printf("[stopped icanon=%d echo=%d]\n", (found.c_lflag & ICANON) ? 1 : 0, (found.c_lflag & ECHO) ? 1 : 0);
    std::fflush(stdout);
    ::tcsetattr(0, TCSADRAIN, &shellModes);
    char command[64] = {};
    if (!std::fgets(command, sizeof command, stdin)) return 125;
    ::tcsetpgrp(0, host);
    ::kill(-host, SIGCONT);
  }
}

// Ctrl-z stops the host with the terminal given back; after fg the read's modes are back,
// the prompt and line are drawn again on a fresh row with the cursor where it was, and
// editing goes on (an arrow key in keypad mode moves the cursor).
TEST_F(TerminalSignals, StopAndContinueKeepEditingLive) {
  write(".quenlo", "");
  auto p = PtySession::fork(miniShell, {.rows = 24, .cols = 80, .env = env()});
  ASSERT_TRUE(p.waitFor("> "));
  p.send("abc\x02");
  ASSERT_TRUE(p.waitForScreen([](const PtySession& s) { return s.cursor() == std::pair{0, 4}; }));
  p.takeOutput();
  p.send("\x1a");
  ASSERT_TRUE(p.waitFor("[stopped icanon=1 echo=1]")) << p.output();
  EXPECT_NE(p.output().find(kKeypadOff), std::string::npos);
  EXPECT_EQ(p.row(0), "> abc");
  EXPECT_EQ(p.row(1), "[stopped icanon=1 echo=1]");
  p.takeOutput();
  p.send("fg\r");
  ASSERT_TRUE(p.waitForScreen([](const PtySession& s) {
    return s.row(3) == "> abc" && s.cursor() == std::pair{3, 4};
  })) << p.row(2) << "|" << p.row(3);
  EXPECT_FALSE(modesOf(p).c_lflag & ICANON);
  EXPECT_NE(p.output().find(kKeypadOn), std::string::npos);
  p.send("\x1bODX");  // left arrow as the keypad mode sends it, then a letter
  ASSERT_TRUE(p.waitForScreen([](const PtySession& s) {
    return s.row(3) == "> aXbc" && s.cursor() == std::pair{3, 4};
  })) << p.row(3);
  p.send("\r");
  EXPECT_TRUE(p.waitFor("[aXbc]"));
  ASSERT_TRUE(p.waitFor("> "));  // typed before the next read, the key would meet cooked mode
  p.send("\x04");
  EXPECT_TRUE(p.waitFor("EOF"));
  EXPECT_EQ(p.wait(), 0) << p.output();
}

}  // namespace
}  // namespace quenlo::testing
