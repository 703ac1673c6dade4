// Building and rendering large documents, each beside a plain loop that writes the same
// text, at 10^5 and 10^6 nodes to show linear growth. Two sinks: a string (the loop only
// appends, the physical limit) and a FILE* on /dev/null, where the renderer writes each
// piece as it is laid out and the loop writes the same pieces, so both pay the same
// writing. Every run also reports the peaks of heap and resident bytes it held per node.
//
// The heap keeps what it was given, whatever ran before: every benchmark, at either size
// and on either side, meets the heap in the same state. Left to itself the C library
// raises its thresholds as large blocks are freed, so a run could find warm pages left
// by a larger run before it while the next size met fresh ones, and fresh pages are
// costly on some machines (a first touch of each page traps to the kernel). The
// document's cells come from the library's own slabs, which keep what the library
// keeps. With --warm_heap every benchmark also runs once untimed first.
//
// The resident peak counts pages the process did not hold before the run; memory the
// heap kept from earlier benchmarks hides in it, so a shape's resident peak is read
// from a run of that shape and size alone (--benchmark_filter=BM_FsepWords/1000000).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ratio_reporter.hpp"
#include "pretty/annotated.hpp"

// ---- Heap accounting: live and peak bytes of the whole program ------------------------
namespace {
bool warmHeap = false;
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* counted(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  long long now = liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                  static_cast<long long>(malloc_usable_size(p));
  long long peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void uncounted(void* p) {
  if (!p) return;
  liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

using namespace pretty::annotated;
using D = Doc<int>;

// Where a plain loop writes its text: a string, or a FILE* on /dev/null.
struct StringSink {
  std::string out;
  void put(std::string_view s) { out += s; }
  void put(char c) { out += c; }
  std::size_t size() const { return out.size(); }
};
struct FileSink {
  std::FILE* file;
  std::size_t written = 0;
  void put(std::string_view s) {
    std::fwrite(s.data(), 1, s.size(), file);
    written += s.size();
  }
  void put(char c) {
    std::fputc(c, file);
    ++written;
  }
  std::size_t size() const { return written; }
};
std::FILE* devNull() {
  static std::FILE* const f = std::fopen("/dev/null", "w");
  return f;
}

// The document rendered with the default style, each piece written to /dev/null as it
// is laid out.
std::size_t renderToFile(D doc) {
  FileSink sink{devNull()};
  renderPieces(Mode::PageMode, 100, 1.5f, std::move(doc), [&](const AnnotDetails<int>& p) {
    const NoAnnot* t = std::get_if<NoAnnot>(&p);
    if (!t) return;
    if (const Chr* c = std::get_if<Chr>(&t->text); c && c->c < 0x80) {
      sink.put(static_cast<char>(c->c));
    } else if (const Str* str = std::get_if<Str>(&t->text)) {
      sink.put(str->s);
    } else {
      std::string text;
      appendText(text, t->text);
      sink.put(text);
    }
  });
  return sink.size();
}

// ---- Resident memory: what the process holds in pages, however it got them -------------
// Document cells come from their own slabs, not from operator new, so the heap count
// above does not see them; the resident peak does.
long long statusBytes(const char* field) {  // a "kB" field of /proc/self/status
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) kb = std::atoll(line + n);
  std::fclose(f);
  return kb * 1024;
}
void resetResidentPeak() {  // VmHWM starts again from VmRSS
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// Runs body once per iteration and reports nodes per second, and per node the peak of
// heap bytes and of resident bytes above what was held before. The resident peak is the
// largest of every run of this body at this size, the library's first trial run
// included: in a process running one benchmark alone, that run is the one meeting fresh
// memory. (Each benchmark has a body of its own type.)
template <class Body>
void measure(benchmark::State& state, std::int64_t nodes, Body body) {
  static std::map<std::int64_t, double> residentPeaks;  // by nodes
  std::size_t out = 0;
  double peakPerNode = 0;
  double& residentPerNode = residentPeaks[nodes];
  if (warmHeap) body();
  for (auto _ : state) {
    const long long before = liveBytes.load();
    peakBytes.store(before);
    resetResidentPeak();
    const long long residentBefore = statusBytes("VmRSS:");
    out = body();
    peakPerNode = std::max(peakPerNode, static_cast<double>(peakBytes.load() - before) / static_cast<double>(nodes));
    residentPerNode = std::max(residentPerNode, static_cast<double>(statusBytes("VmHWM:") - residentBefore) /
                                                    static_cast<double>(nodes));
  }
  state.SetItemsProcessed(state.iterations() * nodes);
  state.counters["output_bytes"] = static_cast<double>(out);
  state.counters["peak_bytes_per_node"] = peakPerNode;
  state.counters["peak_resident_per_node"] = residentPerNode;
}

// ---- vcat of n lines --------------------------------------------------------------------
void BM_VcatLines(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] {
    std::vector<D> lines(static_cast<std::size_t>(n), text<int>("line"));
    return render(vcat(std::move(lines))).size();
  });
}
// n lines of the same text.
template <class Sink>
std::size_t linesLoop(std::int64_t n, std::string_view line, Sink sink) {
  for (std::int64_t i = 0; i < n; ++i) {
    if (i) sink.put('\n');
    sink.put(line);
  }
  return sink.size();
}
void BM_VcatLinesLoop(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return linesLoop(n, "line", StringSink{}); });
}

