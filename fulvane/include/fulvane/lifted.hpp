#pragma once
// Evaluation with evaluators given for the elements: liftRnf walks a container with
// `elem` for its elements, liftRnf2 a two-parameter type with one evaluator for each.
//
// The standard containers and pairs have them here. A user template of one
// parameter with fields (fields.hpp) gets liftRnf without code: its fields are
// walked first to last, those whose type is the last template parameter with
// `elem`, containers of it through their own liftRnf, and the others with rnf.
#include <array>
#include <cstddef>
#include <deque>
#include <forward_list>
#include <list>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "fulvane/walk.hpp"

#pragma GCC visibility push(default)
namespace fulvane {

namespace detail {

template <class R, class C>
void eachElement(const R& elem, const C& c) {
  for (const auto& e : c) elem(e);
}

// Components before the last two of a tuple with their own rnf, in order.
template <std::size_t Skip, class Tuple>
void leadingComponents(const Tuple& t) {
  [&]<std::size_t... I>(std::index_sequence<I...>) { (fulvane::rnf(std::get<I>(t)), ...); }(
      std::make_index_sequence<std::tuple_size_v<Tuple> - Skip>());
}

// Alternative I of v: with its own rnf, or, when it is among the last
// tuple_size<Lifted> alternatives, with the matching evaluator of `lifted`.
template <std::size_t I, class Variant, class Lifted>
void walkAlternative(const Variant& v, const Lifted& lifted) {
  constexpr std::size_t fromEnd = std::variant_size_v<Variant> - I;
  constexpr std::size_t k = std::tuple_size_v<Lifted>;
  if constexpr (fromEnd > k)
    fulvane::rnf(*std::get_if<I>(&v));
  else
    std::get<k - fromEnd>(lifted)(*std::get_if<I>(&v));
}

// The held alternative only (a variant that lost its value holds none).
template <class Variant, class... R>
void heldAlternative(const Variant& v, const R&... lifted) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((v.index() == I ? walkAlternative<I>(v, std::tie(lifted...)) : void()), ...);
  }(std::make_index_sequence<std::variant_size_v<Variant>>());
}

}  // namespace detail

// Lists: every element in order.
template <>
struct NFData1<std::vector> {
  template <class R, class C>
  static void liftRnf(const R& elem, const C& c) {
    detail::eachElement(elem, c);
  }
};
template <>
struct NFData1<std::deque> : NFData1<std::vector> {};
template <>
struct NFData1<std::list> : NFData1<std::vector> {};
template <>
struct NFData1<std::forward_list> : NFData1<std::vector> {};
template <>
struct NFData1<std::basic_string> : NFData1<std::vector> {};

// The held value, if any.
template <>
struct NFData1<std::optional> {
  template <class R, class A>
  static void liftRnf(const R& elem, const std::optional<A>& x) {
    if (x) elem(*x);
  }
};

// Forced, then its value with the evaluator.
template <>
struct NFData1<platform::Lazy> {
  template <class R, class A>
  static void liftRnf(const R& elem, const platform::Lazy<A>& x) {
    elem(x.force());
  }
};

// The held alternative: the last with the evaluator, the others with their own rnf.
template <>
struct NFData1<std::variant> {
  template <class R, class... Ts>
  static void liftRnf(const R& elem, const std::variant<Ts...>& x) {
    detail::heldAlternative(x, elem);
  }
};
template <>
struct NFData2<std::variant> {
  template <class R1, class R2, class... Ts>
  static void liftRnf2(const R1& first, const R2& second, const std::variant<Ts...>& x) {
    detail::heldAlternative(x, first, second);
  }
};

// The leading components with their own rnf, first to last, then the last with the
// evaluator; liftRnf2 gives the last two their evaluators.
template <>
struct NFData1<std::pair> {
  template <class R, class A, class B>
  static void liftRnf(const R& elem, const std::pair<A, B>& x) {
    fulvane::rnf(x.first);
    elem(x.second);
  }
};
template <>
struct NFData2<std::pair> {
  template <class R1, class R2, class A, class B>
  static void liftRnf2(const R1& first, const R2& second, const std::pair<A, B>& x) {
    first(x.first);
    second(x.second);
  }
};
template <>
struct NFData1<std::tuple> {
  template <class R, class... Ts>
    requires(sizeof...(Ts) >= 1)
  static void liftRnf(const R& elem, const std::tuple<Ts...>& x) {
    detail::leadingComponents<1>(x);
    elem(std::get<sizeof...(Ts) - 1>(x));
  }
};
template <>
struct NFData2<std::tuple> {
  template <class R1, class R2, class... Ts>
    requires(sizeof...(Ts) >= 2)
  static void liftRnf2(const R1& first, const R2& second, const std::tuple<Ts...>& x) {
    detail::leadingComponents<2>(x);
    first(std::get<sizeof...(Ts) - 2>(x));
    second(std::get<sizeof...(Ts) - 1>(x));
  }
};

