/*
 * Runs a child on a new pseudo-terminal and reads its output through libvterm. start forks it with
 * forkpty; the parent keeps the master end and an emulated screen of the same size. Every read
 * goes through pump, which adds the bytes to the stored output and feeds the same bytes to the
 * emulator. That keeps output waits (waitFor, takeOutput) and screen reads (row, cursor,
 * waitForScreen) in step. wait reaps the child and caches its status, and the State destructor
 * kills and reaps a child not yet reaped.
 */
#include "pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "platform/utf8.hpp"

namespace quenlo::testing {

struct PtySession::State {
  pid_t pid = -1;
  int master = -1;
  std::optional<int> status;
  std::string output;
  // Where takeOutput last stopped; it moves independently of `searched`.
  std::size_t taken = 0;
  // Where the next waitFor search starts, just past the last match.
  std::size_t searched = 0;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;

  ~State() {
    // A child already reaped by wait is left alone. waitpid is retried when a signal interrupts
    // it.
    if (pid > 0 && !status) {
      ::kill(pid, SIGKILL);
      int st = 0;
      while (::waitpid(pid, &st, 0) == -1 && errno == EINTR) {
      }
    }
    if (master >= 0) ::close(master);
    // The screen belongs to the emulator, so freeing the emulator is enough.
    if (vt) vterm_free(vt);
  }
};

namespace {

// The emulator's answers to queries (cursor position reports and the like) go back to the child.
void answer(const char* bytes, std::size_t len, void* user) {
  // `user` points at State::master. State lives on the heap and moves only through its unique_ptr,
  // so the pointer stays valid.
  int fd = *static_cast<int*>(user);
  while (len > 0) {
    ssize_t n = ::write(fd, bytes, len);
    // On an error or zero-byte write, the rest of the answer is dropped.
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<std::size_t>(n);
  }
}

// Runs in the child after the fork. If the folder cannot be entered, the child exits with 126.
void applyEnv(const PtyOptions& options) {
  for (const auto& [name, value] : options.env) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(126);
}

int decodeStatus(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  // A child killed by a signal gives 128 plus the signal number; any other status gives -1.
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

}  // namespace

PtySession::PtySession(std::unique_ptr<State> s) : s_(std::move(s)) {}
PtySession::PtySession(PtySession&&) noexcept = default;
PtySession& PtySession::operator=(PtySession&&) noexcept = default;
PtySession::~PtySession() = default;

std::unique_ptr<PtySession::State> PtySession::start(const PtyOptions& options,
                                                    const std::function<void()>& child) {
  auto s = std::make_unique<PtySession::State>();
  winsize ws{};
  ws.ws_row = options.rows;
  ws.ws_col = options.cols;
  // forkpty makes the slave end the child's standard streams and controlling terminal, with the
  // given window size.
  pid_t pid = ::forkpty(&s->master, nullptr, nullptr, &ws);
  if (pid == -1) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    applyEnv(options);
    child();
    ::_exit(127);
  }
  s->pid = pid;
  ::fcntl(s->master, F_SETFD, FD_CLOEXEC);
  s->vt = vterm_new(options.rows, options.cols);
  vterm_set_utf8(s->vt, 1);
  s->screen = vterm_obtain_screen(s->vt);
  vterm_screen_reset(s->screen, 1);
  vterm_output_set_callback(s->vt, answer, &s->master);
  return s;
}

PtySession PtySession::spawn(const std::vector<std::string>& argv, const PtyOptions& options) {
  if (argv.empty()) throw std::invalid_argument("PtySession::spawn: empty argv");
  // Capturing argv by reference is fine: the lambda runs inside start, before spawn returns.
  return PtySession(start(options, [&] {
    std::vector<char*> args;
    // execvp takes char* but does not change the strings.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
  }));
}

PtySession PtySession::fork(const std::function<int()>& body, const PtyOptions& options) {
  return PtySession(start(options, [&] {
    // A body that throws exits with 124.
    int code = 125;
    try {
      code = body();
    } catch (...) {
      code = 124;
    }
    ::_exit(code);
  }));
}

pid_t PtySession::pid() const { return s_->pid; }
int PtySession::master() const { return s_->master; }

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(s_->master, bytes.data(), bytes.size());
    // An interrupted write is retried. An error or zero-byte write throws, so send never silently
    // drops bytes.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("PtySession::send failed");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::resize(unsigned short rows, unsigned short cols) {
  winsize ws{};
  ws.ws_row = rows;
  ws.ws_col = cols;
  // The TIOCSWINSZ ioctl on the master makes the kernel send SIGWINCH to the child's foreground
  // process group.
  vterm_set_size(s_->vt, rows, cols);
  ::ioctl(s_->master, TIOCSWINSZ, &ws);
}

