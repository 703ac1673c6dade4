// A small host of the line editor, also the program the terminal tests drive. `--help`
// prints its options (kUsage below).
//
// Each line read is printed back as "[line]"; at the end of input it prints "EOF".
// In worker mode every line is read through the input worker; with --cancel-after a
// second thread cancels the worker after MS milliseconds, and the reading thread
// prints what it got ("[stopped]").
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "quenlo/quenlo.hpp"
#include "quenlo/worker.hpp"

namespace {

// Printed alone for --help or -h, and after the error message when parse rejects the command line.
constexpr std::string_view kUsage =
    "usage: quenlo_example [--history FILE] [--mode MODE] [--mask C] [--cancel-after MS]\n"
    "Reads lines with Emacs-style editing and prints each one back as [line].\n"
    "Leave with ctrl-d on an empty line (the end of input) or ctrl-c.\n"
    "  --history FILE     load the history from FILE and save it there at the end\n"
    "  --mode MODE        what is read:\n"
    "                       line       lines, with editing and history (the default)\n"
    "                       char       single characters\n"
    "                       password   lines that are not shown\n"
    "                       key        a wait for any key\n"
    "                       interrupt  lines; ctrl-c prints \"caught\" instead of ending\n"
    "                       print      lines, while another thread prints five pings above them\n"
    "                       debug      first names each key pressed (ctrl-c ends that), then lines\n"
    "                       worker     lines, read through the input worker thread\n"
    "  --mask C           with --mode password: show C for each character typed\n"
    "  --cancel-after MS  with --mode worker: cancel the read after MS milliseconds\n";

// Filled by parse, each option overwriting its field, so a repeated option keeps its last value;
// an empty history means no history file is set in the settings.
struct Options {
  std::optional<std::string> history;
  std::string mode = "line";
  std::optional<char32_t> mask;
  std::optional<int> cancelAfterMs;
};

// The first character of a UTF-8 text.
char32_t firstChar(std::string_view s) {
  // The caller must pass a non-empty text, which parse checks for --mask; the lead byte fixes the
  // length, e.g. "é" (0xC3 0xA9) gives len 2, c = 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 =
  // 0xE9; a text cut short stops at its last byte.
  const auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return b;
  const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  char32_t c = b & (0x3F >> (len - 1));
  for (int i = 1; i < len && i < static_cast<int>(s.size()); ++i) c = (c << 6) | (s[i] & 0x3F);
  return c;
}

// A command line the host cannot take; what() says what is wrong with it.
struct BadUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Each name here needs its own branch in run (worker is handled before runInputT), since run
// throws for a mode it does not recognise.
constexpr std::string_view kModes[] = {"line", "char", "password", "key", "interrupt", "print", "debug", "worker"};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes exactly one value, so a name check first gives a clearer message than a
    // missing-value error.
    if (arg != "--history" && arg != "--mode" && arg != "--mask" && arg != "--cancel-after") {
      throw BadUsage("unknown option '" + arg + "'");
    }
    if (i + 1 >= argc) throw BadUsage("option '" + arg + "' needs a value");
    const std::string value = argv[++i];
    if (arg == "--history") {
      o.history = value;
    } else if (arg == "--mode") {
      if (std::find(std::begin(kModes), std::end(kModes), value) == std::end(kModes)) {
        throw BadUsage("unknown mode '" + value + "'");
      }
      o.mode = value;
    } else if (arg == "--cancel-after") {
      // Eight digits at most keeps std::stoi below 100,000,000, well within an int, so it cannot
      // throw out_of_range.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() >= 9) {
        throw BadUsage("--cancel-after takes a number of milliseconds, not '" + value + "'");
      }
      o.cancelAfterMs = std::stoi(value);
    } else {
      if (value.empty()) throw BadUsage("--mask takes a character, not an empty text");
      o.mask = firstChar(value);
    }
  }
  return o;
}