// ---- fsep of n words ---------------------------------------------------------------------
void BM_FsepWords(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] {
    std::vector<D> words(static_cast<std::size_t>(n), text<int>("word"));
    return render(fsep(std::move(words))).size();
  });
}
// Greedy filling into the 67-column ribbon of the default style.
template <class Sink>
std::size_t fsepLoop(std::int64_t n, Sink sink) {
  std::size_t column = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (column > 0 && column + 5 > 67) {
      sink.put('\n');
      column = 0;
    } else if (column > 0) {
      sink.put(' ');
      ++column;
    }
    sink.put("word");
    column += 4;
  }
  return sink.size();
}
void BM_FsepWordsLoop(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return fsepLoop(n, StringSink{}); });
}

// ---- A balanced tree of n nodes: pairs of leaves side by side, levels above stacked ------
D tree(std::int64_t leaves) {
  std::vector<D> level(static_cast<std::size_t>(leaves), text<int>("x"));
  for (int height = 0; level.size() > 1; ++height) {
    std::vector<D> up;
    up.reserve(level.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < level.size(); i += 2)
      up.push_back(height < 3 ? (level[i] & level[i + 1]) : (level[i] | level[i + 1]));
    if (level.size() % 2) up.push_back(level.back());
    level = std::move(up);
  }
  return level.front();
}
void BM_BalancedTree(benchmark::State& state) {
  const auto n = state.range(0);  // nodes: n/2 leaves and n/2 joins
  measure(state, n, [n] { return render(tree(n / 2)).size(); });
}
template <class Sink>
std::size_t treeLoop(std::int64_t n, Sink sink) {
  for (std::int64_t i = 0; i < n / 2; ++i) {
    if (i) sink.put(i % 8 ? ' ' : '\n');
    sink.put('x');
  }
  return sink.size();
}
void BM_BalancedTreeLoop(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return treeLoop(n, StringSink{}); });
}

// ---- The left-nested chain ((a <> a) <> a) <> ... of n ------------------------------------
void BM_LeftChain(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] {
    D doc;
    for (std::int64_t i = 0; i < n; ++i) doc = doc + text<int>("a");
    return render(doc).size();
  });
}
template <class Sink>
std::size_t chainLoop(std::int64_t n, Sink sink) {
  for (std::int64_t i = 0; i < n; ++i) sink.put("a");
  return sink.size();
}
void BM_LeftChainLoop(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return chainLoop(n, StringSink{}); });
}

