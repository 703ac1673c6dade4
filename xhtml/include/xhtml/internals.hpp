#pragma once
// XHTML element trees: the tree itself, conversion of values to it, construction
// combinators, escaping and the three renderers (compact, indenting, one item per line).
//
// Text is UTF-8. It is escaped once, when text elements and string attributes are made;
// the renderers write everything as stored. Trees are persistent and shared: `|` is O(1),
// and neither rendering nor destruction recurses along the nesting depth.
//
// Operators: `f << x` gives content x to an element function f; `a | b` concatenates.
// `|` binds looser than `<<`, so `li << "a" | br` puts the br beside the li, not in it.
// `<<` nests to the right (`a << (b << c)`); `a << b << c` does not compile.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#pragma GCC visibility push(default)
namespace xhtml {

namespace detail {
// Defined in src/ and used only there: hidden, though declared among exported names.
struct __attribute__((visibility("hidden"))) ForestNode;
struct __attribute__((visibility("hidden"))) HtmlAccess;
}  // namespace detail

// One attribute: its name and its value as final output text.
struct HtmlAttr {
  std::string name;
  std::string value;
  friend bool operator==(const HtmlAttr&, const HtmlAttr&) = default;
};

struct HtmlString;
struct HtmlTag;
// One element of a forest: text written as stored, or a tag with attributes and children.
using HtmlElement = std::variant<HtmlString, HtmlTag>;

// A forest of elements in document order. Empty is `noHtml`.
class Html {
 public:
  constexpr Html() = default;
  explicit Html(HtmlElement element);
  explicit Html(std::vector<HtmlElement> elements);

  // `!`: appends the attributes to every top-level tag (text and nested tags unchanged).
  Html operator[](const std::vector<HtmlAttr>& attrs) const;

  friend bool isNoHtml(const Html& h) { return h.node_ == nullptr; }

