// Hot links, entities, lines of text, lists and form widgets.
#include "xhtml/extras.hpp"

#include <ostream>

#include "platform/show.hpp"
#include "xhtml/strict.hpp"

namespace xhtml {

namespace s = xhtml::strict;

HotLink HotLink::operator[](const std::vector<HtmlAttr>& attrs) const { return addAttrs(*this, attrs); }

// Returns a copy of the link whose attribute list is the old one followed by attrs, so repeated
// calls accumulate in call order and the original link is left unchanged.
HotLink addAttrs(const HotLink& link, const std::vector<HtmlAttr>& attrs) {
  HotLink out = link;
  out.hotLinkAttributes.insert(out.hotLinkAttributes.end(), attrs.begin(), attrs.end());
  return out;
}

// The link starts with no extra attributes; they are added later through operator[] or addAttrs.
HotLink hotlink(std::string url, Html contents) { return HotLink{std::move(url), std::move(contents), {}}; }

Html ToHtml<HotLink>::toHtml(const HotLink& link) {
  // href always comes first, so on the rendered anchor it precedes every attribute added through
  // addAttrs.
  std::vector<HtmlAttr> attrs{s::href(link.hotLinkURL)};
  attrs.insert(attrs.end(), link.hotLinkAttributes.begin(), link.hotLinkAttributes.end());
  return s::anchor[attrs] << link.hotLinkContents;
}

std::string show(const HotLink& link) {
  // Produces record syntax listing the three fields in declaration order, with the URL shown as a
  // quoted, escaped literal.
  return "HotLink {hotLinkURL = " + platform::showStringLiteral(std::string_view(link.hotLinkURL)) +
         ", hotLinkContents = " + show(link.hotLinkContents) + ", hotLinkAttributes = " + show(link.hotLinkAttributes) +
         "}";
}

// Precedence 11 or more is an argument position, so the record text is parenthesised there and
// left bare at lower precedence.
std::string showsPrec(int prec, const HotLink& link) { return platform::showParen(prec >= 11, show(link)); }

std::ostream& operator<<(std::ostream& os, const HotLink& link) { return os << show(link); }

Html stringToHtml(std::string_view text) { return primHtml(stringToHtmlString(text)); }

Html primHtmlChar(std::string_view name) {
  // Builds a named or numeric entity reference, so "copy" yields "&copy;"; the name is inserted
  // unescaped and unchecked.
  std::string text = "&";
  text += name;
  text += ';';
  return primHtml(std::move(text));
}

const Html copyright = primHtmlChar("copy");
const Html spaceHtml = primHtmlChar("nbsp");
const Html bullet = primHtmlChar("#149");

// Escapes first and only then turns each blank into a non-breaking space, so the ampersands of the
// inserted entities are not escaped again; for example "a b" becomes "a&nbsp;b".
Html lineToHtml(std::string_view line) {
  std::string out;
  for (char c : stringToHtmlString(line)) {
    if (c == ' ') {
      out += "&nbsp;";
    } else {
      out += c;
    }
  }
  return primHtml(std::move(out));
}

namespace detail {

Html linesToHtml(const std::vector<std::string_view>& lines) {
  std::vector<Html> parts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A break goes only between lines, so three lines give five parts and an empty list gives
    // empty Html.
    if (i != 0) parts.push_back(s::br);
    parts.push_back(lineToHtml(lines[i]));
  }
  return concatAll(std::move(parts));
}

Html listOf(std::string_view listName, const std::vector<Html>& items) {
  std::vector<Html> entries;
  // Each item gets its own li, and listName, taken unchecked, names the enclosing element.
  for (const Html& item : items) entries.push_back(s::li << item);
  return tag(std::string(listName), concatAll(std::move(entries)));
}

Html definitions(const std::vector<std::pair<Html, Html>>& items) {
  std::vector<Html> entries;
  // Every pair adds a term followed by its definition, keeping the input order inside one
  // definition list.
  for (const auto& [term, definition] : items) {
    entries.push_back(s::dterm << term);
    entries.push_back(s::ddef << definition);
  }
  return s::dlist << concatAll(std::move(entries));
}

}  // namespace detail

Html widget(std::string_view type, std::string_view name, const std::vector<HtmlAttr>& attrs) {
  // The type attribute leads; with a non-empty name, name and id are both set to that same string,
  // and with an empty name neither is emitted.
  std::vector<HtmlAttr> all{s::thetype(type)};
  if (!name.empty()) {
    all.push_back(s::name(name));
    all.push_back(s::identifier(name));
  }
  all.insert(all.end(), attrs.begin(), attrs.end());
  return s::input[all];
}

Html checkbox(std::string_view name, std::string_view value) { return widget("checkbox", name, {s::value(value)}); }
Html hidden(std::string_view name, std::string_view value) { return widget("hidden", name, {s::value(value)}); }
Html radio(std::string_view name, std::string_view value) { return widget("radio", name, {s::value(value)}); }
Html reset(std::string_view name, std::string_view value) { return widget("reset", name, {s::value(value)}); }
Html submit(std::string_view name, std::string_view value) { return widget("submit", name, {s::value(value)}); }
Html password(std::string_view name) { return widget("password", name, {}); }
Html textfield(std::string_view name) { return widget("text", name, {}); }
Html afile(std::string_view name) { return widget("file", name, {}); }
Html clickmap(std::string_view name) { return widget("image", name, {}); }

// Posts to the given action; the builder can still take content or more attributes.
HtmlBuilder gui(std::string_view action) { return s::form[{s::action(action), s::method("post")}]; }

Html gui(std::string_view action, const Html& content) { return gui(action) << content; }

Html menu(std::string_view name, const std::vector<Html>& choices) {
  std::vector<Html> options;
  // Each choice is wrapped in a paragraph inside its own option, and the select carries only the
  // name.
  for (const Html& choice : choices) options.push_back(s::option << (s::paragraph << choice));
  return s::select[{s::name(name)}] << detail::concatAll(std::move(options));
}

}  // namespace xhtml
