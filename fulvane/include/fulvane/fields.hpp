#pragma once
// The fields complete evaluation walks, first to last, for types without a
// hand-written instance:
//   - a plain struct (an aggregate without base classes) needs nothing: its fields
//     are found by reflection;
//   - any other class names them once, inside the class (private members allowed):
//         FULVANE_FIELDS(name_, items_);
//     or, for a class that cannot be changed, through a specialisation:
//         template <> struct fulvane::Fields<Point> {
//           static constexpr auto members = std::tuple{&Point::x, &Point::y};
//         };
//   - std::pair and std::tuple are walked component by component.
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include <boost/pfr/core.hpp>
#include <boost/pfr/tuple_size.hpp>

#pragma GCC visibility push(default)
namespace fulvane {

template <class T>
struct Fields {
  using NotDeclared = void;
};

// Reaches the fields a class names with FULVANE_FIELDS, private or not.
struct FieldAccess {
  template <class T>
  static auto fields(const T& x) -> decltype(x.fulvaneFields()) {
    return x.fulvaneFields();
  }
};

}  // namespace fulvane

#define FULVANE_FIELDS(...)                  \
  friend struct ::fulvane::FieldAccess;      \
  auto fulvaneFields() const {               \
    return std::tie(__VA_ARGS__);            \
  }                                          \
  static_assert(true, "requires a semicolon")

namespace fulvane::detail {

template <class T>
struct IsStdTuple : std::false_type {};
template <class... Ts>
struct IsStdTuple<std::tuple<Ts...>> : std::true_type {};
template <class A, class B>
struct IsStdTuple<std::pair<A, B>> : std::true_type {};

enum class ProductKind { None, Tuple, Members, Tie, Reflected };

template <class T>
consteval ProductKind productKind() {
  if constexpr (IsStdTuple<T>::value)
    return ProductKind::Tuple;
  else if constexpr (!requires { typename Fields<T>::NotDeclared; })
    return ProductKind::Members;
  else if constexpr (requires(const T& x) { FieldAccess::fields(x); })
    return ProductKind::Tie;
  else if constexpr (std::is_class_v<T> && std::is_aggregate_v<T>)
    return ProductKind::Reflected;
  else
    return ProductKind::None;
}

template <class T>
consteval std::size_t fieldCount() {
  constexpr ProductKind k = productKind<T>();
  if constexpr (k == ProductKind::Tuple)
    return std::tuple_size_v<T>;
  else if constexpr (k == ProductKind::Members)
    return std::tuple_size_v<std::remove_cvref_t<decltype(Fields<T>::members)>>;
  else if constexpr (k == ProductKind::Tie)
    return std::tuple_size_v<decltype(FieldAccess::fields(std::declval<const T&>()))>;
  else
    return boost::pfr::tuple_size_v<T>;
}

// Field I of x, by const reference.
template <std::size_t I, class T>
const auto& field(const T& x) {
  constexpr ProductKind k = productKind<T>();
  if constexpr (k == ProductKind::Tuple)
    return std::get<I>(x);
  else if constexpr (k == ProductKind::Members)
    return x.*std::get<I>(Fields<T>::members);
  else if constexpr (k == ProductKind::Tie)
    return std::get<I>(FieldAccess::fields(x));
  else
    return boost::pfr::get<I>(x);
}

template <std::size_t I, class T>
using FieldType = std::remove_cvref_t<decltype(field<I>(std::declval<const T&>()))>;

}  // namespace fulvane::detail
#pragma GCC visibility pop
