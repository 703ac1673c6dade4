#pragma once
// The walk behind `rnf`. A value is walked by its type:
//   - a hand-written NFData<T> runs as written;
//   - a Lazy is forced, then its value walked;
//   - scalars, characters, strings, numbers and everything that only refers to a
//     value (pointers, smart pointers, functions, reference wrappers, atomics)
//     stop where they are: nothing is read through a reference;
//   - std::optional and alternatives (std::variant, expected-like types) walk the
//     value they hold;
//   - the sequence containers walk every element in order, and the associative ones
//     every element in their iteration order (a key, then its value);
//   - a container template with a hand-written NFData1 walks through it;
//   - pairs, tuples and classes with fields (fields.hpp) walk their fields in order.
// Every part is walked completely before the next is started; the first failure
// ends the walk and leaves the rest untouched.
//
// Recursive data (a chain of Lazy cells, a tree of structs) is walked without
// growing the call stack with its depth: up to kDirectDepth nested levels are
// walked by direct calls, deeper values are left on an explicit per-thread stack
// of frames, and so is every container or struct still half-walked below them.
#include <array>
#include <atomic>
#include <complex>
#include <cstddef>
#include <cstring>
#include <deque>
#include <forward_list>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "fulvane/classes.hpp"
#include "fulvane/fields.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "karnix/rational.hpp"
#include "platform/lazy.hpp"