 private:
  friend struct detail::HtmlAccess;
  explicit Html(std::shared_ptr<const detail::ForestNode> node) : node_(std::move(node)) {}
  std::shared_ptr<const detail::ForestNode> node_;
};

struct HtmlString {
  std::string text;
};

struct HtmlTag {
  std::string markupTag;
  std::vector<HtmlAttr> markupAttrs;
  Html markupContent;
};

// Thrown when a tag field is read from a text element.
class RecordFieldError : public std::logic_error {
 public:
  explicit RecordFieldError(const std::string& field);
};

inline const Html noHtml;

// The elements of a forest, in order (children shared, not copied).
std::vector<HtmlElement> getHtmlElements(const Html& h);

// The fields of a tag; a text element throws RecordFieldError.
const std::string& markupTag(const HtmlElement& e);
const std::vector<HtmlAttr>& markupAttrs(const HtmlElement& e);
const Html& markupContent(const HtmlElement& e);

// The element names that may be written as one self-closing tag.
const std::vector<std::string_view>& validHtmlITags();

// ---- Escaping -------------------------------------------------------------------------

// Escapes < > & " and every code point from 128 on (as &#N;), and CR as &#13; (a parser
// would drop it from text); an undecodable byte counts as U+FFFD, and so does each character
// XML cannot carry (the controls below U+0020 other than TAB, LF and CR; U+FFFE; U+FFFF).
// Entities already present are escaped again. Attribute values made by strAttr also get TAB
// and LF as &#9; and &#10;.
std::string stringToHtmlString(std::string_view text);
// The same, appended to out.
void appendHtmlString(std::string& out, std::string_view text);

// ---- Conversion to Html (customisation point) ---------------------------------------
//
// Specialise ToHtml<T> with `static Html toHtml(const T&)`. A type whose lists convert
// otherwise than by concatenation (as characters do) also provides
// `static Html toHtmlFromList(std::span<const T>)`.
template <class T>
struct ToHtml {};

template <class T>
concept HTML = requires(const std::remove_cvref_t<T>& x) {
  { ToHtml<std::remove_cvref_t<T>>::toHtml(x) } -> std::same_as<Html>;
};

template <class T>
concept HasListConversion = requires(std::span<const T> items) {
  { ToHtml<T>::toHtmlFromList(items) } -> std::same_as<Html>;
};

template <HTML T>
Html toHtml(const T& x) {
  return ToHtml<std::remove_cvref_t<T>>::toHtml(x);
}

// Concatenation of two forests: O(1), the result shares both operands.
Html operator|(const Html& a, const Html& b);

// The types of this library that concatenate with any convertible value (the tables,
// links and debug trees add themselves); two strings, say, are left alone.
template <class T>
inline constexpr bool isHtmlValue = std::same_as<T, Html>;

template <HTML A, HTML B>
  requires(!(std::same_as<A, Html> && std::same_as<B, Html>)) && (isHtmlValue<A> || isHtmlValue<B>)
Html operator|(const A& a, const B& b) {
  return toHtml(a) | toHtml(b);
}

namespace detail {
Html concatAll(std::vector<Html> parts);
}  // namespace detail

template <std::ranges::input_range R>
  requires HTML<std::ranges::range_value_t<R>>
Html toHtmlFromList(const R& items) {
  using T = std::remove_cvref_t<std::ranges::range_value_t<R>>;
  if constexpr (HasListConversion<T>) {
    if constexpr (std::ranges::contiguous_range<const R> &&
                  std::same_as<std::remove_cv_t<std::ranges::range_value_t<const R>>, T>) {
      return ToHtml<T>::toHtmlFromList(std::span<const T>(std::ranges::data(items), std::ranges::size(items)));
    } else {
      std::vector<T> copy(std::ranges::begin(items), std::ranges::end(items));
      return ToHtml<T>::toHtmlFromList(std::span<const T>(copy));
    }
  } else {
    std::vector<Html> parts;
    for (const auto& x : items) parts.push_back(toHtml(x));
    return detail::concatAll(std::move(parts));
  }
}

template <class R>
  requires std::ranges::input_range<const R> && HTML<std::ranges::range_value_t<const R>>
Html concatHtml(const R& items) {
  std::vector<Html> parts;
  for (const auto& x : items) parts.push_back(toHtml(x));
  return detail::concatAll(std::move(parts));
}
inline Html concatHtml(std::initializer_list<Html> items) { return detail::concatAll(std::vector<Html>(items)); }

template <>
struct ToHtml<Html> {
  static Html toHtml(const Html& h) { return h; }
};

template <>
struct ToHtml<char32_t> {
  static Html toHtml(char32_t c);
  static Html toHtmlFromList(std::span<const char32_t> text);
};

// A `char` is a byte of UTF-8; a lone byte from 128 on is undecodable (U+FFFD).
template <>
struct ToHtml<char> {
  static Html toHtml(char c);
  static Html toHtmlFromList(std::span<const char> text);
};

namespace detail {
template <class C>
struct TextToHtml {
  static Html toHtml(std::basic_string_view<C> text) {
    return ToHtml<C>::toHtmlFromList(std::span<const C>(text.data(), text.size()));
  }
};
}  // namespace detail

template <>
struct ToHtml<std::string> : detail::TextToHtml<char> {};
template <>
struct ToHtml<std::string_view> : detail::TextToHtml<char> {};
template <>
struct ToHtml<std::u32string> : detail::TextToHtml<char32_t> {};
template <>
struct ToHtml<std::u32string_view> : detail::TextToHtml<char32_t> {};
template <>
struct ToHtml<const char*> {
  static Html toHtml(const char* text) { return text ? ToHtml<std::string_view>::toHtml(text) : Html(); }
};
template <>
struct ToHtml<char*> : ToHtml<const char*> {};
template <std::size_t N>
struct ToHtml<char[N]> {
  // A string literal: up to its terminating NUL.
  static Html toHtml(const char (&text)[N]) { return ToHtml<std::string_view>::toHtml(std::string_view(text)); }
};
template <std::size_t N>
struct ToHtml<char32_t[N]> {
  static Html toHtml(const char32_t (&text)[N]) {
    return ToHtml<std::u32string_view>::toHtml(std::u32string_view(text));
  }
};

template <class T>
  requires HTML<T>
struct ToHtml<std::optional<T>> {
  static Html toHtml(const std::optional<T>& x) { return x ? xhtml::toHtml(*x) : Html(); }
};

template <class R>
  requires(std::ranges::input_range<const R> && !std::is_array_v<R> && HTML<std::ranges::range_value_t<const R>>)
struct ToHtml<R> {
  static Html toHtml(const R& items) { return toHtmlFromList(items); }
};

// ---- Attributes ------------------------------------------------------------------------

HtmlAttr emptyAttr(std::string name);
HtmlAttr intAttr(std::string name, std::int64_t value);
HtmlAttr strAttr(std::string name, std::string_view value);
// The value is the indenting rendering of the markup, escaped like any other value.
HtmlAttr htmlAttr(std::string name, const Html& value);
std::pair<std::string, std::string> htmlAttrPair(const HtmlAttr& attr);

// A change of a whole attribute list, for changeAttrs.
using AttrsChange = std::function<std::vector<HtmlAttr>(std::vector<HtmlAttr>)>;

Html addAttrs(const Html& h, const std::vector<HtmlAttr>& attrs);
Html changeAttrs(const Html& h, const AttrsChange& change);

// ---- Elements --------------------------------------------------------------------------

// An element waiting for its content, with the attributes given to it so far.
class HtmlBuilder {
 public:
  explicit HtmlBuilder(std::string name, std::vector<HtmlAttr> attrs = {})
      : name_(std::move(name)), attrs_(std::move(attrs)) {}

