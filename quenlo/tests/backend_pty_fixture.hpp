#pragma once
// A real pseudo-terminal for the back-end tests: the slave side is what the code
// under test reads and writes, the master side is the "user".
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quenlo::testing {

class Pty {
 public:
  Pty() {
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) == -1) throw std::runtime_error("openpty");
  }
  ~Pty() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  // Gives the slave descriptor away (to a handle that will close it).
  int releaseSlave() {
    int fd = slave_;
    slave_ = -1;
    return fd;
  }
  void closeMaster() {
    ::close(master_);
    master_ = -1;
  }

  // What the user types.
  void type(std::string_view bytes) const {
    while (!bytes.empty()) {
      ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n <= 0) throw std::runtime_error("pty write");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Everything the slave side wrote within the timeout (stops at the first quiet gap).
  std::string screen(std::chrono::milliseconds quiet = std::chrono::milliseconds(100)) const {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

  termios attrs() const {
    termios t{};
    ::tcgetattr(slave_ >= 0 ? slave_ : master_, &t);
    return t;
  }
  void setAttrs(const termios& t) const { ::tcsetattr(slave_ >= 0 ? slave_ : master_, TCSANOW, &t); }
  void setControlChars(cc_t erase, cc_t kill) const {
    termios t = attrs();
    t.c_cc[VERASE] = erase;
    t.c_cc[VKILL] = kill;
    setAttrs(t);
  }
  void resize(unsigned short rows, unsigned short cols) const {
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = cols;
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Sets an environment variable (or unsets it with nullopt) for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace quenlo::testing
