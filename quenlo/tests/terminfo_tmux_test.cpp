// The terminfo renderer through the example host inside tmux: what the user sees after
// typing, moving over wrapped rows, deleting, clearing the screen and reading special
// keys, and the keypad mode around reads.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace quenlo {
namespace {

using namespace std::chrono_literals;

std::string examplePath() {
#ifdef QUENLO_EXAMPLE_PATH
  return QUENLO_EXAMPLE_PATH;
#else
  return "";
#endif
}

// One detached tmux server of our own (its own socket), 80x24, running the example host.
class Tmux {
 public:
  Tmux(const std::string& term, const std::string& extraEnv = "") {
    socket_ = "quenlo-tinfo-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++);
    // tmux sets TERM in its panes itself, so the program gets its own through env.
    run("new-session -d -x 80 -y 24 \"env TERM=" + term + " HOME=/nonexistent " + extraEnv + " '" + examplePath() +
        "'; sleep 30\"");
    waitFor("> ");
  }
  ~Tmux() { run("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string run(const std::string& args) const {
    std::string out;
    const std::string cmd = "tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null";
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  void keys(const std::string& tmuxKeys) const {
    run("send-keys " + (tmuxKeys.rfind("-t ", 0) == 0 ? "" : std::string("-t 0 ")) + tmuxKeys);
    std::this_thread::sleep_for(150ms);
  }
  void literal(const std::string& text) const { keys("-l '" + text + "'"); }
  // The visible rows, without trailing blank rows; joined: rows the terminal wrapped as one.
  std::string screen(bool joined = false) const {
    std::string s = run(std::string("capture-pane -p -t 0") + (joined ? " -J" : ""));
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  std::string format(const std::string& f) const { return run("display-message -p -t 0 '" + f + "'"); }
  bool waitFor(const std::string& text) const {
    for (int i = 0; i < 50; ++i) {
      if (screen(true).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

 private:
  std::string socket_;
  static inline int counter_ = 0;
};

std::string repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key + " ";
  return out;
}

class TerminfoTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (examplePath().empty()) GTEST_SKIP() << "no example host in this build";
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminfoTmux, EditsAcrossWrappedRows) {
  Tmux t("xterm-256color");
  const std::string first(78, 'a'), second(20, 'b');  // the prompt "> " and 78 cells fill row 0
  t.literal(first + second);
  EXPECT_EQ(t.screen(), "> " + first + "\n" + second);
  t.keys(repeat("Left", 21));
  t.literal("X");  // just before the last a of row 0
  EXPECT_EQ(t.screen(), "> " + std::string(77, 'a') + "X\na" + second);
  t.keys("BSpace BSpace");
  EXPECT_EQ(t.screen(), "> " + std::string(76, 'a') + "a" + second.substr(0, 1) + "\n" + second.substr(1));
  t.keys("C-e BSpace BSpace BSpace BSpace BSpace");
  t.keys("Enter");
  EXPECT_TRUE(t.waitFor("[" + std::string(77, 'a') + std::string(15, 'b') + "]"));
}

TEST_F(TerminfoTmux, ClearScreenRedrawsTheLineAtTheTop) {
  Tmux t("xterm-256color");
  t.literal("one");
  t.keys("Enter");
  ASSERT_TRUE(t.waitFor("[one]"));
  t.literal("two");
  t.keys("C-l");
  EXPECT_EQ(t.screen(), "> two");
}

TEST_F(TerminfoTmux, TheBellReachesTheTerminal) {
  Tmux t("xterm-256color");
  // tmux flags a bell only in a window that is not the current one.
  t.run("new-window -d 'sleep 30'");
  t.run("select-window -t :1");
  EXPECT_EQ(t.run("display-message -p -t :0 '#{window_bell_flag}'"), "0\n");
  t.keys("-t :0 C-g");  // no binding: the bell
  EXPECT_EQ(t.run("display-message -p -t :0 '#{window_bell_flag}'"), "1\n");
}

TEST_F(TerminfoTmux, KeypadModeIsOnOnlyWhileReading) {
  Tmux t("xterm-256color");
  EXPECT_EQ(t.format("#{keypad_cursor_flag}"), "1\n");
  t.keys("C-d");  // end of input on an empty line: the host prints EOF and stops reading
  ASSERT_TRUE(t.waitFor("EOF"));
  EXPECT_EQ(t.format("#{keypad_cursor_flag}"), "0\n");
}

TEST_F(TerminfoTmux, SpecialKeysFromTheDescription) {
  Tmux t("xterm-256color");
  t.literal("abc");
  t.keys("C-a");
  t.literal("X");
  t.keys("C-e Left DC");  // the description's left arrow and delete
  t.keys("KPEnter");      // the keypad's enter accepts the line
  EXPECT_TRUE(t.waitFor("[Xab]"));
}

TEST_F(TerminfoTmux, ACustomDescriptionCompiledWithTic) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quenlo-tmux-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Delete is sent as F5 would be; nothing else knows that sequence as delete.
  std::ofstream(dir / "src") << "quenlo-f5|test terminal,\n\tam, xenl, cols#80, lines#24, cub1=^H, cub=\\E[%p1%dD, "
                                "cuf1=\\E[C, cuf=\\E[%p1%dC, cuu1=\\E[A, cuu=\\E[%p1%dA, el=\\E[K, clear=\\E[H\\E[2J, "
                                "nel=\\r\\n, cr=\\r, bel=^G, smkx=\\E[?1h\\E=, rmkx=\\E[?1l\\E>, kcub1=\\EOD, "
                                "kdch1=\\E[15~, kent=\\EOM,\n";
  ASSERT_EQ(std::system(("tic -o '" + dir.string() + "' '" + (dir / "src").string() + "'").c_str()), 0);
  {
    Tmux t("quenlo-f5", "TERMINFO=" + dir.string());
    t.literal("abc");
    t.keys("Left Left F5 KPEnter");
    EXPECT_TRUE(t.waitFor("[ac]"));
  }
  std::filesystem::remove_all(dir);
}

TEST_F(TerminfoTmux, TerminalsTheRendererCannotDriveUseThePlainOne) {
  for (const char* term : {"dumb", "no-such-terminal-quenlo"}) {
    Tmux t(term);
    t.literal("abc");
    t.keys("BSpace Enter");
    EXPECT_TRUE(t.waitFor("[ab]")) << term;
  }
}

}  // namespace
}  // namespace quenlo
