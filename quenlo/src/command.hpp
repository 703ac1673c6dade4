#pragma once
// The command language in which key bindings are written.
//
// A command program (`CmdM<A>`) is a tree of nodes: wait for a key through a key
// map, show an effect, run an action on the line editor (`LineEditor`), or end with a
// value of type A.
// Building a program runs nothing: sequencing (`bind`) only adds a node, and what
// follows a key wait or an action is produced when the walk reaches it. `CommandWalk`
// walks a program with an explicit stack of frames, one per bind being run, so a key
// map that refers to itself, or a long run of keys, uses constant stack. Every node
// and frame knows the type of the value it makes or takes: values pass between binds
// as themselves, never erased.
//
// Key maps are tables built once: the combinators (`useKey`, `choiceCmd`, `followedBy`,
// ...) write the rows, and a key's lookup is a search of the table, not a call through
// the combinators. A command bound to a class of keys reads its key when it runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "counted.hpp"
#include "keys.hpp"
#include "line_state.hpp"
#include "platform/unicode.hpp"

namespace quenlo {

// ---- key maps ----

enum class Consumption { NotConsumed, Consumed };

// What a key selected, and whether the key is used up (Consumed) or offered again
// to the first key wait of the selection (NotConsumed).
template <class T>
struct KeyConsumed {
  Consumption consumption;
  T value;
  bool consumed() const { return consumption == Consumption::Consumed; }
};

template <class T>
KeyConsumed<T> NotConsumed(T value) {
  return {Consumption::NotConsumed, std::move(value)};
}
template <class T>
KeyConsumed<T> Consumed(T value) {
  return {Consumption::Consumed, std::move(value)};
}

template <class F, class T>
auto mapKeyConsumed(F&& f, const KeyConsumed<T>& kc) {
  using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
  return KeyConsumed<U>{kc.consumption, f(kc.value)};
}

namespace detail {
// How a callable is kept: a lambda without captures as the plain function it converts
// to (one stored type for all of them), anything else as it is.
template <class F, class Ptr>
using StoredCallable = std::conditional_t<std::is_convertible_v<F, Ptr>, Ptr, F>;
}  // namespace detail

// A shared immutable function object: copies share one closure, so key maps that are
// copied into every step of a command stay cheap.
template <class Sig>
class SharedFunction;
template <class R, class... Args>
class SharedFunction<R(Args...)> {
  struct Callable : detail::Counted {
    virtual R call(Args... args) const = 0;
  };
  template <class F>
  struct Holder final : Callable {
    explicit Holder(F fn) : f(std::move(fn)) {}
    R call(Args... args) const override { return f(std::forward<Args>(args)...); }
    mutable F f;  // called as std::function calls its target: not as const
  };

 public:
  SharedFunction() = default;
  template <class F>
    requires(!std::same_as<std::decay_t<F>, SharedFunction> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
  SharedFunction(F&& f)  // NOLINT: implicit on purpose, like std::function
      : f_(detail::makeRc<Holder<detail::StoredCallable<std::decay_t<F>, R (*)(Args...)>>>(std::forward<F>(f))) {}
  R operator()(Args... args) const { return f_->call(std::forward<Args>(args)...); }
  explicit operator bool() const { return static_cast<bool>(f_); }

 private:
  detail::Rc<Callable> f_;
};

// How a row of a key map matches a key.
enum class KeyClass : std::uint8_t {
  OneKey,         // exactly the row's key (no normalisation)
  PrintableChar,  // every printable character key without modifiers
  AnyKey,         // every key
  Custom,         // whatever the row's own lookup answers
};

namespace detail {
// The character of a plain printable character key: what a PrintableChar row binds.
std::optional<char32_t> printableKeyChar(const Key& key);
inline constexpr std::uint32_t kNoRow = static_cast<std::uint32_t>(-1);

// One row of a key map, whatever the map's values are: what it matches, and where the
// map keeps what it selects (`slot`).
struct KeyRow {
  KeyClass match = KeyClass::OneKey;
  Key key{};  // OneKey rows
  Consumption consumption = Consumption::Consumed;
  bool madeFromChar = false;  // a PrintableChar row that makes its value from the character
  std::uint32_t slot = 0;
  std::string_view name;  // the command's name, for listing the bindings
};

// The rows of a key map in lookup order, with the single keys sorted for search. The
// same for maps of every value type, so it is built and searched by plain code.
class KeyTable : public Counted {
 public:
  explicit KeyTable(std::vector<KeyRow> rows);
  const std::vector<KeyRow>& rows() const { return rows_; }
  // The first row from `from` on that binds the key, or that must be asked (Custom);
  // kNoRow when none does.
  std::uint32_t candidate(const Key& key, std::uint32_t from) const;

