#pragma once
// The annotated document inside a plain one, and a plain one around an annotated
// document with unit annotations. Wrapping and unwrapping move or read one handle.
#include <new>
#include <utility>
#include <variant>

#include "pretty/annotated/doc.hpp"
#include "pretty/tambrel.hpp"

#pragma GCC visibility push(default)
namespace pretty {

namespace detail {

struct PlainDocAccess {
  using Annotated = annotated::Doc<std::monostate>;
  static_assert(sizeof(Annotated) == sizeof(void*) && alignof(Annotated) <= alignof(void*));

  static const Annotated& of(const Doc& d) { return *std::launder(reinterpret_cast<const Annotated*>(d.wrapped_)); }
  static Annotated& of(Doc& d) { return *std::launder(reinterpret_cast<Annotated*>(d.wrapped_)); }
  static Doc make(Annotated a) {
    Doc d{PlainDocAccess{}};
    ::new (static_cast<void*>(d.wrapped_)) Annotated(std::move(a));
    return d;
  }
};

}  // namespace detail

// The wrapped annotated document.
inline const annotated::Doc<std::monostate>& unwrap(const Doc& d) { return detail::PlainDocAccess::of(d); }
// The plain document around d.
inline Doc wrap(annotated::Doc<std::monostate> d) { return detail::PlainDocAccess::make(std::move(d)); }

}  // namespace pretty
#pragma GCC visibility pop
