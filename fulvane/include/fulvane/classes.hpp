#pragma once
// The customisation points of complete evaluation, specialised the way a formatter is.
//
//   NFData<T>    `static void rnf(const T&)`: a hand-written walk of T. Without one,
//                T is walked by its fields (see fields.hpp) or by the instances
//                fulvane ships for the standard types.
//   NFData1<F>   `static void liftRnf(const R& elem, const F<...>& x)`: a container
//                template, walked with `elem` for its elements (the last template
//                parameter of a user template; value_type of a standard container).
//   NFData2<P>   `static void liftRnf2(const R1& first, const R2& second, const P<...>& x)`:
//                a template of two parameters, each walked with its own evaluator.
//
// An evaluator is any callable taking `const A&`; Evaluator<A> is the stored form.
#include <functional>

#pragma GCC visibility push(default)
namespace fulvane {

template <class T>
using Evaluator = std::function<void(const T&)>;

// The primary templates mark "no hand-written implementation".
template <class T>
struct NFData {
  using NotImplemented = void;
};
template <template <class...> class F>
struct NFData1 {
  using NotImplemented = void;
};
template <template <class...> class P>
struct NFData2 {
  using NotImplemented = void;
};

template <class T>
concept HandWrittenNFData = !requires { typename NFData<T>::NotImplemented; };
template <template <class...> class F>
concept HasNFData1 = !requires { typename NFData1<F>::NotImplemented; };
template <template <class...> class P>
concept HasNFData2 = !requires { typename NFData2<P>::NotImplemented; };

}  // namespace fulvane
#pragma GCC visibility pop