 private:
  std::vector<KeyRow> rows_;
  std::vector<std::pair<Key, std::uint32_t>> oneKeys_;  // sorted by key, the first row of each
  std::vector<std::uint32_t> general_;                  // the other rows, in order
};
}  // namespace detail

namespace detail {
// How a key map keeps a value of type T among the values of maps of every type, so that
// building, combining and freeing maps is the same plain code for all of them: a value
// that is itself a shared reference (a program, a command) as that reference, anything
// else in a shared box.
template <class T>
struct Erased {
  struct Box final : Counted {
    explicit Box(T v) : value(std::move(v)) {}
    T value;
  };
  static Rc<Counted> erase(T value) { return makeRc<Box>(std::move(value)); }
  static T restore(const Rc<Counted>& kept) { return static_cast<const Box&>(*kept.operator->()).value; }
};

// What the rows of a key map select, by slot, kept as Erased<T> keeps them.
struct KeyValues : Counted {
  using Maker = SharedFunction<Rc<Counted>(char32_t)>;
  using Asked = SharedFunction<std::optional<KeyConsumed<Rc<Counted>>>(const Key&)>;
  std::vector<Rc<Counted>> values;  // rows with a value
  std::vector<Maker> makers;        // PrintableChar rows that make their value
  std::vector<Asked> asked;         // Custom rows
};
// Values a map holds that no other map shares: free to fill.
inline KeyValues& fresh(Rc<KeyValues>& values) { return const_cast<KeyValues&>(*values.operator->()); }

// What the first row that binds the key selects, as kept; nothing when no row does.
std::optional<KeyConsumed<Rc<Counted>>> lookupKept(const KeyTable& table, const KeyValues& values, const Key& key);

// A key map whatever the type of its values: its table and the values the rows select.
// Everything that builds or combines maps works on this, once for all value types.
class KeyMapCore {
 public:
  KeyMapCore();  // binds no key
  KeyMapCore(std::vector<KeyRow> rows, Rc<KeyValues> values);
  KeyMapCore(Rc<KeyTable> table, Rc<KeyValues> values) : table_(std::move(table)), values_(std::move(values)) {}

  std::optional<KeyConsumed<Rc<Counted>>> lookup(const Key& key) const { return lookupKept(table(), values(), key); }
  const KeyTable& table() const { return *table_.operator->(); }
  const Rc<KeyTable>& sharedTable() const { return table_; }
  const KeyValues& values() const { return *values_.operator->(); }
  const Rc<KeyValues>& sharedValues() const { return values_; }

 private:
  Rc<KeyTable> table_;
  Rc<KeyValues> values_;
};

// A map of one row: selecting `value`; a PrintableChar row making its value; a Custom row.
KeyMapCore oneRowCore(KeyClass match, Consumption consumption, const Key& key, Rc<Counted> value,
                      std::string_view name);
KeyMapCore makerRowCore(KeyValues::Maker make);
KeyMapCore customRowCore(KeyValues::Asked lookup);
// The same rows, each named `name`.
KeyMapCore namedCore(std::string_view name, const KeyMapCore& km);

// A kept value to a kept value, for mapping the values of a map whatever their types.
using KeptMap = SharedFunction<Rc<Counted>(const Rc<Counted>&)>;
// The values with f applied to each, and to what each maker and lookup gives.
Rc<KeyValues> mapValues(const KeyValues& in, const KeptMap& f);
}  // namespace detail

// A key map: a table from key to what the key selects, built once. A lookup searches
// the sorted keys of the single-key rows and tries the few rows that bind a class of
// keys; the first row in table order that binds the key answers. A lookup makes
// nothing of its own: it copies the selected value (shared, so a count goes up).
template <class T>
class KeyMap {
 public:
  using Lookup = SharedFunction<std::optional<KeyConsumed<T>>(const Key&)>;

  // The map that binds no key.
  KeyMap() = default;
  // A map that answers with its own lookup function (one Custom row).
  explicit KeyMap(Lookup lookup) : core_(detail::customRowCore(eraseLookup(std::move(lookup)))) {}
  explicit KeyMap(detail::KeyMapCore core) : core_(std::move(core)) {}
  // A map of values that convert to T (for instance lambdas that become commands).
  template <class U>
    requires(!std::same_as<U, T> && std::convertible_to<U, T>)
  KeyMap(const KeyMap<U>& other);  // NOLINT: implicit on purpose

  std::optional<KeyConsumed<T>> lookupKM(const Key& key) const {
    auto found = core_.lookup(key);
    if (!found) return std::nullopt;
    return KeyConsumed<T>{found->consumption, Kept::restore(found->value)};
  }

  const detail::KeyMapCore& core() const { return core_; }
  const detail::KeyTable& table() const { return core_.table(); }
  const detail::KeyValues& values() const { return core_.values(); }

 private:
  using Kept = detail::Erased<T>;
  static detail::KeyValues::Asked eraseLookup(Lookup lookup) {
    return [lookup = std::move(lookup)](const Key& k) -> std::optional<KeyConsumed<detail::Rc<detail::Counted>>> {
      auto found = lookup(k);
      if (!found) return std::nullopt;
      return KeyConsumed<detail::Rc<detail::Counted>>{found->consumption, Kept::erase(std::move(found->value))};
    };
  }