// ---- Deep documents: sep [a, d] and parens d nested n deep --------------------------------
// The document is handed to the renderer, which releases what it has laid out (held
// documents are measured further down).
void BM_NestedSep(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] {
    D doc = text<int>("x");
    for (std::int64_t i = 0; i < n; ++i) doc = sep<int>({text<int>("a"), doc});
    return render(std::move(doc)).size();
  });
}
void BM_NestedParens(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] {
    D doc = text<int>("x");
    for (std::int64_t i = 0; i < n; ++i) doc = parens(doc);
    return render(std::move(doc)).size();
  });
}

// The text of parens nested n deep around x, written by a plain loop.
std::size_t parensLoop(std::int64_t n) {
  std::string out(static_cast<std::size_t>(n), '(');
  out += 'x';
  out.append(static_cast<std::size_t>(n), ')');
  return out.size();
}
template <class Sink>
std::size_t parensPiecesLoop(std::int64_t n, Sink sink) {
  for (std::int64_t i = 0; i < n; ++i) sink.put('(');
  sink.put("x");
  for (std::int64_t i = 0; i < n; ++i) sink.put(')');
  return sink.size();
}

// ---- The same shapes written to /dev/null, by the renderer and by the loops ----------------
D vcatDoc(std::int64_t n) { return vcat(std::vector<D>(static_cast<std::size_t>(n), text<int>("line"))); }
D fsepDoc(std::int64_t n) { return fsep(std::vector<D>(static_cast<std::size_t>(n), text<int>("word"))); }
D chainDoc(std::int64_t n) {
  D doc;
  for (std::int64_t i = 0; i < n; ++i) doc = doc + text<int>("a");
  return doc;
}
// The left-nested vertical chain ((a $$ a) $$ a) $$ ... of n: each line below the last.
D aboveChainDoc(std::int64_t n) {
  D doc;
  for (std::int64_t i = 0; i < n; ++i) doc = doc | text<int>("a");
  return doc;
}
D parensDoc(std::int64_t n) {
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = parens(doc);
  return doc;
}
std::size_t vcatFile(std::int64_t n) { return renderToFile(vcatDoc(n)); }
std::size_t vcatLoopFile(std::int64_t n) { return linesLoop(n, "line", FileSink{devNull()}); }
std::size_t fsepFile(std::int64_t n) { return renderToFile(fsepDoc(n)); }
std::size_t fsepLoopFile(std::int64_t n) { return fsepLoop(n, FileSink{devNull()}); }
std::size_t treeFile(std::int64_t n) { return renderToFile(tree(n / 2)); }
std::size_t treeLoopFile(std::int64_t n) { return treeLoop(n, FileSink{devNull()}); }
std::size_t chainFile(std::int64_t n) { return renderToFile(chainDoc(n)); }
std::size_t chainLoopFile(std::int64_t n) { return chainLoop(n, FileSink{devNull()}); }
std::size_t aboveChainFile(std::int64_t n) { return renderToFile(aboveChainDoc(n)); }
std::size_t aboveChainLoopFile(std::int64_t n) { return linesLoop(n, "a", FileSink{devNull()}); }
std::size_t parensFile(std::int64_t n) { return renderToFile(parensDoc(n)); }
std::size_t parensLoopFile(std::int64_t n) { return parensPiecesLoop(n, FileSink{devNull()}); }

// Measures Make(n) on this thread.
template <std::size_t (*Make)(std::int64_t)>
void BM_Made(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return Make(n); });
}
void BM_NestedParensLoop(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return parensLoop(n); });
}

