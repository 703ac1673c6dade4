#pragma once
// Signals as the terminal back end sees them. A handler here only notes the signal
// by writing a byte to a pipe; the reading thread watches the pipe in its poll.
#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "backend/posix/encoder.hpp"

namespace quenlo {

namespace detail {
struct sigaction installHandler(int sig, void (*handler)(int));
void restoreHandler(int sig, const struct sigaction& previous);
}  // namespace detail

// Runs action with handler (SIG_DFL, SIG_IGN or a function) installed for sig, no
// signals masked, and puts the previous handler back on every exit.
template <class F>
auto withHandler(int sig, void (*handler)(int), F&& action) -> std::invoke_result_t<F&> {
  struct sigaction previous = detail::installHandler(sig, handler);
  return detail::withRestore(action, [&] { detail::restoreHandler(sig, previous); });
}

// SIGWINCH noted for the lifetime of the object: a change sets a flag and wakes wakeFd,
// the descriptor the waiting read watches; take() takes the flag. Changes noted before
// it lived are dropped. The previous handler is back afterwards.
class WindowHandler {
 public:
  explicit WindowHandler(int wakeFd);
  ~WindowHandler();
  WindowHandler(const WindowHandler&) = delete;
  WindowHandler& operator=(const WindowHandler&) = delete;

  // Takes the changes noted; true when there was one.
  static bool take();

 private:
  struct sigaction previous_;
};

// The interrupt key for the thread that entered the scope: while the scope lives,
// SIGINT is noted on the scope instead of taking its previous course. Scopes nest; the
// innermost gets the signal, and the previous handler is back when it ends.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Takes a waiting interrupt; true when there was one.
  bool take() { return noted_.load() && noted_.exchange(false); }
  // While the scope's thread waits, the interrupt key also wakes fd, the descriptor
  // the wait watches (-1: no wait). Gives the descriptor set before; once it returns,
  // no handler wakes that one any more.
  int wakeOn(int fd);

  // The innermost scope the calling thread is in, or null.
  static InterruptScope* current();
  // The handler installed for SIGINT while a scope lives.
  static void relay(int sig);

 private:
  std::atomic<bool> noted_{false};
  std::atomic<int> wakeFd_{-1};
  InterruptScope* outerOfThread_;
  InterruptScope* previousTarget_;
  struct sigaction previous_;
};

// While a read holds the terminal in raw mode, the signals that end or stop the
// process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP) first give the terminal back:
// the bytes of the living ResetOnSignals objects, the attributes it had before the
// read, and the cursor below the edited line. Then the signal takes its course: the
// default action (the process ends, or stops) or the host's own handler. When the
// process goes on afterwards (SIGCONT, or a host handler that returned), the read's
// attributes and set-up bytes are put back, rows are made for the line again, and the
// continuation is noted and wakes wakeFd, so that the line is drawn again.
// A signal set to be ignored is left alone, and so is SIGINT while an InterruptScope
// relays it. Only one guard is armed at a time; the handlers use only
// async-signal-safe calls over what was prepared here.
class RestoreTerminalOnSignals {
 public:
  // inFd: the terminal whose attributes change; outFd: where the renderer draws;
  // wakeFd: the descriptor the read's wait watches.
  RestoreTerminalOnSignals(int inFd, int outFd, const termios& saved, int wakeFd);
  ~RestoreTerminalOnSignals();
  RestoreTerminalOnSignals(const RestoreTerminalOnSignals&) = delete;
  RestoreTerminalOnSignals& operator=(const RestoreTerminalOnSignals&) = delete;

  // The attributes of the read, put back when the process goes on; until this is
  // called, and after forgetRaw, nothing is put back.
  void setRaw(const termios& raw);
  void forgetRaw();

  // Takes the continuation noted; true when the terminal was set up again after a stop.
  static bool takeContinued();

 private:
  bool armed_ = false;
};

// Where the cursor stands in the drawing of the edited line: the rows of the drawing
// above it and below it. Renderers that draw on several rows keep this up to date, so
// that a signal handler can move below the line and back. Each guard starts at 0, 0.
void noteCursorRows(std::int64_t rowsAbove, std::int64_t rowsBelow);

// Bytes that put back a mode switched on around a read (the keypad mode, say), and the
// bytes that switch it on again: written to fd by the signal handlers above while this
// object lives. A few can live at once; bytes beyond the first 64 of each are not kept.
class ResetOnSignals {
 public:
  ResetOnSignals(int fd, std::string_view reset, std::string_view setUp = {});
  ~ResetOnSignals();
  ResetOnSignals(const ResetOnSignals&) = delete;
  ResetOnSignals& operator=(const ResetOnSignals&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace quenlo