  detail::KeyMapCore core_;
};

// The same bindings, each selecting f of what it selected. f runs once per row when
// the map is built; rows that make their value from the key apply f to what they make.
template <class F, class T>
auto mapKeyMap(F f, const KeyMap<T>& km) {
  using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
  const detail::KeptMap kept = [f = std::move(f)](const detail::Rc<detail::Counted>& t) {
    return detail::Erased<U>::erase(f(detail::Erased<T>::restore(t)));
  };
  return KeyMap<U>(detail::KeyMapCore(km.core().sharedTable(), detail::mapValues(km.values(), kept)));
}

namespace detail {
template <class T, class U>
T convertTo(const U& u) {
  return T(u);
}
}  // namespace detail

template <class T>
template <class U>
  requires(!std::same_as<U, T> && std::convertible_to<U, T>)
KeyMap<T>::KeyMap(const KeyMap<U>& other) : KeyMap(mapKeyMap(detail::convertTo<T, U>, other)) {}

// The map with every row named `name` (what describeBindings lists for them).
template <class T>
KeyMap<T> named(std::string_view name, const KeyMap<T>& km) {
  return KeyMap<T>(detail::namedCore(name, km.core()));
}

// A key, or a class of keys, and the name of the command it is bound to.
struct BindingDescription {
  std::string key;  // the key's text form, or the class of keys in angle brackets
  std::string command;
  friend bool operator==(const BindingDescription&, const BindingDescription&) = default;
};

namespace detail {
std::vector<BindingDescription> describeTable(const KeyTable& table);

// The rows and values of maps one after another, each row's slot moved past the maps
// before it: the map in which the first of the maps that binds a key answers.
KeyMapCore chooseFirst(const std::vector<const KeyMapCore*>& maps);
}  // namespace detail

// What each row of the map binds, in lookup order, without pressing a key. A key
// bound by an earlier row is listed only there.
template <class T>
std::vector<BindingDescription> describeBindings(const KeyMap<T>& km) {
  return detail::describeTable(km.table());
}

// ---- effects ----

// The line as it now looks under a given prompt.
// How the line looks under a given prompt, computed when it is drawn from what its
// owner keeps (the node that shows a line state keeps that state).
class LineView {
 public:
  using Render = LineChars (*)(const detail::Counted& owner, const Graphemes& prompt);
  LineView(detail::Rc<detail::Counted> owner, Render render) : owner_(std::move(owner)), render_(render) {}
  // Any function of the prompt, kept in a shared holder.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, LineView> && std::is_invocable_r_v<LineChars, const std::decay_t<F>&, const Graphemes&>)
  LineView(F&& f)  // NOLINT: implicit on purpose, like std::function
      : owner_(detail::makeRc<Held<std::decay_t<F>>>(std::forward<F>(f))), render_(&Held<std::decay_t<F>>::render) {}
  LineChars operator()(const Graphemes& prompt) const { return render_(*owner_.operator->(), prompt); }

 private:
  template <class F>
  struct Held final : detail::Counted {
    explicit Held(F fn) : f(std::move(fn)) {}
    static LineChars render(const detail::Counted& self, const Graphemes& prompt) {
      return static_cast<const Held&>(self).f(prompt);
    }
    F f;
  };
  detail::Rc<detail::Counted> owner_;
  Render render_;
};

struct LineChange {
  LineView lineChars;
};
// Lines (UTF-8) to print above the edited line.
struct PrintLines {
  std::vector<std::string> lines;
};
struct ClearScreen {};
struct RingBell {};
using Effect = std::variant<LineChange, PrintLines, ClearScreen, RingBell>;

// ---- programs ----

enum class KeyOutcome { Unbound, NotConsumed, Consumed };

class LineEditor;

template <class A>
class CmdM;

namespace detail {

// What one step of a walk did.
enum class Step {
  Moved,        // the program went on to its next node
  WaitsForKey,  // the program waits for a key
  Delivered,    // the program ended and handed its value on
};

// What a walk shows the effects to; the command loop draws them.
class WalkHooks {
 public:
  virtual void showEffect(const Effect& e) = 0;
  // Before an action runs, so that the screen is up to date when it looks.
  virtual void beforeAction() {}

 protected:
  ~WalkHooks() = default;
};

class Walk;

struct StepContext {
  Walk& walk;
  LineEditor& editor;
  WalkHooks& hooks;
};

// One running program on the walk's stack (typed in Runner<A>).
class Frame {
 public:
  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  virtual ~Frame() = default;
  virtual Step step(StepContext& cx) = 0;
  // The consumption of the binding key selected, or nothing when the program does not
  // wait for a key or the key is unbound.
  virtual std::optional<Consumption> feedKey(const Key& key) = 0;
};

// The walk: a stack of frames, each a program running for the frame below it. The
// program on top runs; when it ends, its value goes to the frame below. Frames come
// and go in stack order, so they live in blocks the walk keeps for reuse.
class Walk {
 public:
  explicit Walk(std::unique_ptr<Frame> root);
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk();
  // Runs until the program waits for a key (false) or has ended (true).
  bool advance(LineEditor& editor, WalkHooks& hooks);
  KeyOutcome feedKey(const Key& key);

