#include "command/hist_log.hpp"

#include <cstring>
#include <vector>

#include "platform/utf8.hpp"

namespace quenlo {

Graphemes entryGraphemes(std::string_view bytes) {
  if (bytes.find_first_of(std::string_view("\x01\x1b", 2)) != std::string_view::npos) {
    return stringToGraphemes(platform::decodeUtf8(bytes));
  }
  // Without markup each character begins a grapheme or marks the one before, so a long
  // entry is decoded a piece at a time rather than whole beside its graphemes.
  std::size_t chars = 0;
  for (char b : bytes) chars += (static_cast<unsigned char>(b) & 0xC0) != 0x80 ? 1 : 0;
  std::vector<Grapheme> out;
  out.reserve(chars);
  std::u32string marks;
  const auto endGrapheme = [&] {
    if (!out.empty() && !marks.empty()) out.back().combiningChars = Marks(marks);
    marks.clear();
  };
  platform::Utf8Decoder decoder;
  std::u32string piece;
  const auto take = [&] {
    for (char32_t c : piece) {
      if (isCombiningChar(c)) {
        if (!out.empty()) marks += c;  // marks before any base are dropped
        continue;
      }
      endGrapheme();
      out.push_back(baseGrapheme(c));
    }
    piece.clear();
  };
  constexpr std::size_t kPiece = 1 << 16;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    decoder.feed(bytes.substr(at, kPiece), piece);
    take();
  }
  decoder.finish(piece);
  take();
  endGrapheme();
  return Graphemes::fromVector(std::move(out));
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
  Graphemes line = entryGraphemes(run.entries.at(run.first));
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
    if (entryGraphemes(shown->entries.at(shown->index)) == current) {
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
