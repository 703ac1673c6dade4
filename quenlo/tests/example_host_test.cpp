// The example host driven through a pseudo-terminal: the Emacs keys, the public reads,
// interrupts, external print and key debugging, with the screen read back.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fs_fixture.hpp"
#include "support/pty_session.hpp"

namespace quenlo::testing {
namespace {

class ExampleHost : public ScratchDir {
 protected:
  PtySession start(std::vector<std::string> args = {}, std::string prefs = "") {
    write(".quenlo", prefs);
    args.insert(args.begin(), QUENLO_EXAMPLE_PATH);
    return PtySession::spawn(args, {.rows = 24, .cols = 80, .env = {{"HOME", path("")}, {"TERM", "xterm"}}});
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// Waits for the prompt of the next read, then types: keys typed earlier would meet the
// terminal's own line editing between two reads.
void typeAt(PtySession& p, std::string_view prompt, std::string_view keys) {
  ASSERT_TRUE(p.waitFor(prompt)) << prompt;
  p.send(keys);
}

// The interrupt key ended the process, which put the terminal's modes back first.
void expectEndedByInterrupt(PtySession& p) {
  EXPECT_EQ(p.wait(), 128 + SIGINT);
  termios modes{};
  ASSERT_EQ(::tcgetattr(p.master(), &modes), 0);
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_lflag & ICANON);
}

// Each row: the keys typed on a fresh line (Enter appended), and the line accepted.
struct Edit {
  const char* keys;
  const char* accepted;
};

TEST_F(ExampleHost, EmacsKeysEditTheLine) {
  const Edit edits[] = {
      {"abc\x02\x02X", "aXbc"},                 // ctrl-b twice, insert
      {"abc\x01X\x05Y", "XabcY"},               // ctrl-a, ctrl-e
      {"abc\x1b[DX\x1b[CY", "abXcY"},           // arrows
      {"abcd\x02\x02\x14", "acbd"},             // ctrl-t inside
      {"ab\x14", "ba"},                         // ctrl-t at the end
      {"foo bar\x1b" "b\x1b" "bX", "Xfoo bar"}, // meta-b twice
      {"foo bar\x01\x1b" "fX", "fooX bar"},     // meta-f
      {"hello world\x01\x1bu", "HELLO world"},  // meta-u
      {"hello world\x01\x1b" "c\x1b" "c", "Hello World"},
      {"ABC def\x01\x1bl", "abc def"},          // meta-l
      {"foo bar\x01\x0b", ""},                  // ctrl-k from the start
      {"foo bar\x02\x02\x02\x0b\x01\x19", "barfoo "},  // kill 'bar', yank at the start
      {"cd ../foo-bar\x17", "cd "},             // ctrl-w
      {"foo-bar\x1b\x7f", "foo-"},              // meta-Backspace
      {"foo bar\x01\x1b" "d", " bar"},          // meta-d
      {"one\x01\x0btwo\x01\x0bthree\x01\x0b\x19\x1by\x1by", "one"},  // yank-pop
      {"ab\x19", "abthree"},                    // ctrl-y again starts from the newest kill
      {"abc\x1f", ""},                          // ctrl-_ after typing
      {"ab\x01\x0b" "cd\x1f", "ab"},            // ctrl-_ undoes back to before the kill
      {"ab\x18X", "abX"},                       // ctrl-x then a plain key
      {"a\x02\x04\x04\x1b[D\x04", "_EOF_"},     // delete run, then end of input
  };
  auto p = start();
  for (const Edit& e : edits) {
    const std::string expected = std::string(e.accepted);
    ASSERT_TRUE(p.waitFor("> "));
    if (expected == "_EOF_") {
      p.send(e.keys);
      EXPECT_TRUE(p.waitFor("EOF")) << e.keys;
      break;
    }
    p.send(std::string(e.keys) + "\r");
    EXPECT_TRUE(p.waitFor("[" + expected + "]")) << "keys " << ::testing::PrintToString(std::string(e.keys));
  }
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(ExampleHost, ViEditModeFromThePreferences) {
  auto p = start({}, "editMode: Vi\n");
  typeAt(p, "> ", "abc\x1b");  // Escape enters command mode, on the last character
  EXPECT_TRUE(p.waitForScreen([](const PtySession& s) { return s.cursor() == std::make_pair(0, 4); }));
  p.send("\r");
  EXPECT_TRUE(p.waitFor("[abc]"));
  typeAt(p, "> ", "\x04");
  EXPECT_TRUE(p.waitFor("EOF"));
}

TEST_F(ExampleHost, UnboundKeysRingTheBellAndDropTheirBatch) {
  auto p = start();
  typeAt(p, "> ", "ab");
  ASSERT_TRUE(p.waitForText("> ab"));
  p.send("\x07xyz");  // ctrl-g is unbound: the rest of its batch goes too
  p.settle();
  p.send("c\r");
  EXPECT_TRUE(p.waitFor("[abc]"));
  EXPECT_NE(p.output().find('\a'), std::string::npos);
}

TEST_F(ExampleHost, HistoryFileKeepsNonBlankLinesAndTheDuplicateRule) {
  const std::string file = path("hist");
  auto p = start({"--history", file}, "historyDuplicates: IgnoreConsecutive\n");
  for (const char* line : {"one", "  ", "", "two", "two", " x "}) {
    typeAt(p, "> ", std::string(line) + "\r");
    ASSERT_TRUE(p.waitFor("[" + std::string(line) + "]"));
  }
  typeAt(p, "> ", "\x10\x10\r");  // ctrl-p twice: the second newest line, accepted again
  EXPECT_TRUE(p.waitFor("[two]"));
  typeAt(p, "> ", "\x04");
  EXPECT_EQ(p.wait(), 0);
  EXPECT_EQ(read("hist"), "two\n x \ntwo\none\n");
}

TEST_F(ExampleHost, ReadsFromAPipeInFileStyle) {
  const struct {
    const char* args;
    const char* input;
    const char* output;
  } cases[] = {
      {"", "a b\\nc", "> [a b]\n> [c]\n> EOF\n"},
      {"--mode char", "\\n\\tx\\ny", "? [x]\n? [y]\n? EOF\n"},
      {"--mode password --mask '*'", "pw one\\n", "pw: [pw one]\npw: EOF\n"},
      {"--mode key", "\\n", "key? [true]\nkey? [false]\n"},
      {"--mode worker", "a b\\nc", "> [a b]\n> [c]\n> EOF\n"},
      {"--mode debug", "", "Press any keys to debug Quenlo's input, or ctrl-c to exit:\n"
                           "quenlo_example: debugTerminalKeys: not run in terminal mode\n"},
  };
  for (const auto& c : cases) {
    const std::string cmd = std::string("printf '") + c.input + "' | HOME=" + path("") + " " + QUENLO_EXAMPLE_PATH +
                            " --history " + path("h") + " " + c.args + " 2>&1";
    FILE* f = ::popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out;
    char buf[256];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    ::pclose(f);
    EXPECT_EQ(out, c.output) << c.args;
  }
  EXPECT_EQ(read("h"), "");  // lines read plainly are not added
}

// --help says how to leave and names every option and mode the host takes.
TEST(ExampleHostHelp, SaysHowToLeaveAndListsEveryOption) {
  FILE* f = ::popen((std::string(QUENLO_EXAMPLE_PATH) + " --help").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string out;
  char buf[256];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  EXPECT_EQ(::pclose(f), 0);
  for (const char* word : {"ctrl-d", "--history", "--mode", "--mask", "--cancel-after", "line", "char", "password",
                           "key", "interrupt", "print", "debug", "worker"}) {
    EXPECT_NE(out.find(word), std::string::npos) << word;
  }
}

// A command line it cannot take: the host says what is wrong on standard error, then
// gives the usage there, and exits with 2 before it reads anything.
TEST(ExampleHostHelp, SaysWhatIsWrongWithACommandLineBeforeTheUsage) {
  struct Case {
    const char* args;
    const char* complaint;
  };
  const Case cases[] = {
      {"--bogus", "quenlo_example: unknown option '--bogus'\n"},
      {"--history h --bogus x", "quenlo_example: unknown option '--bogus'\n"},
      {"--history", "quenlo_example: option '--history' needs a value\n"},
      {"--mode", "quenlo_example: option '--mode' needs a value\n"},
      {"--mask", "quenlo_example: option '--mask' needs a value\n"},
      {"--cancel-after", "quenlo_example: option '--cancel-after' needs a value\n"},
      {"--mode lines", "quenlo_example: unknown mode 'lines'\n"},
      {"--cancel-after soon", "quenlo_example: --cancel-after takes a number of milliseconds, not 'soon'\n"},
  };
  for (const Case& c : cases) {
    // Standard error alone is read.
    const std::string command = std::string(QUENLO_EXAMPLE_PATH) + " " + c.args + " 2>&1 >/dev/null </dev/null";
    FILE* f = ::popen(command.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string err;
    char buf[256];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) err.append(buf, n);
    const int status = ::pclose(f);
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.args;
    EXPECT_EQ(err.substr(0, std::string_view(c.complaint).size()), c.complaint) << c.args;
    EXPECT_NE(err.find("usage: quenlo_example"), std::string::npos) << c.args;
  }
}

// Lines read through the worker keep the history between reads; a cancel abandons the
// line being typed and the host reports it.
TEST_F(ExampleHost, WorkerModeReadsAndIsCancelled) {
  {
    auto p = start({"--mode", "worker"});
    typeAt(p, "> ", "one\r");
    typeAt(p, "[one]", "\x1b[A!\r");
    ASSERT_TRUE(p.waitFor("[one!]"));
    typeAt(p, "> ", "\x04");
    EXPECT_TRUE(p.waitFor("EOF"));
    EXPECT_EQ(p.wait(), 0);
  }
  auto p = start({"--mode", "worker", "--cancel-after", "400"});
  typeAt(p, "> ", "part");
  EXPECT_TRUE(p.waitFor("[stopped]"));
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(ExampleHost, CharacterPasswordAndKeyReads) {
  auto chars = start({"--mode", "char"});
  typeAt(chars, "? ", "\t");
  EXPECT_TRUE(chars.waitFor("\a"));  // the Tab is not a character to read
  chars.send("q");
  EXPECT_TRUE(chars.waitFor("[q]"));
  typeAt(chars, "? ", "\x04");
  EXPECT_TRUE(chars.waitFor("EOF"));

  auto masked = start({"--mode", "password", "--mask", "*"});
  typeAt(masked, "pw: ", "abcd");
  EXPECT_TRUE(masked.waitForText("pw: ****"));
  masked.send("\x7f\r");
  EXPECT_TRUE(masked.waitFor("[abc]"));
  typeAt(masked, "pw: ", "\x04");
  EXPECT_TRUE(masked.waitFor("EOF"));

  auto hidden = start({"--mode", "password"});
  typeAt(hidden, "pw: ", "secret");
  hidden.settle();
  EXPECT_EQ(hidden.output().find("secret"), std::string::npos);
  hidden.send("\r");
  EXPECT_TRUE(hidden.waitFor("[secret]"));

  auto keys = start({"--mode", "key"});
  for (const char* key : {"\x1b[A", "\x1bx", "\r"}) {
    typeAt(keys, "key? ", key);
    EXPECT_TRUE(keys.waitFor("[true]")) << key;
  }
  typeAt(keys, "key? ", "\x04");
  EXPECT_TRUE(keys.waitFor("[false]"));
  EXPECT_EQ(keys.wait(), 0);
}

TEST_F(ExampleHost, InterruptInsideAndOutsideWithInterrupt) {
  auto p = start({"--mode", "interrupt"});
  typeAt(p, "> ", "abc");
  ASSERT_TRUE(p.waitForText("> abc"));
  p.send("\x03");
  EXPECT_TRUE(p.waitFor("caught"));
  typeAt(p, "> ", "ok\r");
  EXPECT_TRUE(p.waitFor("[ok]"));
  typeAt(p, "> ", "\x04");
  EXPECT_TRUE(p.waitFor("EOF"));
  EXPECT_EQ(p.wait(), 0);

  // Outside withInterrupt the key ends the process, with the terminal restored first.
  auto plain = start();
  typeAt(plain, "> ", "abc");
  ASSERT_TRUE(plain.waitForText("> abc"));
  plain.send("\x03");
  expectEndedByInterrupt(plain);
}

TEST_F(ExampleHost, ExternalPrintsShowAboveTheLineInOrder) {
  auto p = start({"--mode", "print"});
  typeAt(p, "> ", "typing");
  ASSERT_TRUE(p.waitForText("ping 5"));
  ASSERT_TRUE(p.waitForText("> typing"));
  const auto rows = p.rows();
  int last = -1;
  for (int i = 1; i <= 5; ++i) {
    int found = -1;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      if (rows[r] == "ping " + std::to_string(i)) found = r;
    }
    EXPECT_GT(found, last) << i;
    last = found;
  }
  EXPECT_EQ(p.cursor(), std::make_pair(last + 1, 8));
  p.send("\r");
  ASSERT_TRUE(p.waitFor("[typing]"));
  typeAt(p, "> ", "\x04");
  EXPECT_TRUE(p.waitFor("EOF"));
}

// The descriptor counts of the host's threads that wait in poll now without a time
// limit (one entry per such thread), read from /proc: the system call and its
// arguments of a blocked thread.
std::vector<long> descriptorsPolled(pid_t pid) {
  std::vector<long> counts;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "syscall");
    long number = -1;
    std::string fds, nfds, limit;
    if (!(in >> number >> fds >> nfds >> limit)) continue;  // running
    const unsigned long long limitBits = std::stoull(limit, nullptr, 16);
    bool waiting = number == SYS_ppoll && limitBits == 0;  // no timespec
#ifdef SYS_poll
    waiting = waiting || (number == SYS_poll && static_cast<int>(limitBits) == -1);
#endif
    if (waiting) counts.push_back(std::stol(nfds, nullptr, 16));
  }
  return counts;
}

// Waits until a thread of the host waits in poll, then gives the counts as above.
std::vector<long> pollsOnceIdle(const PtySession& p) {
  const auto end = PtySession::Clock::now() + PtySession::kDeadline;
  std::vector<long> counts = descriptorsPolled(p.pid());
  while (counts.empty() && PtySession::Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    counts = descriptorsPolled(p.pid());
  }
  return counts;
}

// The read system calls the host has made so far (all threads).
long readCalls(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  for (std::string field; in >> field;) {
    long value = 0;
    in >> value;
    if (field == "syscr:") return value;
  }
  return -1;
}

// A thread waiting for keys watches two descriptors, the terminal and its wake-up,
// whatever else may end the wait: the interrupt key inside the wrapper, a cancel of
// the input worker, prints from another thread.
TEST_F(ExampleHost, AWaitForKeysWatchesTheTerminalAndOneWakeUp) {
  for (const char* mode : {"line", "interrupt", "worker", "print"}) {
    SCOPED_TRACE(mode);
    auto p = start({"--mode", mode});
    typeAt(p, "> ", "ab");
    ASSERT_TRUE(p.waitForText("> ab"));
    EXPECT_EQ(pollsOnceIdle(p), std::vector<long>{2});
  }
}

// Accepting a line and setting up the next read reads nothing but the Enter key.
TEST_F(ExampleHost, EnterReadsOnlyTheKey) {
  auto p = start();
  typeAt(p, "> ", "ab");
  ASSERT_TRUE(p.waitForText("> ab"));
  ASSERT_FALSE(pollsOnceIdle(p).empty());
  const long before = readCalls(p.pid());
  p.send("\r");
  ASSERT_TRUE(p.waitFor("[ab]"));
  ASSERT_TRUE(p.waitFor("> "));
  ASSERT_FALSE(pollsOnceIdle(p).empty());
  EXPECT_EQ(readCalls(p.pid()) - before, 1);
}

// The system calls of a run under strace, in order, each with the start of its
// arguments. The memory allocator's calls are left out, and so are pipes and the calls
// on them: the editor makes none, and a sanitizer makes some to probe memory.
std::vector<std::string> tracedCalls(const std::string& traceFile) {
  static const std::set<std::string> memory{"mmap", "munmap", "mremap", "madvise", "mprotect", "brk"};
  std::vector<std::string> calls;
  std::set<int> pipeEnds;
  std::ifstream in(traceFile);
  for (std::string line; std::getline(in, line);) {
    const auto name = line.find_first_not_of("0123456789 ");
    const auto paren = line.find('(', name);
    if (name == std::string::npos || paren == std::string::npos || line.compare(name, 3, "---") == 0) continue;
    const std::string call = line.substr(name, paren - name);
    const char* args = line.c_str() + paren + 1;
    int fd = -1, other = -1;
    if (call == "pipe2" && std::sscanf(args, "[%d, %d]", &fd, &other) == 2) {
      pipeEnds.insert({fd, other});
      continue;
    }
    if (std::sscanf(args, "%d", &fd) == 1 && pipeEnds.contains(fd)) {
      if (call == "close") pipeEnds.erase(fd);
      continue;
    }
    if (!memory.contains(call)) calls.push_back(call + line.substr(paren, 24));
  }
  return calls;
}

std::size_t indexOf(const std::vector<std::string>& calls, std::string_view prefix, std::size_t from = 0) {
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (calls[i].starts_with(prefix)) return i;
  }
  return calls.size();
}

// A typed key costs four system calls: the wait, the read, the look for more and the
// echo. Accepting a line and setting up the next read, from the read of Enter to the
// write of the next prompt, stays within 30 (the reference editor makes 35 there).
TEST_F(ExampleHost, SystemCallsPerKeyAndPerEnter) {
  if (std::system("strace -o /dev/null true > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
  const std::string trace = path("trace");
  write(".quenlo", "");
  // A leak check cannot run under strace.
  auto p = PtySession::spawn(
      {"strace", "-f", "-qq", "-o", trace, QUENLO_EXAMPLE_PATH},
      {.rows = 24, .cols = 80, .env = {{"HOME", path("")}, {"TERM", "xterm"}, {"ASAN_OPTIONS", "detect_leaks=0"}}});
  ASSERT_TRUE(p.waitFor("> "));
  p.settle();
  for (const char* key : {"a", "b", "c"}) {
    p.send(key);
    ASSERT_TRUE(p.waitFor(key));
    p.settle(std::chrono::milliseconds(20));
  }
  p.send("\r");
  ASSERT_TRUE(p.waitFor("[abc]"));
  typeAt(p, "> ", "\x04");
  ASSERT_TRUE(p.waitFor("EOF"));
  EXPECT_EQ(p.wait(), 0);

  const auto calls = tracedCalls(trace);
  const std::size_t b = indexOf(calls, "read(0, \"b\"");
  const std::size_t c = indexOf(calls, "read(0, \"c\"", b);
  ASSERT_LT(c, calls.size());
  EXPECT_EQ(c - b, 4u);
  const std::size_t enter = indexOf(calls, "read(0, \"\\n\"", c);
  ASSERT_LT(enter, calls.size());
  std::size_t prompt = enter;
  while (prompt < calls.size() && calls[prompt].find("> \"") == std::string::npos) ++prompt;
  ASSERT_LT(prompt, calls.size());
  EXPECT_LE(prompt - enter + 1, 30u);
}

TEST_F(ExampleHost, KeyDebuggingPrintsEachKeyWhereThePromptWas) {
  auto p = start({"--mode", "debug"});
  typeAt(p, "> ", "a");
  ASSERT_TRUE(p.waitForText("a"));
  p.send("\x01");
  ASSERT_TRUE(p.waitForText("ctrl-a"));
  p.send("\x1b[D");
  ASSERT_TRUE(p.waitForText("Left"));
  p.send("\r\x04");
  ASSERT_TRUE(p.waitForText("ctrl-d"));
  // The next prompt is drawn after the key's line; wait for it rather than race it.
  ASSERT_TRUE(p.waitForScreen([](const PtySession& s) { return s.rows().size() > 6 && s.rows()[6] == ">"; }));
  const auto rows = p.rows();
  EXPECT_EQ(rows[1], "a");
  EXPECT_EQ(rows[2], "ctrl-a");
  EXPECT_EQ(rows[3], "Left");
  EXPECT_EQ(rows[4], "Return");
  EXPECT_EQ(rows[5], "ctrl-d");
  EXPECT_EQ(rows[6], ">");
  p.send("\x03");
  expectEndedByInterrupt(p);
}

}  // namespace
}  // namespace quenlo::testing