  template <class F, class... Args>
  void push(Args&&... args) {
    static_assert(sizeof(F) <= kBlockSize && alignof(F) <= alignof(std::max_align_t));
    const Place place = reserve(sizeof(F));
    F* frame = new (place.at) F(std::forward<Args>(args)...);
    try {
      frames_.push_back({frame, place.block, place.offset});
    } catch (...) {
      frame->~F();
      block_ = place.block;
      used_ = place.offset;
      throw;
    }
  }

 private:
  static constexpr std::size_t kBlockSize = 16384;
  static constexpr std::size_t kRoot = static_cast<std::size_t>(-1);
  struct Place {
    void* at;
    std::size_t block;
    std::size_t offset;
  };
  struct Entry {
    Frame* frame;
    std::size_t block;  // where it was built in the blocks; kRoot for the root
    std::size_t offset;
  };
  Place reserve(std::size_t size);
  void pop();

  std::unique_ptr<Frame> root_;
  std::vector<Entry> frames_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t block_ = 0;  // the block being filled
  std::size_t used_ = 0;   // bytes used in it
};

// Every node of every program. Long chains (effects one after another, binds nested
// to the left) are freed without recursion: a node that owns a chain child hands it to
// freeChain, which unlinks the nodes it owns alone one by one.
class NodeBase : public Counted {
 public:
  // The child the chain grows through, moved out of the node.
  virtual Rc<NodeBase> takeChainChild() const { return {}; }

 protected:
  static void freeChain(Rc<NodeBase> next) noexcept;
};

template <class A>
class Runner;

// A node of a program that ends with a value of type A.
template <class A>
class Node : public NodeBase {
 public:
  // One step of `frame`, whose program is at this node. A step that moves the frame
  // on may free this node: nothing of it is used after.
  virtual Step step(Runner<A>& frame, StepContext& cx) const = 0;
  // What a key selects when this node waits for keys.
  virtual std::optional<KeyConsumed<CmdM<A>>> lookupKey(const Key&) const { return std::nullopt; }
};

template <class A>
using NodeRef = Rc<Node<A>>;

// A frame running a program of type A; `deliver` takes the value it ends with.
template <class A>
class Runner : public Frame {
 public:
  explicit Runner(NodeRef<A> start) : at(std::move(start)) {}
  Step step(StepContext& cx) final { return at->step(*this, cx); }
  std::optional<Consumption> feedKey(const Key& key) final;
  virtual void deliver(const A& value) = 0;

  NodeRef<A> at;  // the node the program is at
};

// The bottom frame: keeps the value the whole program ends with.
template <class A>
class RootFrame final : public Runner<A> {
 public:
  RootFrame(NodeRef<A> start, std::optional<A>& out) : Runner<A>(std::move(start)), out_(out) {}
  void deliver(const A& value) override { out_ = value; }

 private:
  std::optional<A>& out_;
};

template <class A>
class KeyWaitNode final : public Node<A> {
 public:
  explicit KeyWaitNode(KeyMap<CmdM<A>> km) : km_(std::move(km)) {}
  Step step(Runner<A>&, StepContext&) const override { return Step::WaitsForKey; }
  std::optional<KeyConsumed<CmdM<A>>> lookupKey(const Key& key) const override { return km_.lookupKM(key); }

 private:
  KeyMap<CmdM<A>> km_;
};

template <class A>
class EffectNode final : public Node<A> {
 public:
  EffectNode(Effect e, NodeRef<A> next) : effect_(std::move(e)), next_(std::move(next)) {}
  ~EffectNode() override { NodeBase::freeChain(std::move(next_)); }
  Step step(Runner<A>& frame, StepContext& cx) const override {
    cx.hooks.showEffect(effect_);
    frame.at = next_;
    return Step::Moved;
  }
  Rc<NodeBase> takeChainChild() const override { return std::move(next_); }

 private:
  Effect effect_;
  mutable NodeRef<A> next_;  // emptied only when freed
};

template <class A, class F>
class ActionNode final : public Node<A> {
 public:
  explicit ActionNode(F act) : act_(std::move(act)) {}
  Step step(Runner<A>& frame, StepContext& cx) const override {
    cx.hooks.beforeAction();
    frame.at = CmdM<A>(act_(cx.editor)).program();
    return Step::Moved;
  }

 private:
  mutable F act_;
};

template <class A>
class ResultNode final : public Node<A> {
 public:
  explicit ResultNode(A value) : value_(std::move(value)) {}
  Step step(Runner<A>& frame, StepContext&) const override {
    frame.deliver(value_);
    return Step::Delivered;
  }

 private:
  A value_;
};

// A program of type Y whose value chooses the program of type A that follows.
template <class Y, class A>
class BindNode : public Node<A> {
 public:
  explicit BindNode(NodeRef<Y> first) : first_(std::move(first)) {}
  ~BindNode() override { NodeBase::freeChain(std::move(first_)); }
  Step step(Runner<A>& frame, StepContext& cx) const override;
  Rc<NodeBase> takeChainChild() const override { return std::move(first_); }
  virtual CmdM<A> then(const Y& value) const = 0;

  mutable NodeRef<Y> first_;  // emptied only when freed
};

template <class Y, class A, class G>
class BindWith final : public BindNode<Y, A> {
 public:
  BindWith(NodeRef<Y> first, G g) : BindNode<Y, A>(std::move(first)), g_(std::move(g)) {}
  CmdM<A> then(const Y& value) const override { return g_(value); }

