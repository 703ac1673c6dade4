/*
 * Wraps the terminfo library behind Terminal and builds the renderer's output primitives from it.
 * setupTerm loads a description without leaving it current. TinfoTerminal makes it current only
 * for each query, under one lock, and puts the previous terminal back afterwards. getActions reads
 * the capabilities the renderer needs into TermOutput pieces. renderOutput turns those pieces into
 * bytes, sending capabilities through tputs for padding and copying text as it is.
 */
#include "backend/terminfo/capabilities.hpp"

#include <mutex>
#include <type_traits>
#include <utility>

// Last: the library's header defines many short macros.
#include <curses.h>
#include <term.h>

namespace quenlo {

namespace {

// Every call into the library runs under this lock, with our terminal made current.
std::mutex& tinfoLock() {
  // A function-local static, so the mutex exists before the first terminal is loaded or destroyed.
  static std::mutex m;
  return m;
}

// tputs hands bytes to a plain function; it appends to this buffer (under the lock).
std::string* padSink = nullptr;
// padSink is set only inside pad, under the lock, so during tputs this always has a buffer to
// fill.
int appendToSink(int c) {
  padSink->push_back(static_cast<char>(c));
  return c;
}

class TinfoTerminal final : public Terminal {
 public:
  explicit TinfoTerminal(TERMINAL* t) : term_(t) {}
  TinfoTerminal(const TinfoTerminal&) = delete;
  TinfoTerminal& operator=(const TinfoTerminal&) = delete;
  ~TinfoTerminal() override {
    std::scoped_lock lock(tinfoLock());
    del_curterm(term_);  // never current outside a call
  }

