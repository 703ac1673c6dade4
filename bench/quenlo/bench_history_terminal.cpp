// A long history through a real terminal, quenlo beside GNU readline in one run.
//
// This program is also its own two hosts: with --quenlo-host FILE it reads lines with
// quenlo (history file FILE, preferences from $HOME/.quenlo, which sets
// maxHistorySize: Nothing); with --readline-host FILE it loads FILE with read_history
// and reads lines with readline. Both print each line back as "[line]" after the
// prompt "> ", so the driver sees the same output from either.
//
// For each size (10^3 .. 10^6 lines of 40 characters, the files made once in a
// temporary folder) every iteration starts one quenlo and one readline host on an
// 80x24 pseudo-terminal (TERM=xterm), the screen read back through libvterm, and takes:
//   - start: time until the first prompt shows; rss: VmRSS at that moment;
//   - enter: per line, from writing "\r" to the next prompt (kEnterLines lines typed);
//   - ctrl_r: from writing ctrl-r and "deploy " (only the oldest line holds it) until
//     the found line shows;
//   - up100: from writing Up 100 times until the 100th line back shows.
// Figures are medians over the iterations (enter: over every line typed). The program
// ends with a table of the ratios (quenlo / readline; below 1 is better).
#include <benchmark/benchmark.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_session.hpp"
#include "quenlo/quenlo.hpp"

namespace {

namespace fs = std::filesystem;
using quenlo::testing::PtyOptions;
using quenlo::testing::PtySession;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kEnterLines = 20;
constexpr int kUps = 100;
const char* const kSearchKeys = "\x12" "deploy ";  // ctrl-r and seven characters
const char* const kFound = "deploy --target=prod";

// ---- the hosts ----

int quenloHost(const char* file) {
  quenlo::Settings settings = quenlo::defaultSettings();
  settings.historyFile = std::string(file);
  quenlo::runInputT(settings, [](quenlo::InputT& in) {
    while (auto line = in.getInputLine("> ")) in.outputStrLn("[" + *line + "]");
  });
  return 0;
}

int readlineHost(const char* file) {
  std::setlocale(LC_ALL, "");
  if (read_history(file) != 0) return 1;
  while (char* line = readline("> ")) {
    if (*line) add_history(line);
    std::printf("[%s]\n", line);
    std::fflush(stdout);
    std::free(line);
  }
  return 0;
}

// ---- the history files ----

// Line i of the history (oldest first): unique, 40 characters; only line 0 holds "deploy".
std::string historyLine(std::size_t i) {
  if (i == 0) return kFound;
  std::string line = "cd /src/proj && make -j4 target_" + std::to_string(i);
  line.resize(40, 'x');
  return line;
}

class Files {
 public:
  Files() {
    std::string templ = (fs::temp_directory_path() / "quenlo_bench_XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    std::ofstream(dir_ / ".quenlo") << "maxHistorySize: Nothing\n";
  }
  ~Files() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string home() const { return dir_.string(); }
  // quenlo's history file holds the newest line first, readline's the oldest first:
  // each host gets the same lines in the same history order (files of equal size).
  std::string history(std::size_t lines, bool newestFirst) {
    const fs::path path = dir_ / ("history_" + std::to_string(lines) + (newestFirst ? "_newest_first" : ""));
    if (!fs::exists(path)) {
      std::ofstream out(path);
      for (std::size_t i = 0; i < lines; ++i) out << historyLine(newestFirst ? lines - 1 - i : i) << '\n';
    }
    return path.string();
  }
  double bytes(std::size_t lines) { return static_cast<double>(fs::file_size(history(lines, false))); }

 private:
  fs::path dir_;
};

Files* gFiles = nullptr;
std::string gSelf;

// ---- one session ----

struct Figures {
  std::vector<double> start, rssKB, enter, ctrlR, up100;
};

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double vmRssKB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

// Stops the run when a wait timed out, showing the screen it ended on.
void need(const PtySession& s, bool ok, const char* what) {
  if (ok) return;
  for (const std::string& row : s.rows()) std::fprintf(stderr, "| %s\n", row.c_str());
  throw std::runtime_error(std::string("timed out waiting for ") + what);
}

enum class Host { Quenlo, Readline };

void runSession(Host host, std::size_t lines, Figures& f) {
  PtyOptions options;
  options.env = {{"TERM", "xterm"}, {"HOME", gFiles->home()}, {"INPUTRC", "/dev/null"}, {"LC_ALL", "C.UTF-8"}};
  const auto started = Clock::now();
  PtySession s = PtySession::spawn({gSelf, host == Host::Quenlo ? "--quenlo-host" : "--readline-host",
                                     gFiles->history(lines, host == Host::Quenlo)},
                                    options);
  need(s, s.waitFor("> ", 600s), "the first prompt");
  f.start.push_back(since(started));
  f.rssKB.push_back(vmRssKB(s.pid()));

  for (int i = 0; i < kEnterLines; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "echo bench %03d", i);
    s.send(text);
    need(s, s.waitForText(std::string("> ") + text, 60s), "the typed line");
    const auto t = Clock::now();
    s.send("\r");
    need(s, s.waitFor(std::string("[") + text + "]", 60s), "the line printed back");
    need(s, s.waitFor("> ", 60s), "the next prompt");
    f.enter.push_back(since(t));
  }