#pragma GCC visibility push(default)
namespace fulvane {

namespace detail {
template <class T>
constexpr bool walkable();
}

// True when rnf can evaluate a T: a hand-written instance, a standard type whose
// parts can be evaluated, or a class with fields. The fields of a class are checked
// when it is walked, so that a type may contain itself.
template <class T>
concept HasNFData = detail::walkable<std::remove_cv_t<T>>();

template <HasNFData T>
void rnf(const T& x);

namespace detail {

// ---- Types recognised by shape ---------------------------------------------------

// Values that are whole once they exist, or that refer to a value the walk never
// reads: numbers, characters, enumerations, raw pointers, strings and the rest.
template <class T>
struct IsWhole : std::bool_constant<std::is_scalar_v<T>> {};
template <>
struct IsWhole<std::monostate> : std::true_type {};
template <class C, class Tr, class A>
struct IsWhole<std::basic_string<C, Tr, A>> : std::true_type {};
template <class T>
struct IsWhole<std::complex<T>> : std::true_type {};
template <>
struct IsWhole<karnix::Natural> : std::true_type {};
template <>
struct IsWhole<karnix::Integer> : std::true_type {};
// Numerator and denominator are Integers: whole once the ratio exists.
template <>
struct IsWhole<karnix::Rational> : std::true_type {};
template <class T>
struct IsWhole<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsWhole<std::weak_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsWhole<std::unique_ptr<T, D>> : std::true_type {};
template <class S>
struct IsWhole<std::function<S>> : std::true_type {};
template <class T>
struct IsWhole<std::reference_wrapper<T>> : std::true_type {};
template <class T>
struct IsWhole<std::atomic<T>> : std::true_type {};

// A Lazy, or a class built on one; the same for std::variant.
template <class U>
U lazyValueOf(const platform::Lazy<U>*);
template <class... Ts>
std::variant<Ts...> variantOf(const std::variant<Ts...>*);
template <class T>
using LazyValue = decltype(lazyValueOf(static_cast<const T*>(nullptr)));
template <class T>
using VariantBase = decltype(variantOf(static_cast<const T*>(nullptr)));
template <class T>
concept LazyLike = requires { typename LazyValue<T>; };
template <class T>
concept VariantLike = requires { typename VariantBase<T>; };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The containers walked element by element, in their iteration order.
template <class T>
struct IsSequence : std::false_type {};
template <class T, class A>
struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T, class A>
struct IsSequence<std::deque<T, A>> : std::true_type {};
template <class T, class A>
struct IsSequence<std::list<T, A>> : std::true_type {};
template <class T, class A>
struct IsSequence<std::forward_list<T, A>> : std::true_type {};
template <class T, std::size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};
// The associative containers too: their elements are the keys, or key-value pairs.
template <class K, class C, class A>
struct IsSequence<std::set<K, C, A>> : std::true_type {};
template <class K, class C, class A>
struct IsSequence<std::multiset<K, C, A>> : std::true_type {};
template <class K, class V, class C, class A>
struct IsSequence<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class C, class A>
struct IsSequence<std::multimap<K, V, C, A>> : std::true_type {};
template <class K, class H, class E, class A>
struct IsSequence<std::unordered_set<K, H, E, A>> : std::true_type {};
template <class K, class H, class E, class A>
struct IsSequence<std::unordered_multiset<K, H, E, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsSequence<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsSequence<std::unordered_multimap<K, V, H, E, A>> : std::true_type {};

// A value or an error, whichever it holds (as std::expected).
template <class T>
concept ExpectedLike = requires(const T& x) {
  typename T::value_type;
  typename T::error_type;
  { x.has_value() } -> std::convertible_to<bool>;
  x.value();
  x.error();
} && !std::is_void_v<typename T::value_type>;

struct RnfEach {
  template <class A>
  void operator()(const A& a) const {
    fulvane::rnf(a);
  }
};

// A container template with a hand-written NFData1; Element is its last parameter.
template <class T>
struct UserContainer : std::false_type {};
template <template <class...> class F, class... Ts>
  requires(HasNFData1<F> && sizeof...(Ts) > 0)
struct UserContainer<F<Ts...>> : std::true_type {
  using Element = std::tuple_element_t<sizeof...(Ts) - 1, std::tuple<Ts...>>;
  static void walk(const F<Ts...>& x) { NFData1<F>::liftRnf(RnfEach{}, x); }
};

enum class Kind { None, HandWritten, Whole, Lazy, Optional, Variant, Sequence, Tuple, UserContainer, Expected, Fields };

template <class T>
consteval Kind kindOf() {
  if constexpr (HandWrittenNFData<T>)
    return Kind::HandWritten;
  else if constexpr (LazyLike<T>)
    return Kind::Lazy;
  else if constexpr (IsWhole<T>::value)
    return Kind::Whole;
  else if constexpr (IsOptional<T>::value)
    return Kind::Optional;
  else if constexpr (VariantLike<T>)
    return Kind::Variant;
  else if constexpr (IsSequence<T>::value)
    return Kind::Sequence;
  else if constexpr (IsStdTuple<T>::value)
    return Kind::Tuple;
  else if constexpr (UserContainer<T>::value)
    return Kind::UserContainer;
  else if constexpr (ExpectedLike<T>)
    return Kind::Expected;
  else if constexpr (productKind<T>() != ProductKind::None)
    return Kind::Fields;
  else
    return Kind::None;
}

template <class T>
inline constexpr Kind kind = kindOf<T>();

// The part types of a standard template, as a std::tuple; void for a class of the
// user's, which may contain itself and so is only taken apart when walked.
template <class T>
struct StandardParts {
  using type = void;
};
template <class T>
  requires(kind<T> == Kind::Lazy && std::is_same_v<T, platform::Lazy<LazyValue<T>>>)
struct StandardParts<T> {
  using type = std::tuple<LazyValue<T>>;
};
template <class T>
  requires(kind<T> == Kind::Optional || kind<T> == Kind::Sequence)
struct StandardParts<T> {
  using type = std::tuple<typename T::value_type>;
};
template <class... Ts>
  requires(kind<std::variant<Ts...>> == Kind::Variant)
struct StandardParts<std::variant<Ts...>> {
  using type = std::tuple<Ts...>;
};
template <template <class...> class P, class... Ts>
  requires(kind<P<Ts...>> == Kind::Tuple)
struct StandardParts<P<Ts...>> {
  using type = std::tuple<Ts...>;
};
template <class T>
  requires(kind<T> == Kind::UserContainer)
struct StandardParts<T> {
  using type = std::tuple<typename UserContainer<T>::Element>;
};

template <class T>
using PartsOf = typename StandardParts<T>::type;

template <class T>
constexpr bool walkable() {
  if constexpr (std::is_void_v<PartsOf<T>>)
    return kind<T> != Kind::None;
  else
    return []<class... P>(const std::tuple<P...>*) { return (HasNFData<P> && ...); }(
        static_cast<const PartsOf<T>*>(nullptr));
}

// True when walking a T never leaves work on the stack: T is whole, hand-written, or
// a standard template over such types.
template <class T>
constexpr bool neverDefers() {
  constexpr Kind k = kind<T>;
  if constexpr (k == Kind::HandWritten || k == Kind::Whole || k == Kind::UserContainer)
    return true;
  else if constexpr (std::is_void_v<PartsOf<T>>)
    return false;
  else
    return []<class... P>(const std::tuple<P...>*) { return (neverDefers<P>() && ...); }(
        static_cast<const PartsOf<T>*>(nullptr));
}

// ---- The explicit stack ----------------------------------------------------------

// Where a half-walked container or struct goes on: the next element's index, or
// for a linked list the iterator to it.
class Cursor {
 public:
  template <class P>
  static Cursor of(P p) {
    static_assert(std::is_trivially_copyable_v<P> && sizeof(P) <= sizeof(std::size_t));
    Cursor c;
    std::memcpy(c.bytes_, &p, sizeof p);
    return c;
  }
  template <class P>
  P as() const {
    P p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }

 private:
  alignas(std::size_t) unsigned char bytes_[sizeof(std::size_t)] = {};
};

class WorkStack;

// Work left for later: resume<T> walks the T at `value` (from `cursor` on). The
// value's type is known only to the resume function stored with it.
struct Frame {
  void (*resume)(const Frame&, WorkStack&);
  const void* value;
  Cursor cursor;
};

class WorkStack {
 public:
  std::size_t size() const { return frames_.size(); }
  std::size_t push(const Frame& f) {
    frames_.push_back(f);
    return frames_.size() - 1;
  }
  void pop() { frames_.pop_back(); }
  void setCursor(std::size_t at, Cursor c) { frames_[at].cursor = c; }

  // Runs the frames above `base` until none is left.
  void runDownTo(std::size_t base) {
    while (frames_.size() > base) {
      const Frame f = frames_.back();
      frames_.pop_back();
      f.resume(f, *this);
    }
  }

  // Drops the frames above `base` after a failure; a large stack is given back once
  // the outermost walk ends.
  void truncate(std::size_t base) noexcept {
    frames_.resize(base);
    if (base == 0 && frames_.capacity() > kKeptFrames) std::vector<Frame>().swap(frames_);
  }

 private:
  static constexpr std::size_t kKeptFrames = std::size_t{1} << 14;
  std::vector<Frame> frames_;
};

// The calling thread's stack, shared by nested walks (a hand-written instance may
// call rnf): each one works only above the frames it found.
WorkStack& threadWorkStack();

inline constexpr unsigned kDirectDepth = 64;

// ---- Walking ---------------------------------------------------------------------

// Walks x. Returns false when x is done; true when frames were left on the stack
// that finish x once run (anything the caller still has to do must already lie below).
template <class T>
bool visit(const T& x, WorkStack& s, unsigned depth);

template <class T>
void resumeWhole(const Frame& f, WorkStack& s) {
  visit(*static_cast<const T*>(f.value), s, 0);
}

inline constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);

// Fields from `start` on. The frame that remembers the next field is pushed at `at`
// before the first field that may leave work behind (not before the last field,
// which needs no return); kNoFrame until then.
template <class T, std::size_t I>
bool visitFieldsFrom(const T& x, std::size_t start, std::size_t at, WorkStack& s, unsigned depth);

template <class T>
void resumeFields(const Frame& f, WorkStack& s) {
  visitFieldsFrom<T, 0>(*static_cast<const T*>(f.value), f.cursor.as<std::size_t>(), kNoFrame, s, 0);
}

template <class T, std::size_t I>
bool visitFieldsFrom(const T& x, std::size_t start, std::size_t at, WorkStack& s, unsigned depth) {
  using F = FieldType<I, T>;
  static_assert(HasNFData<F>, "fulvane: a field of this type has no complete evaluation (specialise NFData for it)");
  if constexpr (I + 1 == fieldCount<T>()) {
    if (at != kNoFrame) s.pop();
    return visit(field<I>(x), s, depth);
  } else {
    if (I >= start) {
      if constexpr (neverDefers<F>()) {
        visit(field<I>(x), s, depth);
      } else {
        if (at == kNoFrame) at = s.push(Frame{&resumeFields<T>, &x, {}});
        if (visit(field<I>(x), s, depth)) {
          s.setCursor(at, Cursor::of(std::size_t{I + 1}));
          return true;
        }
      }
    }
    return visitFieldsFrom<T, I + 1>(x, start, at, s, depth);
  }
}