  template <HTML T>
  Html operator()(const T& content) const {
    return apply(xhtml::toHtml(content));
  }
  HtmlBuilder operator[](const std::vector<HtmlAttr>& attrs) const;

  const std::string& name() const { return name_; }
  const std::vector<HtmlAttr>& attrs() const { return attrs_; }

 private:
  Html apply(Html content) const;
  std::string name_;
  std::vector<HtmlAttr> attrs_;
};

// A vocabulary element: a fixed name and no attributes. A constant, so the vocabularies
// cost nothing at start-up.
class Element {
 public:
  constexpr explicit Element(std::string_view name) : name_(name) {}

  template <HTML T>
  Html operator()(const T& content) const {
    return apply(xhtml::toHtml(content));
  }
  HtmlBuilder operator[](const std::vector<HtmlAttr>& attrs) const;

  constexpr std::string_view name() const { return name_; }

 private:
  Html apply(Html content) const;
  std::string_view name_;
};

// Any function from Html to Html, so that functions of the caller's own take `<<`, `!`
// and changeAttrs like the element combinators.
class HtmlFunction {
 public:
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, HtmlFunction> && std::is_invocable_r_v<Html, const F&, Html>)
  HtmlFunction(F f) : f_(std::move(f)) {}

  template <HTML T>
  Html operator()(const T& content) const {
    return f_(xhtml::toHtml(content));
  }
  HtmlFunction operator[](const std::vector<HtmlAttr>& attrs) const;

 private:
  std::function<Html(Html)> f_;
};

HtmlBuilder addAttrs(const HtmlBuilder& b, const std::vector<HtmlAttr>& attrs);
HtmlBuilder addAttrs(const Element& e, const std::vector<HtmlAttr>& attrs);
HtmlFunction addAttrs(const HtmlFunction& f, const std::vector<HtmlAttr>& attrs);
HtmlBuilder changeAttrs(const HtmlBuilder& b, const AttrsChange& change);
HtmlBuilder changeAttrs(const Element& e, const AttrsChange& change);
HtmlFunction changeAttrs(const HtmlFunction& f, const AttrsChange& change);