bool PtySession::pump(std::chrono::milliseconds timeout) {
  pollfd p{s_->master, POLLIN, 0};
  int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
  // Both a timeout and a poll error count as "nothing came".
  if (r <= 0) return false;
  char buf[8192];
  ssize_t n = ::read(s_->master, buf, sizeof buf);
  if (n <= 0) {
    // The child closed its side: nothing more will come; do not spin on the hang-up.
    if (timeout.count() > 0) ::usleep(1000);
    return false;
  }
  // The same bytes go to the stored output and to the emulator.
  s_->output.append(buf, static_cast<std::size_t>(n));
  vterm_input_write(s_->vt, buf, static_cast<std::size_t>(n));
  return true;
}

bool PtySession::waitFor(std::string_view needle, std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  for (;;) {
    // Searching from `searched` means that waiting twice for the same text needs two occurrences
    // of it.
    auto at = s_->output.find(needle, s_->searched);
    if (at != std::string::npos) {
      s_->searched = at + needle.size();
      return true;
    }
    auto now = Clock::now();
    if (now >= end) return false;
    // duration_cast truncates, so the added 1 ms keeps a sub-millisecond remainder from becoming a
    // zero timeout that spins.
    pump(std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + std::chrono::milliseconds(1));
  }
}

bool PtySession::waitForScreen(const std::function<bool(const PtySession&)>& pred,
                               std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  for (;;) {
    // Reads everything already available before checking the predicate.
    while (pump(std::chrono::milliseconds(0))) {
    }
    if (pred(*this)) return true;
    auto now = Clock::now();
    if (now >= end) return false;
    // Waits at most 50 ms before checking again.
    pump(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + std::chrono::milliseconds(1),
                  std::chrono::milliseconds(50)));
  }
}

bool PtySession::waitForText(std::string_view text, std::chrono::milliseconds deadline) {
  return waitForScreen(
      [text](const PtySession& p) {
        for (const auto& r : p.rows())
          if (r.find(text) != std::string::npos) return true;
        return false;
      },
      deadline);
}

void PtySession::settle(std::chrono::milliseconds quiet) {
  // Returns after a `quiet` period with no output, or once the child has closed its side.
  while (pump(quiet)) {
  }
}

const std::string& PtySession::output() const { return s_->output; }

std::string PtySession::takeOutput() {
  std::string out = s_->output.substr(s_->taken);
  s_->taken = s_->output.size();
  return out;
}

std::string PtySession::row(int r) const {
  int rows = 0, cols = 0;
  vterm_get_size(s_->vt, &rows, &cols);
  std::string text;
  // Steps by cell width so a wide character is read once. An empty cell (chars[0] == 0) becomes a
  // space.
  for (int c = 0; c < cols;) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(s_->screen, VTermPos{r, c}, &cell);
    if (cell.chars[0] == 0) {
      text += ' ';
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        platform::appendUtf8(text, static_cast<char32_t>(cell.chars[i]));
    }
    c += cell.width > 0 ? cell.width : 1;
  }
  auto end = text.find_last_not_of(' ');
  // Trims trailing spaces; a blank row becomes the empty string.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::vector<std::string> PtySession::rows() const {
  int rows = 0, cols = 0;
  vterm_get_size(s_->vt, &rows, &cols);
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) out.push_back(row(r));
  return out;
}

std::pair<int, int> PtySession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(s_->vt), &pos);
  return {pos.row, pos.col};
}

std::optional<int> PtySession::wait(std::chrono::milliseconds deadline) {
  // A reaped child cannot be waited for again, so the cached status is returned.
  if (s_->status) return s_->status;
  auto end = Clock::now() + deadline;
  for (;;) {
    // Keep draining so that a child writing a lot does not block on a full terminal.
    while (pump(std::chrono::milliseconds(0))) {
    }
    int st = 0;
    pid_t r = ::waitpid(s_->pid, &st, WNOHANG);
    if (r == s_->pid) {
      s_->status = decodeStatus(st);
      // Drains what the child wrote just before it exited.
      while (pump(std::chrono::milliseconds(0))) {
      }
      return s_->status;
    }
    if (Clock::now() >= end) return std::nullopt;
    // Between checks, waits up to 10 ms for output.
    pump(std::chrono::milliseconds(10));
  }
}

}  // namespace quenlo::testing
