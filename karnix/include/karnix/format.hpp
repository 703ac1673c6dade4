#pragma once
// std::format support for karnix's numbers, where the standard library has <format>
// (GCC 12's does not; there this header declares nothing). A number formats as its
// printed form, and takes the width, fill and alignment of a string: {:>30}.
#include <version>

#pragma GCC visibility push(default)
#if defined(__cpp_lib_format)
#include <format>
#include <string_view>

namespace karnix::detail {

template <class T>
struct ShowFormatter : std::formatter<std::string_view> {
  template <class FormatContext>
  auto format(const T& x, FormatContext& ctx) const {
    return std::formatter<std::string_view>::format(show(x), ctx);
  }
};

}  // namespace karnix::detail

#define KARNIX_SHOW_FORMATTER(Type) \
  template <>                       \
  struct std::formatter<Type> : karnix::detail::ShowFormatter<Type> {}
#else
#define KARNIX_SHOW_FORMATTER(Type) static_assert(true)
#endif
#pragma GCC visibility pop
