// The input worker in a forked host on a pseudo-terminal: requests from several threads,
// the history carried between them, stopping by close, cancel and a failing action,
// and the calls an action makes on its own worker. Every wait has a deadline.
#include "quenlo/worker.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "fs_fixture.hpp"
#include "support/pty_session.hpp"

namespace quenlo::testing {
namespace {

using namespace std::chrono_literals;

// "stopped" when f fails with InputStopped, else what it gives.
template <class F>
std::string outcome(F&& f) {
  try {
    return f();
  } catch (const InputStopped&) {
    return "stopped";
  } catch (const std::exception& e) {
    // Any other exception becomes "error:" followed by its what() text, so a test can print it and
    // match the message, as "[error:boom]" below.
    return std::string("error:") + e.what();
  }
}

// Runs stty -g in a shell that inherits the pseudo-terminal as standard input, which gives the
// terminal modes as one comparable line; the result is an empty string when popen fails.
std::string sttyState() {
  std::string out;
  if (FILE* p = ::popen("stty -g", "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ::pclose(p);
  }
  return out;
}

class Worker : public ScratchDir {
 protected:
  // Forks the body into a child on a 12x60 pseudo-terminal whose HOME is the scratch directory,
  // where an empty .quenlo has just been written; the child exits with 0 once the body returns.
  PtySession host(const std::function<void()>& body) {
    write(".quenlo", "");
    return PtySession::fork(
        [body] {
          body();
          // Flushes the printf output, so every marker reaches the terminal before the child
          // exits.
          std::fflush(stdout);
          return 0;
        },
        {.rows = 12, .cols = 60, .env = {{"HOME", path("")}, {"TERM", "xterm"}}});
  }
  // The history file lives in the scratch directory, so a test can read it after the child has
  // ended.
  Settings withHistory() {
    Settings s = defaultSettings();
    s.historyFile = path("hist");
    return s;
  }
};

TEST_F(Worker, CloseWithoutQueryThenEveryLaterCallReturnsAtOnce) {
  const Settings settings = withHistory();
  auto p = host([settings] {
    InputState input = initializeInput(settings);
    // Repeated stop requests, and a cancel after a close, must neither block nor fail on a stopped
    // worker.
    closeInput(input);
    closeInput(input);
    cancelInput(input);
    std::printf("[%s]\n", outcome([&] { return queryInput(input, [](InputT&) { return std::string("ran"); }); }).c_str());
  });
  EXPECT_TRUE(p.waitFor("[stopped]"));
  EXPECT_EQ(p.wait(), 0);
  // The history file is expected to exist after the close, even though no line was ever read.
  EXPECT_TRUE(std::filesystem::exists(path("hist")));
}

TEST_F(Worker, TwoThreadsQueryInTurnAndShareTheHistory) {
  auto p = host([] {
    InputState input = initializeInput(defaultSettings());
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    auto ask = [&](const char* prompt) {
      queryInput(input, [&](InputT& in) {
        // fetch_add returns how many actions were already inside; any nonzero value means two
        // actions ran at once.
        if (running.fetch_add(1) != 0) overlapped = true;
        in.outputStrLn(std::string("[") + prompt + in.getInputLine(prompt).value_or("EOF") + "]");
        running.fetch_sub(1);
      });
    };
    std::thread a(ask, "a> ");
    std::thread b(ask, "b> ");
    a.join();
    b.join();
    closeInput(input);
    std::printf(overlapped ? "overlapped\n" : "in turn\n");
  });
  // Either thread may ask first, so only the "> " that ends both prompts is awaited.
  ASSERT_TRUE(p.waitFor("> "));
  p.send("one\r");
  ASSERT_TRUE(p.waitFor("one]"));
  ASSERT_TRUE(p.waitFor("> "));
  p.send("\x1b[A\r");  // the line of the first request, from the history
  EXPECT_TRUE(p.waitFor("in turn"));
  const std::string out = p.output();
  // Both bracketed lines are required whatever the order, because the second request got "one"
  // back from the history that the first request filled.
  EXPECT_TRUE(out.find("[a> one]") != std::string::npos && out.find("[b> one]") != std::string::npos) << out;
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(Worker, CancelDuringALineReadRestoresTheTerminalAndKeepsNothing) {
  // The parent uses this pipe to tell the child when to cancel: the child blocks reading go[0]
  // until a byte arrives.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const Settings settings = withHistory();
  auto p = host([settings, go] {
    // Taken before the worker exists, to compare with the modes after the cancelled read.
    const std::string before = sttyState();
    InputState input = initializeInput(settings);
    std::thread reader([&] {
      std::printf("[%s]\n", outcome([&] {
                              return queryInput(input, [](InputT& in) { return in.getInputLine("> ").value_or("EOF"); });
                            }).c_str());
    });
    char c;
    static_cast<void>(::read(go[0], &c, 1));
    cancelInput(input);
    reader.join();
    std::printf(sttyState() == before ? "restored\n" : "changed\n");
  });
  ::close(go[0]);
  ASSERT_TRUE(p.waitFor("> "));
  p.send("partial");
  ASSERT_TRUE(p.waitFor("partial"));
  // The child is released only now, with "partial" echoed, so the cancel lands while the line is
  // half typed.
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  ::close(go[1]);
  EXPECT_TRUE(p.waitFor("[stopped]"));
  EXPECT_TRUE(p.waitFor("restored"));
  EXPECT_EQ(p.wait(), 0);
  std::ifstream hist(path("hist"));
  std::stringstream kept;
  kept << hist.rdbuf();
  // The cancelled, unfinished line must not have reached the history file.
  EXPECT_EQ(kept.str().find("partial"), std::string::npos);
}

TEST_F(Worker, CancelWhileIdleBusyOrBlockedOnAFile) {
  auto p = host([] {
    {  // idle
      InputState input = initializeInput(defaultSettings());
      // An empty action leaves the worker idle, so both cancels meet no read in progress.
      queryInput(input, [](InputT&) {});
      cancelInput(input);
      cancelInput(input);
      std::printf("[idle]\n");
    }
    {  // busy, not reading when cancelled: stopped at its next read
      InputState input = initializeInput(defaultSettings());
      std::atomic<bool> cancelling{false};
      std::thread canceller([&] {
        std::this_thread::sleep_for(20ms);
        cancelling = true;
        cancelInput(input);
      });
      const std::string got = outcome([&] {
        return queryInput(input, [&](InputT& in) {
          while (!cancelling) std::this_thread::sleep_for(2ms);
          // The extra sleep lets cancelInput finish before the read starts, so the read begins
          // already cancelled.
          std::this_thread::sleep_for(50ms);
          return in.getInputLine("> ").value_or("EOF");
        });
      });
      canceller.join();
      std::printf("[busy %s]\n", got.c_str());
    }
    {  // blocked in a plain read from a pipe nobody writes to
      int quiet[2];
      // If no pipe can be made, the body ends early and the parent's wait for "[file stopped]"
      // fails.
      if (::pipe(quiet) != 0) return;
      // Standard input is saved and then replaced by the pipe's read end; quiet[1] stays open, so
      // the read gets no end of file and blocks until the cancel.
      const int savedIn = ::dup(0);
      ::dup2(quiet[0], 0);
      InputState input = initializeInput(defaultSettings());
      std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        cancelInput(input);
      });
      const std::string got = outcome([&] {
        return queryInput(input, [](InputT& in) { return in.getInputLine("> ").value_or("EOF"); });
      });
      canceller.join();
      ::dup2(savedIn, 0);
      std::printf("[file %s]\n", got.c_str());
    }
  });
  EXPECT_TRUE(p.waitFor("[idle]"));
  EXPECT_TRUE(p.waitFor("[busy stopped]"));
  EXPECT_TRUE(p.waitFor("[file stopped]"));
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(Worker, AFailingActionEndsTheWorkerAndReachesItsCaller) {
  auto p = host([] {
    InputState input = initializeInput(defaultSettings());
    std::printf("[%s]\n", outcome([&]() -> std::string {
                            // The action's exception comes back out of queryInput, so "returned"
                            // is never reached.
                            queryInput(input, [](InputT&) { throw std::runtime_error("boom"); });
                            return "returned";
                          }).c_str());
    closeInput(input);
    // After the failure and a close, a new query is refused with InputStopped.
    std::printf("[then %s]\n", outcome([&] { return queryInput(input, [](InputT&) { return std::string("ran"); }); }).c_str());
  });
  EXPECT_TRUE(p.waitFor("[error:boom]"));
  EXPECT_TRUE(p.waitFor("[then stopped]"));
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(Worker, CallsFromAnActionDoNotWaitForThemselves) {
  auto p = host([] {
    InputState input = initializeInput(defaultSettings());
    // This call is not wrapped in outcome: if this query threw, the exception would escape the
    // body and the child would not exit with 0.
    std::printf("[%s]\n", queryInput(input, [&](InputT&) {
                            const std::string nested = outcome([&] {
                              // A query from inside an action fails at once instead of waiting for
                              // its own action; the message is checked below.
                              queryInput(input, [](InputT&) {});
                              return std::string("ran");
                            });
                            closeInput(input);  // asks for the stop; this action still finishes
                            return nested;
                          }).c_str());
    closeInput(input);
    InputState second = initializeInput(defaultSettings());
    std::printf("[%s]\n", outcome([&] {
                            return queryInput(second, [&](InputT& in) {
                              // A cancel from inside the action stops the read that follows it.
                              cancelInput(second);
                              return in.getInputLine("> ").value_or("EOF");
                            });
                          }).c_str());
  });
  EXPECT_TRUE(p.waitFor("[error:quenlo: queryInput called from an action of the input worker]"));
  EXPECT_TRUE(p.waitFor("[stopped]"));
  EXPECT_EQ(p.wait(), 0);
}

// A read that begins after the cancel fails before it touches the terminal: no mode
// strings, no prompt.
TEST_F(Worker, AReadAfterTheCancelWritesNothing) {
  auto p = host([] {
    InputState input = initializeInput(defaultSettings());
    const std::string got = outcome([&] {
      return queryInput(input, [&](InputT& in) {
        cancelInput(input);
        return in.getInputLine("prompt> ").value_or("EOF");
      });
    });
    std::printf("[%s]\n", got.c_str());
  });
  ASSERT_TRUE(p.waitFor("[stopped]"));
  EXPECT_EQ(p.wait(), 0);
  // The exact comparison shows that the pseudo-terminal's only output is the marker, with its
  // newline turned into "\r\n".
  EXPECT_EQ(p.output(), "[stopped]\r\n");
}

// A host that forks after reading keeps reading in both processes.
TEST_F(Worker, AForkedChildReadsLines) {
  auto p = host([] {
    // The action forks after one read while the reader is active; child and parent then each read
    // one more line.
    runInputT(defaultSettings(), [](InputT& in) {
      in.outputStrLn("[" + in.getInputLine("> ").value_or("EOF") + "]");
      const pid_t child = ::fork();
      if (child == 0) {
        in.outputStrLn("[child " + in.getInputLine("c> ").value_or("EOF") + "]");
        // _exit skips the stdio flush, so the child flushes first.
        std::fflush(stdout);
        ::_exit(0);
      }
      // The parent reads only after the child has exited, so the two never read the terminal at
      // once.
      int status = 0;
      ::waitpid(child, &status, 0);
      in.outputStrLn("[parent " + in.getInputLine("p> ").value_or("EOF") + "]");
    });
  });
  ASSERT_TRUE(p.waitFor("> "));
  p.send("one\r");
  ASSERT_TRUE(p.waitFor("c> "));
  p.send("two\r");
  EXPECT_TRUE(p.waitFor("[child two]"));
  ASSERT_TRUE(p.waitFor("p> "));
  p.send("three\r");
  EXPECT_TRUE(p.waitFor("[parent three]"));
  EXPECT_EQ(p.wait(), 0);
}

}  // namespace
}  // namespace quenlo::testing