// getInputLine gives an empty optional at end of input, which ends the loop.
void lineLoop(quenlo::InputT& in) {
  while (auto line = in.getInputLine("> ")) in.outputStrLn("[" + *line + "]");
  in.outputStrLn("EOF");
}

// Every line read by the input worker; the worker closed at the end of input.
void workerLoop(const quenlo::Settings& settings, std::optional<int> cancelAfterMs) {
  // The canceller captures input by reference, so it must be joined before this function returns.
  const quenlo::InputState input = quenlo::initializeInput(settings);
  std::thread canceller;
  if (cancelAfterMs) {
    canceller = std::thread([&input, ms = *cancelAfterMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      quenlo::cancelInput(input);
    });
  }
  try {
    // Output also goes through queryInput, so reading and printing take turns on the worker in
    // order.
    while (auto line = quenlo::queryInput(input, [](quenlo::InputT& in) { return in.getInputLine("> "); })) {
      quenlo::queryInput(input, [&](quenlo::InputT& in) { in.outputStrLn("[" + *line + "]"); });
    }
    std::cout << "EOF" << std::endl;
  } catch (const quenlo::InputStopped&) {
    std::cout << "[stopped]" << std::endl;
  }
  // Closing comes first; if input ended early, the join still waits out the canceller's full
  // sleep.
  quenlo::closeInput(input);
  if (canceller.joinable()) canceller.join();
}

int run(const Options& o) {
  // Runs before the settings are built, so the key-naming session precedes line reading.
  if (o.mode == "debug") quenlo::debugTerminalKeys();
  quenlo::Settings settings = quenlo::defaultSettings();
  settings.historyFile = o.history;
  if (o.mode == "worker") {
    workerLoop(settings, o.cancelAfterMs);
    return 0;
  }
  quenlo::runInputT(settings, [&](quenlo::InputT& in) {
    if (o.mode == "line") {
      lineLoop(in);
    } else if (o.mode == "char") {
      while (auto c = in.getInputChar("? ")) in.outputStrLn("[" + *c + "]");
      in.outputStrLn("EOF");
    } else if (o.mode == "password") {
      while (auto pw = in.getPassword(o.mask, "pw: ")) in.outputStrLn("[" + *pw + "]");
      in.outputStrLn("EOF");
    } else if (o.mode == "key") {
      for (;;) {
        // False ends the loop after "[false]" is printed.
        const bool read = in.waitForAnyKey("key? ");
        in.outputStrLn(read ? "[true]" : "[false]");
        if (!read) break;
      }
    } else if (o.mode == "interrupt") {
      in.withInterrupt([&] {
        for (;;) {
          // The first function runs when the user interrupts and returns true to keep going; the
          // second reads one line and returns false at end of input, which breaks the loop.
          const bool more = quenlo::handleInterrupt(
              [&] {
                in.outputStrLn("caught");
                return true;
              },
              [&] {
                auto line = in.getInputLine("> ");
                if (line) in.outputStrLn("[" + *line + "]");
                return line.has_value();
              });
          if (!more) break;
        }
      });
      in.outputStrLn("EOF");
    } else if (o.mode == "print") {
      // The print function is copied into the thread, which sends one ping every 200 ms, five in
      // about a second.
      auto print = in.getExternalPrint();
      std::thread printer([print] {
        for (int i = 1; i <= 5; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          print("ping " + std::to_string(i));
        }
      });
      lineLoop(in);
      // Joined after the loop, so at end of input the program waits for any pings not yet printed.
      printer.join();
    } else {
      throw std::invalid_argument("unknown mode: " + o.mode);
    }
  });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is recognised only as the sole argument; elsewhere parse reports it as an unknown option.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const BadUsage& e) {
    std::cerr << "quenlo_example: " << e.what() << "\n" << kUsage;
    // Exit status 2 for a bad command line, 1 for an exception from a run, 0 otherwise.
    return 2;
  }
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::cerr << "quenlo_example: " << e.what() << "\n";
    return 1;
  }
}