// ---- vcat of 10^4 lines on a thread whose whole stack is 1 MB, and on this one ------------
void onStack(std::size_t bytes, const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f));
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}
std::size_t vcatOf(std::int64_t n) {
  std::vector<D> lines(static_cast<std::size_t>(n), text<int>("line"));
  return render(vcat(std::move(lines))).size();
}
// Measures make(n) run on a thread whose whole stack is stackBytes.
template <std::size_t (*Make)(std::int64_t)>
void measureOnStack(benchmark::State& state, std::size_t stackBytes) {
  const auto n = state.range(0);
  measure(state, n, [n, stackBytes] {
    std::size_t out = 0;
    onStack(stackBytes, [&] { out = Make(n); });
    return out;
  });
}
void BM_VcatSmallStack(benchmark::State& state) { measureOnStack<vcatOf>(state, std::size_t{1} << 20); }
void BM_VcatOwnStack(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return vcatOf(n); });
}

// ---- nest 1 (parens d) nested n deep, on this stack and on a 256 KB thread ----------------
std::size_t nestedParensOf(std::int64_t n) {
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = nest(1, parens(doc));
  return render(std::move(doc)).size();
}
void BM_NestParensDeep(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return nestedParensOf(n); });
}
void BM_NestParensDeepSmallStack(benchmark::State& state) {
  measureOnStack<nestedParensOf>(state, std::size_t{256} << 10);
}
void BM_NestParensDeepLoop(benchmark::State& state) {
  const auto n = state.range(0);
  measure(state, n, [n] { return parensLoop(n) + 1; });  // and the indentation of the nest
}

// ---- Deep shapes: annotations, choices below nesting, line ends below nesting -------------
// Each nested n deep, rendered on this stack and on a 256 KB thread.
std::size_t deepAnnotations(std::int64_t n) {
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = nest(1, annotate(static_cast<int>(i), parens(doc)));
  return render(std::move(doc)).size();
}
std::size_t deepHang(std::int64_t n) {  // nest 2 (parens (hang f 2 d))
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = nest(2, parens(hang(text<int>("f"), 2, doc)));
  return render(std::move(doc)).size();
}
std::size_t deepSep(std::int64_t n) {  // sep [a, d]
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = sep<int>({text<int>("a"), doc});
  return render(std::move(doc)).size();
}
std::size_t deepSepFirst(std::int64_t n) {  // sep [d, a]
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = sep<int>({doc, text<int>("a")});
  return render(std::move(doc)).size();
}
std::size_t deepFsep(std::int64_t n) {  // fsep [a, d, b]
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = fsep<int>({text<int>("a"), doc, text<int>("b")});
  return render(std::move(doc)).size();
}
std::size_t deepAboveBeside(std::int64_t n) {  // nest (+-1) ((a $$ d) <> ")")
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = nest(i % 2 ? 1 : -1, (text<int>("a") | doc) + text<int>(")"));
  return render(std::move(doc)).size();
}
template <std::size_t (*Make)(std::int64_t)>
void BM_DeepSmallStack(benchmark::State& state) {
  measureOnStack<Make>(state, std::size_t{256} << 10);
}

// ---- Choices nested deep in a document the caller keeps while it is rendered ----------------
// sep [a, d] nested n deep, and a list written as Cons n-1 (... (Cons 0 (x))) with a sep at
// each level, built and rendered while held (the ordinary way to use the library), each
// beside a plain loop writing the same text. In left mode all of it is one line; in page
// mode the inner 33 levels share the last line.
D nestedSepDoc(std::int64_t n) {
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = sep<int>({text<int>("a"), doc});
  return doc;
}
D consListDoc(std::int64_t n) {
  D doc = text<int>("x");
  for (std::int64_t i = 0; i < n; ++i) doc = sep<int>({text<int>("Cons"), int_<int>(i), parens(doc)});
  return doc;
}
std::size_t renderHeld(Mode mode, const D& doc) {
  const D held = doc;  // the caller's handle stays alive through the rendering
  return renderStyle(Style{mode, 100, 1.5f}, held).size();
}
std::size_t heldSepLeft(std::int64_t n) { return renderHeld(Mode::LeftMode, nestedSepDoc(n)); }
std::size_t heldSepPage(std::int64_t n) { return renderHeld(Mode::PageMode, nestedSepDoc(n)); }
std::size_t heldConsLeft(std::int64_t n) { return renderHeld(Mode::LeftMode, consListDoc(n)); }
std::size_t sepLeftLoop(std::int64_t n) {
  StringSink sink;
  for (std::int64_t i = 0; i < n; ++i) sink.put("a ");
  sink.put('x');
  return sink.size();
}
std::size_t sepPageLoop(std::int64_t n) {
  StringSink sink;
  const std::int64_t together = std::min<std::int64_t>(n, 33);  // the levels on the last line
  for (std::int64_t i = 0; i < n - together; ++i) sink.put("a\n");
  for (std::int64_t i = 0; i < together; ++i) sink.put("a ");
  sink.put('x');
  return sink.size();
}
std::size_t consLeftLoop(std::int64_t n) {
  StringSink sink;
  for (std::int64_t i = n; i-- > 0;) {
    sink.put("Cons ");
    sink.put(std::to_string(i));
    sink.put(" (");
  }
  sink.put('x');
  sink.out.append(static_cast<std::size_t>(n), ')');
  return sink.size();
}