template <class T>
bool visitFields(const T& x, WorkStack& s, unsigned depth) {
  if constexpr (fieldCount<T>() == 0)
    return false;
  else
    return visitFieldsFrom<T, 0>(x, 0, kNoFrame, s, depth);
}

// Elements from `from` on, in order.
template <class C>
bool visitSequence(const C& c, typename C::const_iterator from, WorkStack& s, unsigned depth);

template <class C>
void resumeSequence(const Frame& f, WorkStack& s) {
  const C& c = *static_cast<const C*>(f.value);
  using It = typename C::const_iterator;
  if constexpr (std::random_access_iterator<It>)
    visitSequence(c, c.begin() + static_cast<std::ptrdiff_t>(f.cursor.as<std::size_t>()), s, 0);
  else
    visitSequence(c, f.cursor.as<It>(), s, 0);
}

template <class C>
bool visitSequence(const C& c, typename C::const_iterator from, WorkStack& s, unsigned depth) {
  using E = typename C::value_type;
  using It = typename C::const_iterator;
  if constexpr (kind<E> == Kind::Whole) {
    return false;
  } else if constexpr (neverDefers<E>()) {
    for (const E& e : c) visit(e, s, depth);
    return false;
  } else {
    const auto end = c.end();
    if (from == end) return false;
    const std::size_t at = s.push(Frame{&resumeSequence<C>, &c, {}});
    for (It it = from; it != end;) {
      const E& e = *it;
      ++it;
      if (visit(e, s, depth)) {
        if constexpr (std::random_access_iterator<It>)
          s.setCursor(at, Cursor::of(static_cast<std::size_t>(it - c.begin())));
        else
          s.setCursor(at, Cursor::of(it));
        return true;
      }
    }
    s.pop();
    return false;
  }
}

template <class T>
bool visit(const T& x, WorkStack& s, unsigned depth) {
  constexpr Kind k = kind<T>;
  static_assert(k != Kind::None, "fulvane: this type has no complete evaluation (specialise NFData for it)");
  if constexpr (k == Kind::HandWritten) {
    NFData<T>::rnf(x);
    return false;
  } else if constexpr (k == Kind::Whole) {
    return false;
  } else if constexpr (k == Kind::UserContainer) {
    UserContainer<T>::walk(x);
    return false;
  } else {
    if constexpr (!neverDefers<T>()) {
      if (depth >= kDirectDepth) {
        s.push(Frame{&resumeWhole<T>, &x, {}});
        return true;
      }
    }
    ++depth;
    if constexpr (k == Kind::Lazy) {
      return visit(static_cast<const platform::Lazy<LazyValue<T>>&>(x).force(), s, depth);
    } else if constexpr (k == Kind::Optional) {
      return x ? visit(*x, s, depth) : false;
    } else if constexpr (k == Kind::Variant) {
      const VariantBase<T>& v = x;
      if (v.valueless_by_exception()) return false;  // holds nothing to walk
      return std::visit([&](const auto& held) { return visit(held, s, depth); }, v);
    } else if constexpr (k == Kind::Expected) {
      return x.has_value() ? visit(x.value(), s, depth) : visit(x.error(), s, depth);
    } else if constexpr (k == Kind::Sequence) {
      return visitSequence(x, x.begin(), s, depth);
    } else {
      return visitFields(x, s, depth);
    }
  }
}

// Marks the frames below a walk, and drops the walk's own after a failure.
class StackMark {
 public:
  explicit StackMark(WorkStack& s) : s_(s), base_(s.size()) {}
  StackMark(const StackMark&) = delete;
  StackMark& operator=(const StackMark&) = delete;
  ~StackMark() { s_.truncate(base_); }
  std::size_t base() const { return base_; }

 private:
  WorkStack& s_;
  std::size_t base_;
};

template <class T>
void walk(const T& x) {
  if constexpr (neverDefers<T>()) {
    WorkStack unused;  // never pushed to: no allocation
    visit(x, unused, 0);
  } else {
    WorkStack& s = threadWorkStack();
    StackMark mark(s);
    if (visit(x, s, 0)) s.runDownTo(mark.base());
  }
}

}  // namespace detail

// Evaluates x completely: every Lazy it reaches is forced, in field order.
template <HasNFData T>
void rnf(const T& x) {
  detail::walk(x);
}

}  // namespace fulvane
#pragma GCC visibility pop