namespace detail {

// Stands for the walked parameter when a template is inspected for its fields.
struct Param {};

template <class T>
struct MentionsParam : std::is_same<T, Param> {};
template <template <class...> class G, class... Us>
struct MentionsParam<G<Us...>> : std::bool_constant<(MentionsParam<Us>::value || ...)> {};
template <class T, std::size_t N>
struct MentionsParam<std::array<T, N>> : MentionsParam<T> {};

// F<Ts...> with its last parameter replaced by Param.
template <template <class...> class F, class Done, class... Rest>
struct WithParamLast;
template <template <class...> class F, class... Done, class Last>
struct WithParamLast<F, std::tuple<Done...>, Last> {
  using type = F<Done..., Param>;
};
template <template <class...> class F, class... Done, class Head, class Next, class... Rest>
struct WithParamLast<F, std::tuple<Done...>, Head, Next, Rest...>
    : WithParamLast<F, std::tuple<Done..., Head>, Next, Rest...> {};

// The element of a container type: its value_type, else its last parameter.
template <class M>
struct ElementOf;
template <class M>
  requires requires { typename M::value_type; }
struct ElementOf<M> {
  using type = typename M::value_type;
};
template <template <class...> class G, class... Us>
  requires(!requires { typename G<Us...>::value_type; })
struct ElementOf<G<Us...>> {
  using type = std::tuple_element_t<sizeof...(Us) - 1, std::tuple<Us...>>;
};

// A field whose type, with the parameter marked, is M.
template <class M, class R, class V>
void liftField(const R& elem, const V& v);

}  // namespace detail

// `liftRnf elem x`: x walked with elem for its elements.
template <class R, template <class...> class F, class... Ts>
void liftRnf(const R& elem, const F<Ts...>& x) {
  if constexpr (HasNFData1<F>) {
    NFData1<F>::liftRnf(elem, x);
  } else {
    static_assert(sizeof...(Ts) > 0 && detail::productKind<F<Ts...>>() != detail::ProductKind::None,
                  "fulvane: no liftRnf for this template (specialise NFData1 for it)");
    using Marked = typename detail::WithParamLast<F, std::tuple<>, Ts...>::type;
    constexpr std::size_t n = detail::fieldCount<F<Ts...>>();
    static_assert(detail::fieldCount<Marked>() == n, "fulvane: the fields depend on the parameter's type");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (detail::liftField<detail::FieldType<I, Marked>>(elem, detail::field<I>(x)), ...);
    }(std::make_index_sequence<n>());
  }
}

template <class R, class T, std::size_t N>
void liftRnf(const R& elem, const std::array<T, N>& x) {
  detail::eachElement(elem, x);
}

template <class M, class R, class V>
void detail::liftField(const R& elem, const V& v) {
  if constexpr (std::is_same_v<M, Param>) {
    elem(v);
  } else if constexpr (!MentionsParam<M>::value) {
    fulvane::rnf(v);
  } else {
    using E = typename ElementOf<M>::type;
    static_assert(MentionsParam<E>::value, "fulvane: the parameter may appear only as a container's element");
    fulvane::liftRnf([&elem](const auto& e) { liftField<E>(elem, e); }, v);
  }
}

// `liftRnf2 first second x`.
template <class R1, class R2, template <class...> class P, class... Ts>
  requires HasNFData2<P>
void liftRnf2(const R1& first, const R2& second, const P<Ts...>& x) {
  NFData2<P>::liftRnf2(first, second, x);
}

// liftRnf with every element's own rnf; liftRnf2 with both parameters' own rnf.
template <class T>
void rnf1(const T& x) {
  liftRnf(detail::RnfEach{}, x);
}
template <class T>
void rnf2(const T& x) {
  liftRnf2(detail::RnfEach{}, detail::RnfEach{}, x);
}

// A two-parameter instance as a one-parameter one with the first evaluator fixed:
// liftRnfWithFirst<P>(first)(second, x).
template <template <class...> class P, class R1>
  requires HasNFData2<P>
auto liftRnfWithFirst(R1 first) {
  return [first = std::move(first)]<class R2, class... Ts>(const R2& second, const P<Ts...>& x) {
    NFData2<P>::liftRnf2(first, second, x);
  };
}

}  // namespace fulvane
#pragma GCC visibility pop
