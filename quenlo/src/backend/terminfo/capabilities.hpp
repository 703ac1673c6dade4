#pragma once
// Terminal descriptions and the renderer's output primitives read from them.
//
// A Terminal answers capability queries and turns capability strings into bytes.
// The one over the terminfo library keeps its own TERMINAL* and makes it current only
// for the length of each call, under one process-wide lock, because the library's
// current terminal is a single global.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace quenlo {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Present and true.
  virtual bool getFlag(const char* cap) const = 0;
  // Absent when the description lacks it (or it is negative).
  virtual std::optional<int> getNum(const char* cap) const = 0;
  virtual std::optional<std::string> getStr(const char* cap) const = 0;
  // A capability string with its parameters filled in.
  virtual std::string instantiate(const std::string& cap, std::span<const int> params) const = 0;
  // Appends what the padded output routine sends for an instantiated capability.
  virtual void pad(const std::string& instantiated, int affectedLines, std::string& out) const = 0;
};

// The terminfo library could not load the named description.
class SetupTermError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Loads the description of `name` for the terminal on fd. Writes nothing; fails with
// SetupTermError when there is no usable description. The description's own cols and
// lines are kept (the window and the environment are asked elsewhere).
std::shared_ptr<const Terminal> setupTerm(const std::string& name, int fd);

// ---- output ----

struct CapPiece {
  std::string text;  // instantiated
  int affectedLines;
  friend bool operator==(const CapPiece&, const CapPiece&) = default;
};
struct TextPiece {
  std::string text;
  friend bool operator==(const TextPiece&, const TextPiece&) = default;
};
using OutputPiece = std::variant<CapPiece, TextPiece>;

// Affected lines of a capability whose caller gives no count.
inline constexpr int kDefaultAffectedLines = 1;

// Output pieces in order, built before anything is written.
struct TermOutput {
  std::vector<OutputPiece> pieces;

  static TermOutput cap(std::string instantiated, int affectedLines = kDefaultAffectedLines);
  static TermOutput text(std::string t);
  bool empty() const { return pieces.empty(); }
  TermOutput& operator+=(const TermOutput& o);
  friend TermOutput operator+(TermOutput a, const TermOutput& b) { return a += b; }
  friend bool operator==(const TermOutput&, const TermOutput&) = default;
};

// n copies of x; nothing when n <= 0.
TermOutput mreplicate(std::int64_t n, const TermOutput& x);

// The bytes a TermOutput sends to a terminal of this description.
void renderOutput(const Terminal& term, const TermOutput& out, std::string& bytes);

// ---- the renderer's primitives ----

using Movement = std::function<TermOutput(std::int64_t count)>;

struct Actions {
  Movement leftA;
  Movement rightA;
  Movement upA;
  TermOutput clearToLineEnd;
  TermOutput nl;
  TermOutput cr;
  TermOutput bellAudible;
  TermOutput bellVisual;
  std::function<TermOutput(std::int64_t linesAffected)> clearAllA;
  TermOutput wrapLine;
};

// Absent when the description cannot drive the renderer (no automatic margin, or a
// required capability missing). Only queries; writes nothing.
std::optional<Actions> getActions(const std::shared_ptr<const Terminal>& term);

// One blank and one step left on terminals that defer the wrap (xenl); otherwise nothing.
TermOutput getWrapLine(const Terminal& term, const TermOutput& leftOne);

}  // namespace quenlo
