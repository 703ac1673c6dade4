#include "command/hist_log.hpp"

#include <cstring>
#include <vector>

#include "platform/utf8.hpp"

namespace quenlo {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Where the run of ASCII bytes from p ends, eight at a time while it can.
const unsigned char* asciiRunEnd(const unsigned char* p, const unsigned char* end) {
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (p != end && *p < 0x80) ++p;
  return p;
}

bool hasMarkup(std::string_view bytes) {
  // Two scans for one byte each: find_first_of would look up every byte of the entry.
  return bytes.find('\x01') != std::string_view::npos || bytes.find('\x1b') != std::string_view::npos;
}

// Decodes an entry without markup, in which each character begins a grapheme or marks
// the one before (marks before any base are dropped), telling sink what it finds:
// sink.ascii(run) for a run of ASCII characters, each a grapheme; sink.character(c)
// for any other grapheme; sink.marks(run) for the marks of the grapheme told last.
// Stops early once sink.stopped().
template <class Sink>
void decodePlainEntry(std::string_view bytes, Sink& sink) {
  std::u32string marks;  // of the last grapheme
  bool any = false;
  const auto endGrapheme = [&] {
    if (marks.empty()) return;
    sink.marks(marks);
    marks.clear();
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p != end && !sink.stopped()) {
    if (*p < 0x80) {
      endGrapheme();
      const unsigned char* const stop = asciiRunEnd(p, end);
      sink.ascii(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(stop - p)));
      any = true;
      p = stop;
      continue;
    }
    char32_t c = platform::kReplacementChar;
    std::size_t len = 1;
    if (platform::detail::decodeOne(p, end, c, len) != platform::detail::Utf8Step::Char) {
      c = platform::kReplacementChar;  // one for each byte that does not decode
      len = 1;
    }
    p += len;
    if (isCombiningChar(c)) {
      if (any) marks += c;
      continue;
    }
    endGrapheme();
    sink.character(c);
    any = true;
  }
  endGrapheme();
}

// Counts the characters of well-formed UTF-8, which a read history file is.
std::size_t charsIn(std::string_view bytes) {
  std::size_t chars = 0;
  for (char b : bytes) chars += (static_cast<unsigned char>(b) & 0xC0) != 0x80 ? 1 : 0;
  return chars;
}

// Collects the graphemes of an entry.
class GraphemesOfEntry {
 public:
  explicit GraphemesOfEntry(std::string_view bytes) : line(charsIn(bytes)) {}
  void ascii(std::string_view run) { line.appendAscii(run); }
  void character(char32_t c) { line.pushChar(c); }
  void marks(std::u32string_view run) { line.markLast(run); }
  bool stopped() const { return false; }

  Graphemes::Builder line;
};

// Compares an entry with a line as it is decoded. The grapheme told last is held back
// until the next begins, as marks may still come for it.
class EntryMatchesLine {
 public:
  explicit EntryMatchesLine(const Graphemes& line) : at_(line.begin()) {}
  void ascii(std::string_view run) {
    for (char b : run.substr(0, run.size() - 1)) {
      character(static_cast<unsigned char>(b));
      compareHeld();
    }
    character(static_cast<unsigned char>(run.back()));
  }
  void character(char32_t c) {
    compareHeld();
    heldBase_ = c;
    heldMarks_.clear();
    holding_ = true;
  }
  void marks(std::u32string_view run) { heldMarks_ = run; }
  bool stopped() const { return differs_; }
  bool matched() {
    compareHeld();
    return !differs_ && at_ == Graphemes::const_iterator();
  }

 private:
  void compareHeld() {
    if (!holding_) return;
    holding_ = false;
    if (at_ == Graphemes::const_iterator() || !at_.holds(heldBase_, heldMarks_)) {
      differs_ = true;
      return;
    }
    ++at_;
  }

  Graphemes::const_iterator at_;
  char32_t heldBase_ = 0;
  std::u32string heldMarks_;
  bool holding_ = false;
  bool differs_ = false;
};

}  // namespace

