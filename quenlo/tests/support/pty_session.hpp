#pragma once
// A program (or a forked function) running on a real pseudo-terminal: the test types
// bytes, reads what the program wrote, and reads the screen back through a terminal
// emulator (rows as text, cursor position).
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlo::testing {

struct PtyOptions {
  unsigned short rows = 24;
  unsigned short cols = 80;
  // Environment changes for the child: a value sets the variable, nullopt removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // Start the child in this folder (empty: the test's own).
  std::string workDir;
};

class PtySession {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDeadline{5000};

  // Runs argv[0] (searched in PATH) with the pseudo-terminal as its controlling terminal.
  static PtySession spawn(const std::vector<std::string>& argv, const PtyOptions& options = {});
  // Runs `body` in a forked child on the pseudo-terminal; its result is the exit status.
  static PtySession fork(const std::function<int()>& body, const PtyOptions& options = {});

  PtySession(PtySession&&) noexcept;
  PtySession& operator=(PtySession&&) noexcept;
  ~PtySession();  // ends a child that is still running

  pid_t pid() const;
  int master() const;

  void send(std::string_view bytes);
  // Resizes the terminal (the child gets SIGWINCH) and the emulated screen.
  void resize(unsigned short rows, unsigned short cols);

  // Reads until `needle` appears in the output not yet consumed by a previous waitFor,
  // or the deadline passes. True when it appeared.
  bool waitFor(std::string_view needle, std::chrono::milliseconds deadline = kDeadline);
  // Reads until the screen satisfies `pred` or the deadline passes.
  bool waitForScreen(const std::function<bool(const PtySession&)>& pred,
                     std::chrono::milliseconds deadline = kDeadline);
  // Reads until the screen shows `text` on some row.
  bool waitForText(std::string_view text, std::chrono::milliseconds deadline = kDeadline);
  // Reads until nothing arrives for `quiet`.
  void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));

  // Every byte the child wrote so far.
  const std::string& output() const;
  // The bytes written since the last call (or since the start).
  std::string takeOutput();

  // Screen rows as text, trailing blanks removed.
  std::vector<std::string> rows() const;
  std::string row(int r) const;
  // (row, column), both from 0.
  std::pair<int, int> cursor() const;

  // Waits for the child to end: its exit code, or 128 + signal; nullopt at the deadline.
  std::optional<int> wait(std::chrono::milliseconds deadline = kDeadline);

 private:
  struct State;
  explicit PtySession(std::unique_ptr<State> s);
  static std::unique_ptr<State> start(const PtyOptions& options, const std::function<void()>& child);
  // Reads what is available within `timeout`; false when nothing came (or at end of output).
  bool pump(std::chrono::milliseconds timeout);
  std::unique_ptr<State> s_;
};

}  // namespace quenlo::testing
