#pragma once
// A symbolic terminal description for the renderer's tests: every capability string is
// a readable token ("<cub1>", "<cub:3>" once instantiated), so a test sees exactly which
// primitives were sent, in order. Drawing goes to a real sequenced-packet socket, on
// which every write arrives as one message.
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backend/terminfo/capabilities.hpp"
#include "backend/terminfo/draw.hpp"
#include "platform/handle.hpp"
#include "backend/terminfo/renderer.hpp"
#include "term.hpp"

namespace quenlo::testing {

class SymbolicTerminal : public Terminal {
 public:
  std::set<std::string> flags;
  std::map<std::string, int> nums;
  std::map<std::string, std::string> strs;
  mutable std::vector<std::string> queried;  // capability names, in query order
  mutable std::vector<int> affected;         // the count of affected lines of each padded capability

  bool getFlag(const char* cap) const override {
    queried.emplace_back(cap);
    return flags.count(cap) != 0;
  }
  std::optional<int> getNum(const char* cap) const override {
    queried.emplace_back(cap);
    auto it = nums.find(cap);
    if (it == nums.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> getStr(const char* cap) const override {
    queried.emplace_back(cap);
    auto it = strs.find(cap);
    if (it == strs.end()) return std::nullopt;
    return it->second;
  }
  // "%p1%d" becomes the first parameter.
  std::string instantiate(const std::string& cap, std::span<const int> params) const override {
    std::string out = cap;
    auto at = out.find("%p1%d");
    if (at != std::string::npos) out.replace(at, 5, params.empty() ? "?" : std::to_string(params[0]));
    return out;
  }
  void pad(const std::string& instantiated, int lines, std::string& out) const override {
    affected.push_back(lines);
    out += instantiated;
  }
};

// Every capability the renderer reads, with the deferred wrap (xenl).
inline std::shared_ptr<SymbolicTerminal> symbolicTerminal() {
  auto t = std::make_shared<SymbolicTerminal>();
  t->flags = {"am", "xenl"};
  t->strs = {{"cub1", "<cub1>"}, {"cub", "<cub:%p1%d>"}, {"cuf1", "<cuf1>"}, {"cuf", "<cuf:%p1%d>"},
             {"cuu1", "<cuu1>"}, {"cuu", "<cuu:%p1%d>"}, {"el", "<el>"},     {"clear", "<clear>"},
             {"nel", "<nl>"},    {"cr", "<cr>"},         {"bel", "<bel>"},   {"flash", "<flash>"}};
  return t;
}

inline std::string rendered(const Terminal& term, const TermOutput& out) {
  std::string bytes;
  renderOutput(term, out, bytes);
  return bytes;
}

// One message per write of the output handle.
class WriteLog {
 public:
  WriteLog() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) == -1) throw std::runtime_error("socketpair");
    out_ = platform::Handle::fromFd(fds[0], platform::IOMode::WriteMode, "<draw>");
    in_ = fds[1];
  }
  ~WriteLog() {
    if (drain_.joinable()) allWrites();
    ::close(in_);
  }
  WriteLog(const WriteLog&) = delete;
  WriteLog& operator=(const WriteLog&) = delete;

  platform::Handle handle() const { return *out_; }
  Handles handles() const {
    return Handles{ExternalHandle{ExternalMode::OtherMode, *out_}, ExternalHandle{ExternalMode::OtherMode, *out_},
                   [] {}};
  }
  // The writes made since the last call, one string each.
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    std::string buf(1 << 20, '\0');
    for (;;) {
      ssize_t n = ::recv(in_, buf.data(), buf.size(), MSG_DONTWAIT);
      if (n < 0) break;
      out.emplace_back(buf.data(), static_cast<std::size_t>(n));
    }
    return out;
  }
  // For a step that writes more than the socket holds: the writes are read on a
  // thread as they come, and allWrites() closes the writing end and gives them all.
  void drainOnThread() {
    drain_ = std::thread([this] {
      std::string buf(1 << 20, '\0');
      for (ssize_t n; (n = ::recv(in_, buf.data(), buf.size(), 0)) > 0;) drained_.emplace_back(buf.data(), n);
    });
  }
  std::vector<std::string> allWrites() {
    out_->close();
    drain_.join();
    return drained_;
  }

 private:
  std::optional<platform::Handle> out_;
  int in_ = -1;
  std::thread drain_;
  std::vector<std::string> drained_;
};

// A terminfo renderer over the symbolic terminal at the given width; `draw` is its
// drawing state.
struct DrawFixture {
  explicit DrawFixture(std::int64_t width = 80, std::shared_ptr<SymbolicTerminal> t = symbolicTerminal())
      : term(std::move(t)),
        actions(std::make_shared<const Actions>(*getActions(term))),
        layout{width, 24},
        renderer(layout, actions, term, log.handles()),
        draw(renderer.draw()) {}

  // The bytes one step sends, without writing them.
  template <class Step>
  std::string step(Step&& f) {
    ActionT t(draw);
    f(t);
    return t.collected();
  }

  std::shared_ptr<SymbolicTerminal> term;
  std::shared_ptr<const Actions> actions;
  Layout layout;
  WriteLog log;
  TerminfoRenderer renderer;
  Draw& draw;
};

}  // namespace quenlo::testing

namespace quenlo::testing {

// Graphemes from letters: W is a wide character (2 cells), Z a control sequence
// between ESC and STX (no cell), anything else itself.
inline Graphemes tg(std::u32string_view text) {
  std::vector<Grapheme> out;
  for (char32_t c : text) {
    if (c == U'W') {
      out.push_back(baseGrapheme(U'\u4e00'));
    } else if (c == U'Z') {
      out.push_back(Grapheme{0x1b, U"[1m"});
    } else {
      out.push_back(baseGrapheme(c));
    }
  }
  return detail::listFromVector(std::move(out));
}

// "PPab|c": the graphemes before and after the bar.
inline LineChars lc(std::u32string_view text) {
  const auto bar = text.find(U'|');
  return {tg(text.substr(0, bar)), tg(text.substr(bar + 1))};
}

}  // namespace quenlo::testing