Graphemes entryGraphemes(std::string_view bytes) {
  if (hasMarkup(bytes)) return stringToGraphemes(platform::decodeUtf8(bytes));
  GraphemesOfEntry sink(bytes);
  decodePlainEntry(bytes, sink);
  return std::move(sink.line).done();
}

bool entryMatches(std::string_view bytes, const Graphemes& line) {
  if (hasMarkup(bytes)) return entryGraphemes(bytes) == line;
  EntryMatchesLine sink(line);
  decodePlainEntry(bytes, sink);
  return sink.matched();
}

std::string graphemesUtf8(const Graphemes& line) { return platform::toUtf8(graphemesToString(line)); }

// Entries are short and a search tries every one: memchr for the needle's first byte
// and a compare at each hit cost less per entry than memmem's preparation of the needle.
bool detail::bytesHold(std::string_view bytes, std::string_view needle) {
  if (needle.empty()) return true;
  if (bytes.size() < needle.size()) return false;
  const char* at = bytes.data();
  const char* const lastStart = bytes.data() + (bytes.size() - needle.size());
  const char first = needle.front();
  const std::size_t restSize = needle.size() - 1;
  for (;;) {
    at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(lastStart - at) + 1));
    if (at == nullptr) return false;
    if (std::memcmp(at + 1, needle.data() + 1, restSize) == 0) return true;
    if (at == lastStart) return false;
    ++at;
  }
}

// --- one side of the history ---------------------------------------------------

namespace {

// The graphemes of entry i (0 is the newest), decoded where the history keeps it.
Graphemes storedGraphemes(const History& h, std::size_t i) {
  Graphemes line;
  History::Store::scan(h, i, 1, 1, [&](std::string_view bytes, bool) {
    line = entryGraphemes(bytes);
    return true;
  });
  return line;
}

}  // namespace

HistLines::HistLines(const platform::PList<Graphemes>& lines) {
  std::vector<Segment> segments;
  for (const Graphemes& line : lines) segments.emplace_back(line);
  size_ = segments.size();
  segments_ = platform::PList<Segment>::fromRange(segments.begin(), segments.end());
}

HistLines HistLines::stored(const History& h) {
  if (h.empty()) return {};
  return HistLines{}.consRun(Run{h, 0, h.size(), 1});
}

std::pair<Graphemes, HistLines> HistLines::pop() const {
  const Segment& head = segments_.front();
  HistLines rest;
  rest.segments_ = segments_.tail();
  rest.size_ = size_ - 1;
  if (const auto* line = std::get_if<Graphemes>(&head)) return {*line, std::move(rest)};
  const Run& run = std::get<Run>(head);
  Graphemes line = storedGraphemes(run.entries, run.first);
  if (run.count > 1) {
    rest.segments_ = rest.segments_.cons(Run{run.entries, run.first + static_cast<std::size_t>(run.step),
                                             run.count - 1, run.step});
  }
  return {std::move(line), std::move(rest)};
}

HistLines HistLines::withoutFirstSegment() const {
  HistLines out;
  const Segment& head = segments_.front();
  const auto* run = std::get_if<Run>(&head);
  out.size_ = size_ - (run ? run->count : 1);
  out.segments_ = segments_.tail();
  return out;
}

HistLines HistLines::cons(Graphemes line) const {
  HistLines out;
  out.segments_ = segments_.cons(std::move(line));
  out.size_ = size_ + 1;
  return out;
}

HistLines HistLines::consRun(const Run& run) const {
  if (run.count == 0) return *this;
  HistLines out;
  out.size_ = size_ + run.count;
  if (!segments_.empty()) {
    const auto* next = std::get_if<Run>(&segments_.front());
    // The new run ends where the next one begins, going the same way.
    if (next && next->step == run.step && next->entries.sameEntries(run.entries) &&
        run.first + run.count * static_cast<std::size_t>(run.step) == next->first) {
      out.segments_ = segments_.tail().cons(Run{run.entries, run.first, run.count + next->count, run.step});
      return out;
    }
  }
  out.segments_ = segments_.cons(run);
  return out;
}