 private:
  mutable G g_;
};

// The frame of the first program of a bind: its value goes through the bind's
// continuation to the frame below, which waits at the bind node (and so keeps it).
template <class Y, class A>
class BindFrame final : public Runner<Y> {
 public:
  BindFrame(const BindNode<Y, A>& bind, Runner<A>& below) : Runner<Y>(bind.first_), bind_(bind), below_(below) {}
  void deliver(const Y& value) override { below_.at = bind_.then(value).program(); }

 private:
  const BindNode<Y, A>& bind_;
  Runner<A>& below_;
};

template <class Y, class A>
Step BindNode<Y, A>::step(Runner<A>& frame, StepContext& cx) const {
  cx.walk.push<BindFrame<Y, A>>(*this, frame);
  return Step::Moved;
}

template <class T>
struct IsCmdM : std::false_type {};
template <class A>
struct IsCmdM<CmdM<A>> : std::true_type {};

}  // namespace detail

template <class A>
class CmdM {
 public:
  using Value = A;

  // Wait for the next key; the key map chooses the program that continues.
  static CmdM GetKey(KeyMap<CmdM> km) { return CmdM(detail::makeRc<detail::KeyWaitNode<A>>(std::move(km))); }

  // Show the effect, then continue.
  static CmdM DoEffect(Effect e, CmdM next) {
    return CmdM(detail::makeRc<detail::EffectNode<A>>(std::move(e), std::move(next.node_)));
  }

  // Run an action on the line editor; it gives the program that follows (the node the
  // command language calls CmdM). `act` takes LineEditor& and gives a program.
  template <class F>
  static CmdM Action(F act) {
    return CmdM(detail::makeRc<detail::ActionNode<A, F>>(std::move(act)));
  }

  // End with the value.
  static CmdM Result(A value) { return CmdM(detail::makeRc<detail::ResultNode<A>>(std::move(value))); }

  // The first node; for the walker and the combinators.
  explicit CmdM(detail::NodeRef<A> n) : node_(std::move(n)) {}
  const detail::NodeRef<A>& program() const& { return node_; }
  detail::NodeRef<A> program() && { return std::move(node_); }

 private:
  detail::NodeRef<A> node_;
};

namespace detail {
// A program is kept in a key map as its first node.
template <class A>
struct Erased<CmdM<A>> {
  static Rc<Counted> erase(CmdM<A> p) { return std::move(p).program(); }
  static CmdM<A> restore(const Rc<Counted>& kept) {
    return CmdM<A>(NodeRef<A>(static_cast<const Node<A>*>(kept.operator->())));
  }
};

template <class A>
std::optional<Consumption> Runner<A>::feedKey(const Key& key) {
  auto found = at->lookupKey(key);
  if (!found) return std::nullopt;
  at = std::move(found->value).program();
  return found->consumption;
}
}  // namespace detail

// The unit of sequencing: the program that ends at once with x (a `Result` node).
template <class A>
CmdM<std::decay_t<A>> pureCmd(A&& x) {
  return CmdM<std::decay_t<A>>::Result(std::forward<A>(x));
}

// Runs p, then g applied to p's value. Adds one node; nothing is run or looked up.
template <class A, class G>
auto bindCmd(const CmdM<A>& p, G g) {
  using Next = std::decay_t<std::invoke_result_t<G&, const A&>>;
  static_assert(detail::IsCmdM<Next>::value, "the continuation must give a command program");
  using B = typename Next::Value;
  using Stored = detail::StoredCallable<G, CmdM<B> (*)(const A&)>;
  return CmdM<B>(detail::makeRc<detail::BindWith<A, B, Stored>>(p.program(), std::move(g)));
}

// Runs p, then q; p's value is dropped.
template <class A, class B>
CmdM<B> then(const CmdM<A>& p, CmdM<B> q) {
  return bindCmd(p, [q = std::move(q)](const A&) { return q; });
}

template <class F, class A>
auto mapCmd(F f, const CmdM<A>& p) {
  return bindCmd(p, [f = std::move(f)](const A& a) { return pureCmd(f(a)); });
}

// Runs pf, then px, and ends with pf's function applied to px's value.
template <class F, class A>
auto apCmd(const CmdM<F>& pf, CmdM<A> px) {
  return bindCmd(pf, [px = std::move(px)](const F& f) { return mapCmd(f, px); });
}

// Runs p, then q, and ends with f of both values.
template <class F, class A, class B>
auto combineCmd(F f, const CmdM<A>& p, CmdM<B> q) {
  return bindCmd(p, [f = std::move(f), q = std::move(q)](const A& a) {
    return mapCmd([f, a](const B& b) { return f(a, b); }, q);
  });
}

// The action (taking LineEditor&) as a program that ends with the action's value.
template <class F>
auto lift(F act) {
  using A = std::decay_t<std::invoke_result_t<F&, LineEditor&>>;
  return CmdM<A>::Action([act = std::move(act)](LineEditor& m) { return CmdM<A>::Result(act(m)); });
}

// ---- commands ----

// A command: from a state S to the program that runs on it. A command bound to a
// class of keys may read the key that chose it (run); called on a state alone it
// sees no key. Copies share one body.
template <class S, class T>
class Command {
  struct Body : detail::Counted {
    virtual CmdM<T> run(const Key& key, const S& s) const = 0;
  };
  // F takes the state alone.
  template <class F>
  struct OnState final : Body {
    explicit OnState(F fn) : f(std::move(fn)) {}
    CmdM<T> run(const Key&, const S& s) const override { return f(s); }
    mutable F f;
  };
  // F takes the key and the state.
  template <class F>
  struct OnKey final : Body {
    explicit OnKey(F fn) : f(std::move(fn)) {}
    CmdM<T> run(const Key& key, const S& s) const override { return f(key, s); }
    mutable F f;
  };
  template <class F>
  static detail::Rc<Body> makeBody(F&& f) {
    using D = std::decay_t<F>;
    if constexpr (std::is_invocable_r_v<CmdM<T>, D&, const S&>) {
      return detail::makeRc<OnState<detail::StoredCallable<D, CmdM<T> (*)(const S&)>>>(std::forward<F>(f));
    } else {
      return detail::makeRc<OnKey<detail::StoredCallable<D, CmdM<T> (*)(const Key&, const S&)>>>(std::forward<F>(f));
    }
  }

