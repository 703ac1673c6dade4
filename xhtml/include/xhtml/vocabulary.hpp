#pragma once
// The kinds of vocabulary combinators, and the macros that declare a vocabulary from its
// table (each table is one list macro: XHTML_STRICT_ELEMENTS and the like).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "xhtml/internals.hpp"

#pragma GCC visibility push(default)
namespace xhtml {

// An attribute combinator: a fixed name, and a value given when the attribute is made.
// Text values are escaped (strAttr); integers are written in decimal (intAttr).
template <class Value>
class Attribute {
 public:
  constexpr explicit Attribute(std::string_view name) : name_(name) {}
  HtmlAttr operator()(Value value) const {
    if constexpr (std::is_integral_v<Value>) {
      return intAttr(std::string(name_), value);
    } else {
      return strAttr(std::string(name_), value);
    }
  }
  constexpr std::string_view name() const { return name_; }

 private:
  std::string_view name_;
};

using StringAttribute = Attribute<std::string_view>;
using IntAttribute = Attribute<std::int64_t>;

}  // namespace xhtml

// Declarations, one per kind: elements with content and attribute functions are
// constants; empty elements and Boolean attributes are defined once in the library.
#define XHTML_DECLARE_ELEMENT(id, name) inline constexpr ::xhtml::Element id{name};
#define XHTML_DECLARE_EMPTY(id, name) extern const ::xhtml::Html id;
#define XHTML_DECLARE_STRING_ATTR(id, name) inline constexpr ::xhtml::StringAttribute id{name};
#define XHTML_DECLARE_INT_ATTR(id, name) inline constexpr ::xhtml::IntAttribute id{name};
#define XHTML_DECLARE_BOOL_ATTR(id, name) extern const ::xhtml::HtmlAttr id;
#define XHTML_DECLARE_COLOUR(id) inline constexpr std::string_view id{#id};

// Brings a name of another vocabulary into the current one (same entity, so a program
// that sees both vocabularies finds no ambiguity).
#define XHTML_USING_STRICT(id, ...) using ::xhtml::strict::id;
#define XHTML_USING_TRANSITIONAL(id, ...) using ::xhtml::transitional::id;

// The document type line of a front end and its three whole-document renderers.
#define XHTML_DOCUMENT_RENDERERS(docTypeLine)                                                    \
  inline constexpr std::string_view docType = docTypeLine;                                       \
  template <::xhtml::HTML T>                                                                     \
  std::string showHtml(const T& x) {                                                             \
    return ::xhtml::showHtmlInternal(docType, x);                                                \
  }                                                                                              \
  template <::xhtml::HTML T>                                                                     \
  std::string renderHtml(const T& x) {                                                           \
    return ::xhtml::renderHtmlInternal(docType, x);                                              \
  }                                                                                              \
  template <::xhtml::HTML T>                                                                     \
  std::string prettyHtml(const T& x) {                                                           \
    return ::xhtml::prettyHtmlInternal(docType, x);                                              \
  }
#pragma GCC visibility pop