platform::PList<Graphemes> HistLines::toList() const {
  std::vector<Graphemes> lines;
  lines.reserve(size_);
  for (const Segment& segment : segments_) {
    if (const auto* line = std::get_if<Graphemes>(&segment)) {
      lines.push_back(*line);
      continue;
    }
    const Run& run = std::get<Run>(segment);
    History::Store::scan(run.entries, run.first, run.count, run.step, [&](std::string_view bytes, bool) {
      lines.push_back(entryGraphemes(bytes));
      return false;
    });
  }
  return platform::PList<Graphemes>::fromRange(lines.begin(), lines.end());
}

bool operator==(const HistLines& a, const HistLines& b) {
  return a.size_ == b.size_ && a.toList() == b.toList();
}

// --- positions -------------------------------------------------------------------

HistLog histLog(const History& h) { return HistLog{HistLines::stored(h), {}}; }

namespace {

// The stored entry the line shown came from, known from a run next to it: the entry,
// and the way a run going from it into futureHistory would step.
struct ShownEntry {
  History entries;
  std::size_t index;
  int futureStep;
};

std::optional<ShownEntry> shownEntry(const HistLog& h) {
  auto from = [](const HistLines& side, bool isFuture) -> std::optional<ShownEntry> {
    if (side.empty()) return std::nullopt;
    const auto* run = std::get_if<HistLines::Run>(&side.segments().front());
    if (!run) return std::nullopt;
    const auto index = static_cast<std::int64_t>(run->first) - run->step;
    if (index < 0 || index >= static_cast<std::int64_t>(run->entries.size())) return std::nullopt;
    return ShownEntry{run->entries, static_cast<std::size_t>(index), isFuture ? run->step : -run->step};
  };
  if (auto shown = from(h.pastHistory, false)) return shown;
  return from(h.futureHistory, true);
}

// futureHistory with the line shown in front: as its stored entry when unchanged.
HistLines pushShown(const Graphemes& current, const HistLog& h) {
  if (auto shown = shownEntry(h)) {
    const bool unchanged = History::Store::scan(shown->entries, shown->index, 1, 1, [&](std::string_view bytes, bool) {
                             return entryMatches(bytes, current);
                           }) == 0;
    if (unchanged) {
      return h.futureHistory.consRun(HistLines::Run{shown->entries, shown->index, 1, shown->futureStep});
    }
  }
  return h.futureHistory.cons(current);
}

}  // namespace

std::optional<std::pair<Graphemes, HistLog>> prevHistoryM(const Graphemes& current, const HistLog& h) {
  if (h.pastHistory.empty()) return std::nullopt;
  return stepBack(current, 1, h);
}

std::pair<Graphemes, HistLog> stepBack(const Graphemes& current, std::size_t steps, const HistLog& h) {
  HistLines future = pushShown(current, h);
  HistLines past = h.pastHistory;
  // Whole segments passed over move across as they are, a run turned round.
  while (steps > 1) {
    const HistLines::Segment& head = past.segments().front();
    if (const auto* run = std::get_if<HistLines::Run>(&head)) {
      const std::size_t moved = std::min(run->count, steps - 1);
      const std::size_t last = run->first + (moved - 1) * static_cast<std::size_t>(run->step);
      future = future.consRun(HistLines::Run{run->entries, last, moved, -run->step});
      HistLines::Run left{run->entries, last + static_cast<std::size_t>(run->step), run->count - moved, run->step};
      past = past.withoutFirstSegment().consRun(left);
      steps -= moved;
    } else {
      auto [line, rest] = past.pop();
      future = future.cons(std::move(line));
      past = std::move(rest);
      --steps;
    }
  }
  auto [line, rest] = past.pop();
  return {std::move(line), HistLog{std::move(rest), std::move(future)}};
}

}  // namespace quenlo