 public:
  Command() = default;
  template <class F>
    requires(!std::same_as<std::decay_t<F>, Command> &&
             (std::is_invocable_r_v<CmdM<T>, std::decay_t<F>&, const S&> ||
              std::is_invocable_r_v<CmdM<T>, std::decay_t<F>&, const Key&, const S&>))
  Command(F&& f)  // NOLINT: implicit on purpose, like std::function
      : body_(makeBody(std::forward<F>(f))) {}

  CmdM<T> operator()(const S& s) const { return body_->run(noKey(), s); }
  CmdM<T> run(const Key& key, const S& s) const { return body_->run(key, s); }
  explicit operator bool() const { return static_cast<bool>(body_); }

 private:
  friend struct detail::Erased<Command>;
  explicit Command(detail::Rc<Body> body) : body_(std::move(body)) {}
  static const Key& noKey() {
    static const Key none{};
    return none;
  }
  detail::Rc<Body> body_;
};

template <class S, class T>
using KeyCommand = KeyMap<Command<S, T>>;

namespace detail {
// A command is kept in a key map as its shared body.
template <class S, class T>
struct Erased<Command<S, T>> {
  using Body = typename Command<S, T>::Body;
  static Rc<Counted> erase(Command<S, T> c) { return std::move(c.body_); }
  static Command<S, T> restore(const Rc<Counted>& kept) {
    return Command<S, T>(Rc<Body>(static_cast<const Body*>(kept.operator->())));
  }
};
}  // namespace detail

namespace detail {
// The parameter type of a one-argument function, lambda or function pointer.
template <class F>
struct FirstArg : FirstArg<decltype(&F::operator())> {};
template <class R, class X>
struct FirstArg<R (*)(X)> {
  using type = std::decay_t<X>;
};
template <class R, class C, class X>
struct FirstArg<R (C::*)(X) const> {
  using type = std::decay_t<X>;
};
template <class R, class C, class X>
struct FirstArg<R (C::*)(X)> {
  using type = std::decay_t<X>;
};
template <class S, class T>
struct FirstArg<Command<S, T>> {
  using type = S;
};
struct Deduce {};
template <class S, class F>
using StateParam = std::conditional_t<std::is_same_v<S, Deduce>, typename FirstArg<std::decay_t<F>>::type, S>;

// A map of one row.
template <class T>
KeyMap<T> oneRow(KeyClass match, Consumption consumption, const Key& key, T value, std::string_view name = {}) {
  return KeyMap<T>(oneRowCore(match, consumption, key, Erased<T>::erase(std::move(value)), name));
}
}  // namespace detail

// k +> x: binds exactly the keys equal to k (no normalisation) to x, consumed.
template <class T>
KeyMap<std::decay_t<T>> useKey(const Key& k, T&& x) {
  using V = std::decay_t<T>;
  return detail::oneRow<V>(KeyClass::OneKey, Consumption::Consumed, k, V(std::forward<T>(x)));
}

// The same, with the name of the command for the listing of the bindings.
template <class T>
KeyMap<std::decay_t<T>> useKey(const Key& k, std::string_view name, T&& x) {
  using V = std::decay_t<T>;
  return detail::oneRow<V>(KeyClass::OneKey, Consumption::Consumed, k, V(std::forward<T>(x)), name);
}

// Binds every plain printable character key c to f(c), consumed.
template <class F>
auto useChar(F f) {
  using V = std::decay_t<std::invoke_result_t<F&, char32_t>>;
  return KeyMap<V>(detail::makerRowCore([f = std::move(f)](char32_t c) { return detail::Erased<V>::erase(f(c)); }));
}

// Binds every plain printable character key to x, consumed; x is a command that reads
// the character from the key that chose it.
template <class T>
KeyMap<std::decay_t<T>> onPrintableChar(T&& x) {
  using V = std::decay_t<T>;
  return detail::oneRow<V>(KeyClass::PrintableChar, Consumption::Consumed, Key{}, V(std::forward<T>(x)));
}

// Binds every key to x, not consumed.
template <class T>
KeyMap<std::decay_t<T>> withoutConsuming(T&& x) {
  using V = std::decay_t<T>;
  return detail::oneRow<V>(KeyClass::AnyKey, Consumption::NotConsumed, Key{}, V(std::forward<T>(x)));
}

// For each key, the first map of the list that binds it answers: the rows of the maps
// one after another in one table.
template <class T>
KeyMap<T> choiceCmd(std::span<const KeyMap<T>> maps) {
  std::vector<const detail::KeyMapCore*> parts;
  parts.reserve(maps.size());
  for (const KeyMap<T>& km : maps) parts.push_back(&km.core());
  return KeyMap<T>(detail::chooseFirst(parts));
}
template <class T>
KeyMap<T> choiceCmd(const std::vector<KeyMap<T>>& maps) {
  return choiceCmd(std::span<const KeyMap<T>>(maps));
}
// A braced list of maps is read in place, without a vector of copies.
template <class T>
KeyMap<T> choiceCmd(std::initializer_list<KeyMap<T>> maps) {
  return choiceCmd(std::span<const KeyMap<T>>(maps.begin(), maps.size()));
}

// f >|> g: runs f on the state, then g on the state f ends with.
template <class F, class G>
auto andThen(F f, G g) {
  return [f = std::move(f), g = std::move(g)](const auto& s) { return bindCmd(f(s), g); };
}

// km >+> g: every command c chosen by km becomes c >|> g (c still sees its key).
template <class S, class T, class G>
auto followedBy(const KeyCommand<S, T>& km, G g) {
  using U = typename std::decay_t<std::invoke_result_t<G&, const T&>>::Value;
  return mapKeyMap(
      [g = std::move(g)](const Command<S, T>& c) {
        return Command<S, U>([c, g](const Key& k, const S& s) { return bindCmd(c.run(k, s), g); });
      },
      km);
}

// Every command c chosen by km becomes cmd >|> c (c still sees its key).
template <class F, class T, class U>
auto doBefore(F cmd, const KeyCommand<T, U>& km) {
  using S = typename detail::FirstArg<std::decay_t<F>>::type;
  return mapKeyMap(
      [cmd = std::move(cmd)](const Command<T, U>& c) {
        return Command<S, U>([cmd, c](const Key& k, const S& s) {
          return bindCmd(cmd(s), [c, k](const T& t) { return c.run(k, t); });
        });
      },
      km);
}

namespace detail {
// Waits for a key; the command the key chooses runs on the state kept here.
template <class S, class T>
class CommandWaitNode final : public Node<T> {
 public:
  CommandWaitNode(KeyCommand<S, T> km, S state) : km_(std::move(km)), state_(std::move(state)) {}
  Step step(Runner<T>&, StepContext&) const override { return Step::WaitsForKey; }
  std::optional<KeyConsumed<CmdM<T>>> lookupKey(const Key& key) const override {
    auto found = km_.lookupKM(key);
    if (!found) return std::nullopt;
    return KeyConsumed<CmdM<T>>{found->consumption, found->value.run(key, state_)};
  }