  auto t = Clock::now();
  s.send(kSearchKeys);
  need(s, s.waitForText(kFound, 60s), "the found line");
  f.ctrlR.push_back(since(t));
  // Leave the search with ctrl-a, empty the line and accept it (neither host adds an
  // empty line): the next read starts afresh at the newest entry.
  s.send("\x01\x0b\r");
  need(s, s.waitFor("[]", 60s), "the empty line printed back");
  need(s, s.waitFor("> ", 60s), "the prompt after the search");

  // The typed lines are the newest entries, so the 100th step back lands in the file.
  const std::string target = "target_" + std::to_string(lines - kUps + kEnterLines) + "x";
  std::string ups;
  for (int i = 0; i < kUps; ++i) ups += "\x1b[A";
  t = Clock::now();
  s.send(ups);
  need(s, s.waitForText(target, 60s), "the 100th line back");
  f.up100.push_back(since(t));
}  // the host is killed with the session: nothing writes the history file back

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Row {
  double fileKB = 0;
  double q[5] = {}, r[5] = {};  // start s, rss KB, enter s, ctrl-r s, up100 s
};
std::map<std::size_t, Row> gRows;

void BM_HistoryTerminal(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  Figures q, r;
  bool quenloFirst = true;
  try {
    for (auto _ : state) {
      // Alternate the order, so neither side always meets the other's after-effects.
      if (quenloFirst) runSession(Host::Quenlo, lines, q);
      runSession(Host::Readline, lines, r);
      if (!quenloFirst) runSession(Host::Quenlo, lines, q);
      quenloFirst = !quenloFirst;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  Row& row = gRows[lines];
  row.fileKB = gFiles->bytes(lines) / 1024;
  const std::vector<double>* qs[] = {&q.start, &q.rssKB, &q.enter, &q.ctrlR, &q.up100};
  const std::vector<double>* rs[] = {&r.start, &r.rssKB, &r.enter, &r.ctrlR, &r.up100};
  for (int i = 0; i < 5; ++i) {
    row.q[i] = median(*qs[i]);
    row.r[i] = median(*rs[i]);
  }
  state.counters["file_MB"] = row.fileKB / 1024;
  state.counters["q_rss_MB"] = row.q[1] / 1024;
  state.counters["rl_rss_MB"] = row.r[1] / 1024;
  state.counters["q_enter_ms"] = row.q[2] * 1e3;
  state.counters["rl_enter_ms"] = row.r[2] * 1e3;
  state.counters["q_ctrl_r_ms"] = row.q[3] * 1e3;
  state.counters["rl_ctrl_r_ms"] = row.r[3] * 1e3;
  state.counters["q_up100_ms"] = row.q[4] * 1e3;
  state.counters["rl_up100_ms"] = row.r[4] * 1e3;
}

BENCHMARK(BM_HistoryTerminal)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_HistoryTerminal)->Arg(1000000)->Iterations(3)->Unit(benchmark::kSecond);

void printTable() {
  std::printf("\nquenlo / readline, same run (medians; below 1 is better):\n");
  std::printf("%8s %8s | %14s %6s | %13s %6s %7s | %13s %6s | %13s %6s | %11s\n", "lines", "file KB", "rss KB q/rl",
              "ratio", "enter ms q/rl", "ratio", "vs 1e3", "ctrl-r ms", "ratio", "up100 ms", "ratio", "start s q/rl");
  const double enter0 = gRows.empty() ? 0 : gRows.begin()->second.q[2];
  for (const auto& [lines, row] : gRows) {
    auto ratio = [&r = row](int i) { return r.r[i] > 0 ? r.q[i] / r.r[i] : 0.0; };
    std::printf("%8zu %8.0f | %6.0f/%-7.0f %6.2f | %5.2f/%-7.2f %6.2f %7.2f | %5.2f/%-7.2f %6.2f | %5.1f/%-7.1f %6.2f | %5.2f/%-5.2f\n",
                lines, row.fileKB, row.q[1], row.r[1], ratio(1), row.q[2] * 1e3, row.r[2] * 1e3, ratio(2),
                enter0 > 0 ? row.q[2] / enter0 : 0.0, row.q[3] * 1e3, row.r[3] * 1e3, ratio(3), row.q[4] * 1e3,
                row.r[4] * 1e3, ratio(4), row.q[0], row.r[0]);
  }
  // Memory beyond the smallest size against the file's growth: the part that scales.
  if (gRows.size() >= 2) {
    const Row& small = gRows.begin()->second;
    const Row& large = gRows.rbegin()->second;
    const double grow = large.fileKB - small.fileKB;
    if (grow > 0)
      std::printf("resident memory growth over file growth (%zu to %zu lines): quenlo %.2f, readline %.2f\n",
                  gRows.begin()->first, gRows.rbegin()->first, (large.q[1] - small.q[1]) / grow,
                  (large.r[1] - small.r[1]) / grow);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--quenlo-host") return quenloHost(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--readline-host") return readlineHost(argv[2]);
  gSelf = fs::read_symlink("/proc/self/exe").string();
  Files files;
  gFiles = &files;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  return 0;
}