constexpr std::int64_t kSmall = 100000;
constexpr std::int64_t kLarge = 1000000;

BENCHMARK(BM_VcatLines)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VcatLinesLoop)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FsepWords)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FsepWordsLoop)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalancedTree)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalancedTreeLoop)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftChain)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftChainLoop)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedSep)->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedParens)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedParensLoop)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VcatSmallStack)->Arg(10000)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VcatOwnStack)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestParensDeep)->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestParensDeepSmallStack)->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestParensDeepLoop)->Arg(10000)->Arg(kSmall)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Made<vcatFile>)->Name("BM_VcatLinesFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<vcatLoopFile>)->Name("BM_VcatLinesLoopFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<fsepFile>)->Name("BM_FsepWordsFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<fsepLoopFile>)->Name("BM_FsepWordsLoopFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<treeFile>)->Name("BM_BalancedTreeFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<treeLoopFile>)->Name("BM_BalancedTreeLoopFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<chainFile>)->Name("BM_LeftChainFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<chainLoopFile>)->Name("BM_LeftChainLoopFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<aboveChainFile>)->Name("BM_AboveChainFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<aboveChainLoopFile>)->Name("BM_AboveChainLoopFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<parensFile>)->Name("BM_NestedParensFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<parensLoopFile>)->Name("BM_NestedParensLoopFile")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Made<deepAnnotations>)->Name("BM_DeepAnnotations")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepSmallStack<deepAnnotations>)->Name("BM_DeepAnnotationsSmallStack")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<deepHang>)->Name("BM_DeepHang")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepSmallStack<deepHang>)->Name("BM_DeepHangSmallStack")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<deepSep>)->Name("BM_DeepSep")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepSmallStack<deepSep>)->Name("BM_DeepSepSmallStack")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<deepSepFirst>)->Name("BM_DeepSepFirst")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepSmallStack<deepSepFirst>)->Name("BM_DeepSepFirstSmallStack")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<deepFsep>)->Name("BM_DeepFsep")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepSmallStack<deepFsep>)->Name("BM_DeepFsepSmallStack")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<deepAboveBeside>)->Name("BM_DeepAboveBeside")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepSmallStack<deepAboveBeside>)->Name("BM_DeepAboveBesideSmallStack")->Arg(10000)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Made<heldSepLeft>)->Name("BM_HeldSepLeft")->Arg(500)->Arg(1000)->Arg(2000)->Arg(8000)->Arg(10000)->Arg(kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<sepLeftLoop>)->Name("BM_HeldSepLeftLoop")->Arg(500)->Arg(1000)->Arg(2000)->Arg(8000)->Arg(10000)->Arg(kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<heldSepPage>)->Name("BM_HeldSepPage")->Arg(10000)->Arg(kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<sepPageLoop>)->Name("BM_HeldSepPageLoop")->Arg(10000)->Arg(kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<heldConsLeft>)->Name("BM_HeldConsLeft")->Arg(2000)->Arg(4000)->Arg(10000)->Arg(kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Made<consLeftLoop>)->Name("BM_HeldConsLeftLoop")->Arg(2000)->Arg(4000)->Arg(10000)->Arg(kSmall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--warm_heap") continue;
    warmHeap = true;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  // Thresholds set by hand are never moved by the library (see the top of the file).
  mallopt(M_TRIM_THRESHOLD, 1 << 30);  // freed memory stays with the process
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // large blocks come from the reused heap too (the most allowed)
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each shape against its loop at both sizes, and its growth from one size to the other.
  auto shapeRatios = [&](std::initializer_list<const char*> shapes, const std::string& suffix) {
    for (const char* shape : shapes) {
      const std::string base = std::string("BM_") + shape;
      for (std::int64_t n : {kSmall, kLarge}) {
        const std::string name = base + suffix + "/" + std::to_string(n);
        reporter.printRatio(name + " vs loop", name, base + "Loop" + suffix + "/" + std::to_string(n));
      }
      reporter.printRatio(base + suffix + " 10^6 over 10^5 (linear: 10)", base + suffix + "/" + std::to_string(kLarge),
                          base + suffix + "/" + std::to_string(kSmall));
    }
  };
  std::printf("\nratios (document / plain loop writing the same text into a string):\n");
  shapeRatios({"VcatLines", "FsepWords", "BalancedTree", "LeftChain"}, "");
  std::printf("\nthe same, both written to /dev/null piece by piece:\n");
  shapeRatios({"VcatLines", "FsepWords", "BalancedTree", "LeftChain", "AboveChain", "NestedParens"}, "File");
  std::printf("\ndeep shapes, 10^5 over 10^4 (linear: 10), and a 256 KB stack over this one:\n");
  for (const char* shape : {"DeepAnnotations", "DeepHang", "DeepSep", "DeepSepFirst", "DeepFsep", "DeepAboveBeside"}) {
    const std::string base = std::string("BM_") + shape;
    reporter.printRatio(base + " 10^5 over 10^4", base + "/100000/iterations:1", base + "/10000/iterations:1");
    reporter.printRatio(base + " 10^5 256 KB over main", base + "SmallStack/100000/iterations:1",
                        base + "/100000/iterations:1");
  }
  std::printf("\nchoices nested deep in a held document, against the loop, and 10^5 over 10^4 (linear: 10):\n");
  for (const char* shape : {"HeldSepLeft", "HeldSepPage", "HeldConsLeft"}) {
    const std::string base = std::string("BM_") + shape;
    for (std::int64_t n : {std::int64_t{10000}, kSmall}) {
      const std::string name = base + "/" + std::to_string(n);
      reporter.printRatio(name + " vs loop", name, base + "Loop/" + std::to_string(n));
    }
    reporter.printRatio(base + " 10^5 over 10^4", base + "/100000", base + "/10000");
  }
  std::printf("\n");
  reporter.printRatio("BM_NestedParens/1000000 vs loop", "BM_NestedParens/1000000/iterations:1",
                      "BM_NestedParensLoop/1000000");
  reporter.printRatio("BM_NestedParens 10^6 over 10^5 (linear: 10)", "BM_NestedParens/1000000/iterations:1",
                      "BM_NestedParens/100000/iterations:1");
  reporter.printRatio("vcat 10^4 on a 1 MB stack over an 8 MB one", "BM_VcatSmallStack/10000", "BM_VcatOwnStack/10000");
  reporter.printRatio("BM_NestParensDeep 10^5 over 10^4 (linear: 10)", "BM_NestParensDeep/100000/iterations:1",
                      "BM_NestParensDeep/10000/iterations:1");
  reporter.printRatio("BM_NestParensDeep 10^5 on a 256 KB stack over this one",
                      "BM_NestParensDeepSmallStack/100000/iterations:1", "BM_NestParensDeep/100000/iterations:1");
  benchmark::Shutdown();
  return 0;
}