 private:
  KeyCommand<S, T> km_;
  S state_;
};
}  // namespace detail

// The command that waits for a key and applies the chosen command to its state.
template <class S, class T>
Command<S, T> keyCommand(KeyCommand<S, T> km) {
  return [km = std::move(km)](const S& s) { return CmdM<T>(detail::makeRc<detail::CommandWaitNode<S, T>>(km, s)); };
}

template <class S, class T>
Command<S, T> keyChoiceCmd(std::vector<KeyCommand<S, T>> kms) {
  return keyCommand(choiceCmd(std::move(kms)));
}

template <class A>
CmdM<A> keyChoiceCmdM(std::vector<KeyMap<CmdM<A>>> kms) {
  return CmdM<A>::GetKey(choiceCmd(std::move(kms)));
}

// Waits for one key: a key km binds runs what km chose; any other key ends the command
// at once with the state unchanged, no effect, and the key offered again.
template <class S>
Command<S, S> try_(KeyCommand<S, S> km) {
  const Command<S, S> unchanged = [](const S& s) { return pureCmd(s); };
  return keyCommand(choiceCmd<Command<S, S>>({std::move(km), withoutConsuming(unchanged)}));
}

// Ends at once with the finished line.
template <Result S>
CmdM<std::optional<std::u32string>> finish(const S& s) {
  return pureCmd(std::optional<std::u32string>(toResult(s)));
}

// Ends at once with no line, whatever the state.
template <class S>
CmdM<std::optional<std::u32string>> failCmd(const S&) {
  return pureCmd(std::optional<std::u32string>());
}

inline CmdM<std::monostate> effect(Effect e) {
  return CmdM<std::monostate>::DoEffect(std::move(e), pureCmd(std::monostate{}));
}

template <LineState S>
Effect lineChange(S s) {
  return LineChange{[s = std::move(s)](const Graphemes& prompt) { return lineChars(prompt, s); }};
}

namespace detail {
// Shows its state and ends with it, in one step; the line drawn is computed from the
// state the node keeps, so showing it copies nothing.
template <class S>
class StateNode final : public Node<S> {
 public:
  explicit StateNode(S s) : state_(std::move(s)) {}
  Step step(Runner<S>& frame, StepContext& cx) const override {
    cx.hooks.showEffect(Effect(LineChange{LineView(Rc<Counted>(this), &render)}));
    frame.deliver(state_);
    return Step::Delivered;
  }