  bool getFlag(const char* cap) const override {
    return withCurrent([&] { return tigetflag(cap) > 0; });
  }
  std::optional<int> getNum(const char* cap) const override {
    return withCurrent([&]() -> std::optional<int> {
      // The library answers negative both for an absent capability and for a name that is not
      // numeric; both become nothing.
      int n = tigetnum(cap);
      if (n < 0) return std::nullopt;
      return n;
    });
  }
  std::optional<std::string> getStr(const char* cap) const override {
    return withCurrent([&]() -> std::optional<std::string> {
      const char* s = tigetstr(cap);
      // Null means the description lacks the string; (char*)-1 means the name is not a string
      // capability. Both become nothing.
      if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return std::nullopt;
      return std::string(s);
    });
  }
  std::string instantiate(const std::string& cap, std::span<const int> params) const override {
    return withCurrent([&] {
      // The parameter list is fixed at nine: extra parameters are dropped and missing ones are 0,
      // so {5} gives 5,0,0,0,0,0,0,0,0.
      int p[9] = {};
      for (std::size_t i = 0; i < params.size() && i < 9; ++i) p[i] = params[i];
      const char* s = tiparm(cap.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
      return s ? std::string(s) : std::string();
    });
  }
  void pad(const std::string& instantiated, int affectedLines, std::string& out) const override {
    withCurrent([&] {
      padSink = &out;
      // affectedLines lets tputs scale padding that depends on the number of lines.
      tputs(instantiated.c_str(), affectedLines, appendToSink);
      padSink = nullptr;
      return 0;
    });
  }

 private:
  template <class F>
  auto withCurrent(F&& f) const -> std::invoke_result_t<F&> {
    std::scoped_lock lock(tinfoLock());
    // Restore puts the previous current terminal back even when f throws, so no other caller sees
    // ours.
    TERMINAL* old = set_curterm(term_);
    struct Restore {
      TERMINAL* old;
      ~Restore() { set_curterm(old); }
    } restore{old};
    return f();
  }

  TERMINAL* term_;
};

Movement movement(const std::shared_ptr<const Terminal>& term, const std::optional<std::string>& one,
                  const std::optional<std::string>& many) {
  return [term, one, many](std::int64_t n) {
    TermOutput out;
    // A count of zero or less moves nothing.
    if (n <= 0) return out;
    if (n == 1 && one) return TermOutput::cap(*one);
    if (many) {
      const int count[] = {static_cast<int>(n)};
      return TermOutput::cap(term->instantiate(*many, count));
    }
    // Reached only when there is no parameterized form, in which case getMovement has ensured the
    // single step exists; n = 3 with only cub1 gives three copies.
    return mreplicate(n, TermOutput::cap(*one));
  };
}

std::optional<Movement> getMovement(const std::shared_ptr<const Terminal>& term, const char* oneCap,
                                    const char* manyCap) {
  auto one = term->getStr(oneCap);
  auto many = term->getStr(manyCap);
  // A movement needs at least one of the two capabilities.
  if (!one && !many) return std::nullopt;
  return movement(term, one, many);
}

std::optional<TermOutput> plainCap(const Terminal& term, const char* cap) {
  auto s = term.getStr(cap);
  if (!s) return std::nullopt;
  return TermOutput::cap(term.instantiate(*s, {}));
}

// nel; failing that, a carriage return and an index, which scrolls on the last row.
std::optional<TermOutput> getNewline(const Terminal& term) {
  if (auto nel = plainCap(term, "nel")) return nel;
  auto cr = plainCap(term, "cr");
  auto ind = plainCap(term, "ind");
  if (cr && ind) return *cr + *ind;
  return std::nullopt;
}

}  // namespace

std::shared_ptr<const Terminal> setupTerm(const std::string& name, int fd) {
  std::scoped_lock lock(tinfoLock());
  TERMINAL* old = cur_term;
  int err = 0;
  // With the environment ignored, setupterm keeps the description's own cols and lines rather than
  // LINES and COLUMNS; the default is turned back on afterwards.
  use_env(FALSE);
  int rc = setupterm(name.c_str(), fd, &err);
  use_env(TRUE);
  TERMINAL* loaded = cur_term;
  // The previous current terminal is put back; from here on, the loaded one is reached only
  // through TinfoTerminal.
  set_curterm(old);
  // A loaded terminal equal to the old one means nothing new was loaded.
  if (rc != OK || loaded == nullptr || loaded == old) {
    throw SetupTermError("setupterm: no usable description for terminal \"" + name + "\"");
  }
  return std::make_shared<TinfoTerminal>(loaded);
}

TermOutput TermOutput::cap(std::string instantiated, int affectedLines) {
  TermOutput o;
  o.pieces.emplace_back(CapPiece{std::move(instantiated), affectedLines});
  return o;
}

TermOutput TermOutput::text(std::string t) {
  TermOutput o;
  o.pieces.emplace_back(TextPiece{std::move(t)});
  return o;
}

TermOutput& TermOutput::operator+=(const TermOutput& o) {
  pieces.insert(pieces.end(), o.pieces.begin(), o.pieces.end());
  return *this;
}

TermOutput mreplicate(std::int64_t n, const TermOutput& x) {
  TermOutput out;
  for (std::int64_t i = 0; i < n; ++i) out += x;
  return out;
}

void renderOutput(const Terminal& term, const TermOutput& out, std::string& bytes) {
  for (const OutputPiece& p : out.pieces) {
    if (const auto* c = std::get_if<CapPiece>(&p)) {
      term.pad(c->text, c->affectedLines, bytes);
    } else {
      bytes += std::get<TextPiece>(p).text;
    }
  }
}

TermOutput getWrapLine(const Terminal& term, const TermOutput& leftOne) {
  if (!term.getFlag("xenl")) return {};
  return TermOutput::text(" ") + leftOne;
}

std::optional<Actions> getActions(const std::shared_ptr<const Terminal>& term) {
  // A missing required capability ends the query with nothing; bel and flash are optional and
  // become empty output.
  if (!term->getFlag("am")) return std::nullopt;
  Actions a;
  auto left = getMovement(term, "cub1", "cub");
  if (!left) return std::nullopt;
  a.leftA = std::move(*left);
  auto right = getMovement(term, "cuf1", "cuf");
  if (!right) return std::nullopt;
  a.rightA = std::move(*right);
  auto up = getMovement(term, "cuu1", "cuu");
  if (!up) return std::nullopt;
  a.upA = std::move(*up);
  auto el = plainCap(*term, "el");
  if (!el) return std::nullopt;
  a.clearToLineEnd = std::move(*el);
  auto clear = term->getStr("clear");
  if (!clear) return std::nullopt;
  // The clear string is instantiated once; the affected line count, which is used for padding, is
  // given at each use.
  a.clearAllA = [clearText = term->instantiate(*clear, {})](std::int64_t affected) {
    return TermOutput::cap(clearText, static_cast<int>(affected));
  };
  auto nl = getNewline(*term);
  if (!nl) return std::nullopt;
  a.nl = std::move(*nl);
  auto cr = plainCap(*term, "cr");
  if (!cr) return std::nullopt;
  a.cr = std::move(*cr);
  a.bellAudible = plainCap(*term, "bel").value_or(TermOutput{});
  a.bellVisual = plainCap(*term, "flash").value_or(TermOutput{});
  a.wrapLine = getWrapLine(*term, a.leftA(1));
  return a;
}

}  // namespace quenlo
