/*
 * Holds the printing rules shared by the plain and annotated classes, parameterised by a twin and
 * a document type D. A twin supplies Level, a has test and the prec and list entry points;
 * DocKit<D> supplies text and layout combinators. standardPrec dispatches on T at compile time:
 * numbers, characters, strings, booleans, orderings and monostate become text; sequences are
 * copied into a vector and passed to the twin's list; optionals and two-alternative variants
 * become constructor forms; pairs and tuples become parenthesised component lists. Every recursion
 * into a component goes back through the twin, so the element type's own Pretty specialisation is
 * used. Standard mirrors this dispatch, so a twin can enable its specialisation only for types
 * these rules print.
 */
#pragma once
// What the plain and the annotated pretty-printing classes share: the detail level,
// the list, tuple and constructor forms, and the printing of the standard types.
// Each class supplies a "twin": its level type, its document kit and its dispatch.
#include <array>
#include <compare>
#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "karnix/rational.hpp"

#pragma GCC visibility push(default)
namespace pretty::detail {

// The combinators of one document type, specialised by each twin.
template <class D>
struct DocKit;

// The detail level; each twin has its own type, so the two never mix.
template <class Tag>
struct Level {
  // The defaulted comparisons order levels by this number alone.
  std::int64_t level = 0;
  friend bool operator==(const Level&, const Level&) = default;
  friend std::strong_ordering operator<=>(const Level&, const Level&) = default;
};

// Declared only here; showsPrec and show both forward to it, show with precedence 0.
std::string showLevel(int prec, std::int64_t level);

template <class Tag>
std::string showsPrec(int prec, const Level<Tag>& l) {
  return showLevel(prec, l.level);
}
template <class Tag>
std::string show(const Level<Tag>& l) {
  return showLevel(0, l.level);
}
template <class Tag>
std::ostream& operator<<(std::ostream& os, const Level<Tag>& l) {
  return os << show(l);
}

// The precedence 11 given to constructor arguments, made once.
const karnix::Rational& argumentPrecedence();

// The standard display of a string: between double quotes, with escapes.
std::string quoted(std::string_view utf8);
// This overload serves std::u32string values and vectors of char32_t; the byte overload serves the
// other string types and vectors of char.
std::string quoted(std::u32string_view text);

// Only char and char32_t count as characters; char8_t, char16_t and wchar_t are excluded here and
// from isNumberType, so Shape and Standard leave them unprintable.
template <class T>
inline constexpr bool isCharType = std::is_same_v<T, char> || std::is_same_v<T, char32_t>;

// A const char* is quoted as a string, never printed as a pointer value.
template <class T>
inline constexpr bool isStringType = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                                     std::is_same_v<T, std::u32string> || std::is_same_v<T, const char*>;

// bool is excluded so it reaches the True/False branch of standardPrec instead of std::to_string.
template <class T>
inline constexpr bool isNumberType =
    (std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !isCharType<T> && !std::is_same_v<T, char8_t> &&
     !std::is_same_v<T, char16_t> && !std::is_same_v<T, wchar_t>) ||
    std::is_same_v<T, karnix::Integer> || std::is_same_v<T, karnix::Natural> || std::is_same_v<T, karnix::Rational>;

// atom marks the types standardPrec prints without recursing into components.
template <class T>
struct Shape {
  static constexpr bool atom = isNumberType<T> || isCharType<T> || isStringType<T> || std::is_same_v<T, bool> ||
                               std::is_same_v<T, std::strong_ordering> || std::is_same_v<T, std::monostate>;
};

// Whether T is a standard type whose components the twin can print.
template <class Twin, class T>
struct Standard : std::bool_constant<Shape<T>::atom> {};
// A container is standard only when the same twin can print its element type, so printability is
// checked recursively through has.
template <class Twin, class E>
struct Standard<Twin, std::vector<E>> : std::bool_constant<Twin::template has<E>> {};
template <class Twin, class E>
struct Standard<Twin, std::list<E>> : std::bool_constant<Twin::template has<E>> {};
template <class Twin, class E>
struct Standard<Twin, std::deque<E>> : std::bool_constant<Twin::template has<E>> {};
template <class Twin, class E, std::size_t N>
struct Standard<Twin, std::array<E, N>> : std::bool_constant<Twin::template has<E>> {};
template <class Twin, class E>
struct Standard<Twin, std::optional<E>> : std::bool_constant<Twin::template has<E>> {};
// Only two-alternative variants qualify, matching the Left/Right display.
template <class Twin, class L, class R>
struct Standard<Twin, std::variant<L, R>>
    : std::bool_constant<Twin::template has<L> && Twin::template has<R>> {};
template <class Twin, class F, class S>
struct Standard<Twin, std::pair<F, S>> : std::bool_constant<Twin::template has<F> && Twin::template has<S>> {};
// Tuples of two to eight components; other sizes fall to the primary template, whose atom test is
// false for them.
template <class Twin, class... Ts>
  requires(sizeof...(Ts) >= 2 && sizeof...(Ts) <= 8)
struct Standard<Twin, std::tuple<Ts...>> : std::bool_constant<(Twin::template has<Ts> && ...)> {};

// The constraint on each twin's Pretty specialisation.
template <class Twin, class T>
concept StandardType = Standard<Twin, T>::value;

// A constant text document, made once per text and document type.
template <class D, const char* Text>
const D& constant() {
  // Built on the first call, with the language guaranteeing a single initialisation even under
  // concurrent first calls; the document is heap-allocated and never deleted, so the returned
  // reference outlives static destruction.
  static const D* const d = new D(DocKit<D>::text(Text));
  return *d;
}

// Each array is a non-type template argument of constant, so it must be a named object with static
// storage; each text then gets its own cached document per D.
inline constexpr char kTrue[] = "True";
inline constexpr char kFalse[] = "False";
inline constexpr char kUnit[] = "()";
inline constexpr char kJust[] = "Just";
inline constexpr char kNothing[] = "Nothing";
inline constexpr char kLeft[] = "Left";
inline constexpr char kRight[] = "Right";
inline constexpr char kLT[] = "LT";
inline constexpr char kEQ[] = "EQ";
inline constexpr char kGT[] = "GT";

// Items filled as a paragraph, separated by commas, between the given brackets.
template <class D>
D listForm(const std::vector<D>& items) {
  using K = DocKit<D>;
  return K::brackets(K::fsep(K::punctuate(K::comma(), items)));
}
// Same shape as listForm but in parentheses; componentsForm uses it for pairs and tuples.
template <class D>
D tupleForm(const std::vector<D>& items) {
  using K = DocKit<D>;
  return K::parens(K::fsep(K::punctuate(K::comma(), items)));
}

// A one-argument constructor, in parentheses when the surrounding precedence is
// above 10 (compared exactly: n * 1 <= 10 * d).
template <class D>
D constructorForm(const D& name, const D& argument, const karnix::Rational& p) {
  // a is the numerator and b is ten times the denominator, so a <= b tests p <= 10 without
  // division; e.g. p = 11 gives 11 <= 10, false, and the form is parenthesised.
  karnix::Integer a = karnix::integerMul(p.numerator(), karnix::Integer(1));
  karnix::Integer b = karnix::integerMul(karnix::Integer(10), p.denominator());
  // The joined form is built either way; only the parentheses depend on p.
  D joined = name & argument;
  return karnix::integerLe(a, b) ? joined : DocKit<D>::parens(joined);
}

template <class Twin, class D, class T>
D standardPrec(typename Twin::Level l, const karnix::Rational& p, const T& x);

// A vector of char or char32_t prints as one quoted string rather than a list of characters; any
// other element is printed through the twin at the precedence the code names zero.
template <class Twin, class D, class T>
D standardList(typename Twin::Level l, const std::vector<T>& xs) {
  if constexpr (std::is_same_v<T, char>) {
    return DocKit<D>::text(quoted(std::string_view(xs.data(), xs.size())));
  } else if constexpr (std::is_same_v<T, char32_t>) {
    return DocKit<D>::text(quoted(std::u32string_view(xs.data(), xs.size())));
  } else {
    std::vector<D> items;
    items.reserve(xs.size());
    const karnix::Rational zero;
    for (const T& x : xs) items.push_back(Twin::template prec<D>(l, zero, x));
    return listForm(items);
  }
}

// Copies any sequence into a vector, so list, deque and array reach the twin's list entry point,
// where a specialisation's pPrintList can take over.
template <class Twin, class D, class Range>
D rangeForm(typename Twin::Level l, const Range& xs) {
  using E = std::decay_t<decltype(*std::begin(xs))>;
  return Twin::template list<D>(l, std::vector<E>(std::begin(xs), std::end(xs)));
}

// The comma fold prints the components left to right through the twin, each at the default
// precedence, before they are parenthesised.
template <class Twin, class D, class Tuple>
D componentsForm(typename Twin::Level l, const Tuple& t) {
  std::vector<D> items;
  const karnix::Rational zero;
  std::apply([&](const auto&... c) { (items.push_back(Twin::template prec<D>(l, zero, c)), ...); }, t);
  return tupleForm(items);
}

// These traits select the branches of standardPrec and mirror the shapes the Standard
// specialisations accept.
template <class T>
struct IsSequence : std::false_type {};
template <class E>
struct IsSequence<std::vector<E>> : std::true_type {};
template <class E>
struct IsSequence<std::list<E>> : std::true_type {};
template <class E>
struct IsSequence<std::deque<E>> : std::true_type {};
template <class E, std::size_t N>
struct IsSequence<std::array<E, N>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
template <class T>
struct IsEither : std::false_type {};
template <class L, class R>
struct IsEither<std::variant<L, R>> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class F, class S>
struct IsTuple<std::pair<F, S>> : std::true_type {};
template <class... Ts>
struct IsTuple<std::tuple<Ts...>> : std::true_type {};

// Levels and precedences are passed on unchanged; only constructors look at p.
template <class Twin, class D, class T>
D standardPrec(typename Twin::Level l, const karnix::Rational& p, const T& x) {
  using K = DocKit<D>;
  // Branch order matters: float comes before the other floating types, and both before
  // isNumberType, so only integral numbers reach std::to_string. Characters are cast through their
  // unsigned type first, so a char of -1 becomes code point 255 rather than a sign-extended value.
  if constexpr (std::is_same_v<T, karnix::Integer>)
    return K::integer(x);
  else if constexpr (std::is_same_v<T, karnix::Natural>)
    return K::integer(karnix::integerFromNatural(x));
  else if constexpr (std::is_same_v<T, karnix::Rational>)
    return K::rational(x);
  else if constexpr (std::is_same_v<T, float>)
    return K::float_(x);
  else if constexpr (std::is_floating_point_v<T>)
    return K::double_(static_cast<double>(x));
  else if constexpr (isNumberType<T>)
    return K::text(std::to_string(x));
  else if constexpr (isCharType<T>)
    return K::char_(static_cast<char32_t>(static_cast<std::make_unsigned_t<T>>(x)));
  else if constexpr (isStringType<T>)
    if constexpr (std::is_same_v<T, std::u32string>)
      return K::text(quoted(std::u32string_view(x)));
    else
      return K::text(quoted(std::string_view(x)));
  else if constexpr (std::is_same_v<T, bool>)
    return x ? constant<D, kTrue>() : constant<D, kFalse>();
  else if constexpr (std::is_same_v<T, std::strong_ordering>)
    return x < 0 ? constant<D, kLT>() : x == 0 ? constant<D, kEQ>() : constant<D, kGT>();
  else if constexpr (std::is_same_v<T, std::monostate>)
    return constant<D, kUnit>();
  else if constexpr (IsSequence<T>::value)
    return rangeForm<Twin, D>(l, x);
  else if constexpr (IsOptional<T>::value) {
    // Nothing ignores p; Just prints its argument at argument precedence 11, so a nested optional
    // is parenthesised, as in Just (Just 1), while an outer form at precedence 0 is not.
    if (!x) return constant<D, kNothing>();
    return constructorForm(constant<D, kJust>(), Twin::template prec<D>(l, argumentPrecedence(), *x), p);
  } else if constexpr (IsEither<T>::value) {
    // Alternative 0 prints as Left and alternative 1 as Right, each under the same precedence rule
    // as Just.
    if (x.index() == 0)
      return constructorForm(constant<D, kLeft>(), Twin::template prec<D>(l, argumentPrecedence(), std::get<0>(x)), p);
    return constructorForm(constant<D, kRight>(), Twin::template prec<D>(l, argumentPrecedence(), std::get<1>(x)), p);
  } else {
    // Only pairs and tuples remain at this point; any other type stops compilation here.
    static_assert(IsTuple<T>::value);
    return componentsForm<Twin, D>(l, x);
  }
}

}  // namespace pretty::detail
#pragma GCC visibility pop