 private:
  static LineChars render(const Counted& self, const Graphemes& prompt) {
    return lineChars(prompt, static_cast<const StateNode&>(self).state_);
  }
  S state_;
};
}  // namespace detail

// Shows the state (one LineChange, also when nothing changed) and ends with it.
template <LineState S>
CmdM<S> setState(S s) {
  return CmdM<S>(detail::makeRc<detail::StateNode<S>>(std::move(s)));
}

// change(f): the command that shows and ends with f of its state.
template <class S = detail::Deduce, class F>
auto change(F f) {
  using St = detail::StateParam<S, F>;
  using T = std::decay_t<std::invoke_result_t<F&, const St&>>;
  return Command<St, T>([f = std::move(f)](const St& s) { return setState(f(s)); });
}

template <class S>
CmdM<S> clearScreenCmd(S s) {
  return CmdM<S>::DoEffect(ClearScreen{}, pureCmd(std::move(s)));
}

// f(editor, state) gives either an Effect, shown with the old state kept and not
// redrawn, or a new state, shown with setState.
template <class S, class F>
CmdM<S> simpleCommand(F f, S s) {
  return CmdM<S>::Action([f = std::move(f), s = std::move(s)](LineEditor& m) -> CmdM<S> {
    auto outcome = f(m, s);
    if (auto* e = std::get_if<Effect>(&outcome)) return CmdM<S>::DoEffect(std::move(*e), pureCmd(s));
    return setState(std::get<1>(std::move(outcome)));
  });
}

// f(c, state) gives the new state; c is the printable character typed.
template <class S, class F>
auto changeFromChar(F f) {
  using T = std::decay_t<std::invoke_result_t<F&, char32_t, const S&>>;
  return onPrintableChar(Command<S, T>(
      [f = std::move(f)](const Key& k, const S& s) { return setState(f(*detail::printableKeyChar(k), s)); }));
}

// f(editor, c, state) gives an Effect or a new state, as in simpleCommand.
template <class S, class F>
auto charCommand(F f) {
  return onPrintableChar(Command<S, S>([f = std::move(f)](const Key& k, const S& s) {
    const char32_t c = *detail::printableKeyChar(k);
    return simpleCommand([f, c](LineEditor& m, const S& st) { return f(m, c, st); }, s);
  }));
}

// ---- walking ----

namespace detail {
template <class F>
class EffectHooks final : public WalkHooks {
 public:
  explicit EffectHooks(F& f) : f_(f) {}
  void showEffect(const Effect& e) override { f_(e); }

 private:
  F& f_;
};
}  // namespace detail

// Walks one program as the command loop does.
template <class A>
class CommandWalk {
 public:
  explicit CommandWalk(const CmdM<A>& program)
      : walk_(std::make_unique<detail::RootFrame<A>>(program.program(), result_)) {}

  // Runs actions and shows effects, in order, until the program waits for a key or ends.
  template <class OnEffect>
  void advance(LineEditor& editor, OnEffect&& onEffect) {
    detail::EffectHooks<std::remove_reference_t<OnEffect>> hooks(onEffect);
    walk_.advance(editor, hooks);
  }

  bool finished() const { return result_.has_value(); }
  const A& result() const { return *result_; }

  // Offers a key to the waiting key map. Unbound leaves the wait as it was (the loop
  // rings the bell); NotConsumed means the same key goes to the next key wait.
  KeyOutcome feedKey(const Key& key) { return walk_.feedKey(key); }

 private:
  std::optional<A> result_;  // before walk_: its bottom frame writes here
  detail::Walk walk_;
};

// Walks a program over the keys at the front of `keys`: unbound keys go to onUnbound,
// a key not consumed is offered again. Gives the result, or nothing when the keys run
// out first; the keys not used stay in `keys`.
template <class A, class OnEffect, class OnUnbound>
std::optional<A> runWithKeys(LineEditor& editor, const CmdM<A>& program, std::deque<Key>& keys, OnEffect&& onEffect,
                             OnUnbound&& onUnbound) {
  CommandWalk<A> walk(program);
  for (;;) {
    walk.advance(editor, onEffect);
    if (walk.finished()) return walk.result();
    if (keys.empty()) return std::nullopt;
    const Key key = keys.front();
    keys.pop_front();
    switch (walk.feedKey(key)) {
      case KeyOutcome::Unbound: onUnbound(key); break;
      case KeyOutcome::NotConsumed: keys.push_front(key); break;
      case KeyOutcome::Consumed: break;
    }
  }
}

}  // namespace quenlo
