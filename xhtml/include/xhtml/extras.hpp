#pragma once
// Ready-made pieces over the Strict vocabulary: hot links, entities, text with
// non-breaking spaces and line breaks, lists, form widgets, a posting form and a
// selection menu.
#include <iosfwd>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xhtml/internals.hpp"

#pragma GCC visibility push(default)
namespace xhtml {

// A link that can take attributes before it becomes an anchor.
struct HotLink {
  std::string hotLinkURL;
  Html hotLinkContents;
  std::vector<HtmlAttr> hotLinkAttributes;

  // `!`: the same link with the attributes appended.
  HotLink operator[](const std::vector<HtmlAttr>& attrs) const;
};

HotLink addAttrs(const HotLink& link, const std::vector<HtmlAttr>& attrs);
HotLink hotlink(std::string url, Html contents);

// One `a` element: href (escaped) first, then the link's attributes.
template <>
struct ToHtml<HotLink> {
  static Html toHtml(const HotLink& link);
};

template <>
inline constexpr bool isHtmlValue<HotLink> = true;

// Record notation; in parentheses at precedence 11 and above.
std::string show(const HotLink& link);
std::string showsPrec(int prec, const HotLink& link);
std::ostream& operator<<(std::ostream& os, const HotLink& link);

// ---- Text and entities ----------------------------------------------------------------

// The text escaped, as one text element (none when empty).
Html stringToHtml(std::string_view text);
// "&name;" as one text element; the name is written as given.
Html primHtmlChar(std::string_view name);
extern const Html copyright;  // &copy;
extern const Html spaceHtml;  // &nbsp;
extern const Html bullet;     // &#149;

// The text escaped, with every space as &nbsp; (other white space stays).
Html lineToHtml(std::string_view line);

namespace detail {
Html linesToHtml(const std::vector<std::string_view>& lines);
}  // namespace detail

// The lines with a `br` between each two; no lines give no elements.
template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_value_t<const R>, std::string_view>
Html linesToHtml(const R& lines) {
  std::vector<std::string_view> views;
  for (const auto& line : lines) views.emplace_back(line);
  return detail::linesToHtml(views);
}
inline Html linesToHtml(std::initializer_list<std::string_view> lines) { return detail::linesToHtml(lines); }

// The `p` element.
inline constexpr Element p{"p"};

// ---- Lists ---------------------------------------------------------------------------

namespace detail {
Html listOf(std::string_view listName, const std::vector<Html>& items);
Html definitions(const std::vector<std::pair<Html, Html>>& items);

template <class R>
Html listOfItems(std::string_view listName, const R& items) {
  std::vector<Html> hs;
  for (const auto& x : items) hs.push_back(toHtml(x));
  return listOf(listName, hs);
}
}  // namespace detail

// An `ol` with one `li` per item.
template <std::ranges::input_range R>
  requires HTML<std::ranges::range_value_t<const R>>
Html ordList(const R& items) {
  return detail::listOfItems("ol", items);
}

// A `ul` with one `li` per item.
template <std::ranges::input_range R>
  requires HTML<std::ranges::range_value_t<const R>>
Html unordList(const R& items) {
  return detail::listOfItems("ul", items);
}

// A `dl` with a `dt` and a `dd` per (term, definition) pair.
template <std::ranges::input_range R>
  requires requires(const std::ranges::range_value_t<const R>& item) {
    { toHtml(item.first) } -> std::same_as<Html>;
    { toHtml(item.second) } -> std::same_as<Html>;
  }
Html defList(const R& items) {
  std::vector<std::pair<Html, Html>> hs;
  for (const auto& [term, definition] : items) hs.emplace_back(toHtml(term), toHtml(definition));
  return detail::definitions(hs);
}

// ---- Forms ---------------------------------------------------------------------------

// One `input` element: type, then name and id (when the name is not empty), then attrs.
Html widget(std::string_view type, std::string_view name, const std::vector<HtmlAttr>& attrs);

Html checkbox(std::string_view name, std::string_view value);
Html hidden(std::string_view name, std::string_view value);
Html radio(std::string_view name, std::string_view value);
Html reset(std::string_view name, std::string_view value);
Html submit(std::string_view name, std::string_view value);
Html password(std::string_view name);
Html textfield(std::string_view name);
Html afile(std::string_view name);
Html clickmap(std::string_view name);

// A `form` posting to the action: `gui(action) << content`, or with the content given.
HtmlBuilder gui(std::string_view action);
Html gui(std::string_view action, const Html& content);

// A `select` named `name` with one `option` (its choice in a `p`) per choice.
Html menu(std::string_view name, const std::vector<Html>& choices);

}  // namespace xhtml
#pragma GCC visibility pop