template <class F>
concept ElementFunction =
    std::same_as<F, Element> || std::same_as<F, HtmlBuilder> || std::same_as<F, HtmlFunction>;

// `<<`: gives the content to an element function.
template <ElementFunction F, HTML T>
Html operator<<(const F& f, const T& content) {
  return f(content);
}

// `a << b << c` would group as `(a << b) << c` in C++; nesting goes to the right, so the
// chain is refused: write `a << (b << c)`.
template <class T>
Html operator<<(const Html&, const T&) = delete;

Html tag(std::string name, Html content);
HtmlBuilder tag(std::string name);
Html itag(std::string name);
// Raw markup, not escaped; the empty string gives no element.
Html primHtml(std::string markup);

namespace detail {
Html mkHtmlRoot(Html content);
[[noreturn]] void throwNonPositiveMultiplier();
}  // namespace detail

// The document root: one "html" element with the XHTML namespace.
template <HTML T>
Html mkHtml(const T& x) {
  return detail::mkHtmlRoot(toHtml(x));
}

// `stimes`: n copies, by doubling; n of 0 or less throws std::invalid_argument.
template <std::integral N>
Html stimes(N n, const Html& h) {
  if (n <= 0) detail::throwNonPositiveMultiplier();
  Html result;
  Html power = h;
  for (;;) {
    if (n % 2 == 1) result = result | power;
    n /= 2;
    if (n == 0) return result;
    power = power | power;
  }
}

// ---- Rendering ------------------------------------------------------------------------
//
// Every writer appends its text to `out`, so a whole document is written front to back
// into one buffer.

void renderTag(bool selfClosing, std::string_view name, const std::vector<HtmlAttr>& attrs, std::string_view brk,
               std::string& out);
void renderEndTag(std::string_view name, std::string_view brk, std::string& out);

// One element: compact, indenting at a depth, and as lines (one item per line).
void showHtmlPrime(const HtmlElement& e, std::string& out);
void renderHtmlPrime(std::int64_t depth, const HtmlElement& e, std::string& out);
std::vector<std::string> prettyHtmlPrime(const HtmlElement& e);

namespace detail {
std::string showFragment(const Html& h);
std::string renderFragment(const Html& h);
std::string prettyFragment(const Html& h);
std::string showDocument(std::string_view docType, const Html& h);
std::string renderDocument(std::string_view docType, const Html& h);
std::string prettyDocument(std::string_view docType, const Html& h);
}  // namespace detail

template <HTML T>
std::string showHtmlFragment(const T& x) {
  return detail::showFragment(toHtml(x));
}
template <HTML T>
std::string renderHtmlFragment(const T& x) {
  return detail::renderFragment(toHtml(x));
}
template <HTML T>
std::string prettyHtmlFragment(const T& x) {
  return detail::prettyFragment(toHtml(x));
}
template <HTML T>
std::string showHtmlInternal(std::string_view docType, const T& x) {
  return detail::showDocument(docType, toHtml(x));
}
template <HTML T>
std::string renderHtmlInternal(std::string_view docType, const T& x) {
  return detail::renderDocument(docType, toHtml(x));
}
template <HTML T>
std::string prettyHtmlInternal(std::string_view docType, const T& x) {
  return detail::prettyDocument(docType, toHtml(x));
}

// ---- Text forms -------------------------------------------------------------------------

// An Html shows as its indenting rendering, whatever the precedence.
std::string show(const Html& h);
std::string showsPrec(int prec, const Html& h);
std::string show(const std::vector<Html>& hs);
// An attribute shows as name="value" with the value as a string literal.
std::string show(const HtmlAttr& a);
std::string showsPrec(int prec, const HtmlAttr& a);
std::string show(const std::vector<HtmlAttr>& as);
std::ostream& operator<<(std::ostream& os, const Html& h);
std::ostream& operator<<(std::ostream& os, const HtmlAttr& a);

}  // namespace xhtml
#pragma GCC visibility pop
