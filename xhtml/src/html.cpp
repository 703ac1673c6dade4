// Construction of element trees: nodes, concatenation, attributes and conversions.
#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

#include "escape.hpp"
#include "forest_node.hpp"
#include "xhtml/internals.hpp"

namespace xhtml {

namespace detail {

ForestNode::~ForestNode() {
  std::vector<std::shared_ptr<const ForestNode>> pending;
  // The children are moved out first so that releasing them below cannot recurse back into a
  // destructor.
  detachChildren(pending);
  while (!pending.empty()) {
    std::shared_ptr<const ForestNode> node = std::move(pending.back());
    pending.pop_back();
    // Every node is made non-const (makeNode), so taking its children apart is sound
    // once nobody else shares it; it is then destroyed with nothing left below it.
    if (node.use_count() == 1) const_cast<ForestNode&>(*node).detachChildren(pending);
  }
}

void ForestNode::detachChildren(std::vector<std::shared_ptr<const ForestNode>>& pending) {
  auto detach = [&](Html& h) {
    // Moving the pointer out leaves the Html empty, so the node is later destroyed with nothing
    // below it.
    if (auto& p = HtmlAccess::pointer(h)) pending.push_back(std::move(p));
  };
  auto detachContent = [&](HtmlElement& e) {
    // Only a tag owns content; a string element holds no node to detach.
    if (auto* t = std::get_if<HtmlTag>(&e)) detach(t->markupContent);
  };
  if (auto* one = std::get_if<HtmlElement>(&content)) detachContent(*one);
  if (auto* run = std::get_if<std::vector<HtmlElement>>(&content)) {
    for (HtmlElement& e : *run) detachContent(e);
  }
  if (auto* ps = std::get_if<std::vector<Html>>(&content)) {
    for (Html& part : *ps) detach(part);
  }
}

namespace {

// Filters nothing, so callers must pass at least two non-empty parts to keep the concatenation
// invariant.
Html fromParts(std::vector<Html> parts) { return HtmlAccess::make(std::make_shared<ForestNode>(std::move(parts))); }

// Calls f on every top-level element in order; the parts of a node are walked with an
// explicit stack, since long chains of `|` make them deep.
template <class F>
void forEachTopLevel(const Html& h, F&& f) {
  std::vector<std::pair<const ForestNode*, std::size_t>> stack;
  if (const ForestNode* n = nodeOf(h)) stack.emplace_back(n, 0);
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    // An element node is a leaf for this walk: the contents of its tags are never entered, only
    // the top-level elements.
    if (!node->elements().empty()) {
      for (const HtmlElement& e : node->elements()) f(e);
      stack.pop_back();
    } else if (next == node->parts().size()) {
      stack.pop_back();
    } else {
      const ForestNode* child = nodeOf(node->parts()[next++]);
      stack.emplace_back(child, 0);
    }
  }
}

}  // namespace

Html concatAll(std::vector<Html> parts) {
  // Empty parts are dropped first, so zero remaining parts give empty Html, a single part is
  // returned as it is without a new node, and only two or more build a concatenation.
  std::erase_if(parts, [](const Html& h) { return isNoHtml(h); });
  if (parts.empty()) return Html();
  if (parts.size() == 1) return std::move(parts.front());
  return fromParts(std::move(parts));
}

bool isSelfClosing(const HtmlTag& t) {
  // Any content disqualifies a tag, and the name match is case-sensitive, so "BR" is never
  // self-closing.
  if (!isNoHtml(t.markupContent)) return false;
  const auto& names = validHtmlITags();
  return std::find(names.begin(), names.end(), std::string_view(t.markupTag)) != names.end();
}

Html mkHtmlRoot(Html content) {
  return Html(HtmlTag{"html", {strAttr("xmlns", "http://www.w3.org/1999/xhtml")}, std::move(content)});
}

void throwNonPositiveMultiplier() { throw std::invalid_argument("stimes: positive multiplier expected"); }

}  // namespace detail

using detail::HtmlAccess;
using detail::ForestNode;

Html::Html(HtmlElement element) : node_(std::make_shared<ForestNode>(std::move(element))) {}

Html::Html(std::vector<HtmlElement> elements) {
  // A single element goes into the inline form; an empty vector leaves node_ null, which is what
  // empty Html is.
  if (elements.size() == 1) {
    node_ = std::make_shared<ForestNode>(std::move(elements.front()));
  } else if (!elements.empty()) {
    node_ = std::make_shared<ForestNode>(std::move(elements));
  }
}

Html Html::operator[](const std::vector<HtmlAttr>& attrs) const { return addAttrs(*this, attrs); }

Html operator|(const Html& a, const Html& b) {
  // Returning the other operand unchanged keeps empty parts out of every concatenation node;
  // otherwise both sides are shared, not copied.
  if (isNoHtml(a)) return b;
  if (isNoHtml(b)) return a;
  return detail::fromParts({a, b});
}

std::vector<HtmlElement> getHtmlElements(const Html& h) {
  std::vector<HtmlElement> out;
  // Flattens any concatenation structure into one vector of copied top-level elements.
  detail::forEachTopLevel(h, [&](const HtmlElement& e) { out.push_back(e); });
  return out;
}

RecordFieldError::RecordFieldError(const std::string& field)
    : std::logic_error(field + ": no such field in an HtmlString") {}

namespace {
const HtmlTag& tagFields(const HtmlElement& e, const char* field) {
  // A string element has none of the tag fields, so the error carries the field that was asked
  // for.
  if (const auto* t = std::get_if<HtmlTag>(&e)) return *t;
  throw RecordFieldError(field);
}
}  // namespace

const std::string& markupTag(const HtmlElement& e) { return tagFields(e, "markupTag").markupTag; }
const std::vector<HtmlAttr>& markupAttrs(const HtmlElement& e) { return tagFields(e, "markupAttrs").markupAttrs; }
const Html& markupContent(const HtmlElement& e) { return tagFields(e, "markupContent").markupContent; }

const std::vector<std::string_view>& validHtmlITags() {
  // Kept in lower case because isSelfClosing compares names exactly.
  static const std::vector<std::string_view> names = {"area", "base",    "basefont", "br",   "col",
                                                      "frame", "hr",     "img",      "input", "isindex",
                                                      "link",  "meta",   "param"};
  return names;
}

// ---- Conversions ----

Html ToHtml<char32_t>::toHtml(char32_t c) { return toHtmlFromList(std::span<const char32_t>(&c, 1)); }

Html ToHtml<char32_t>::toHtmlFromList(std::span<const char32_t> text) {
  // An empty list yields empty Html rather than an empty string element.
  if (text.empty()) return Html();
  std::string out;
  for (char32_t c : text) detail::appendEscapedChar(out, c);
  return Html(HtmlString{std::move(out)});
}

Html ToHtml<char>::toHtml(char c) { return toHtmlFromList(std::span<const char>(&c, 1)); }

Html ToHtml<char>::toHtmlFromList(std::span<const char> text) {
  if (text.empty()) return Html();
  // Escaping goes byte by byte through the string routine, unlike the char32_t overload, which
  // escapes per code point.
  return Html(HtmlString{stringToHtmlString(std::string_view(text.data(), text.size()))});
}

// ---- Attributes ----

HtmlAttr emptyAttr(std::string name) {
  // The value repeats the name, so emptyAttr("checked") renders as checked="checked".
  std::string value = name;
  return HtmlAttr{std::move(name), std::move(value)};
}

HtmlAttr intAttr(std::string name, std::int64_t value) {
  // Base-10 output needs at most 20 characters, reached by the minimum value with its sign, so 24
  // always suffice.
  std::array<char, 24> digits;
  auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  return HtmlAttr{std::move(name), std::string(digits.data(), end)};
}

HtmlAttr strAttr(std::string name, std::string_view value) {
  // The value is escaped for attribute context, so quotes, TAB and LF read back exactly as given.
  return HtmlAttr{std::move(name), detail::attrValueToHtmlString(value)};
}

HtmlAttr htmlAttr(std::string name, const Html& value) {
  // Escaped like any other value: a quote inside the markup must not end the attribute.
  return HtmlAttr{std::move(name), detail::attrValueToHtmlString(renderHtmlFragment(value))};
}

std::pair<std::string, std::string> htmlAttrPair(const HtmlAttr& attr) { return {attr.name, attr.value}; }

namespace {
template <class F>
Html mapTopLevelTags(const Html& h, F&& changeTag) {
  // Empty input comes back as it is; any other input comes back as a flat run, so its
  // concatenation structure is not kept.
  if (isNoHtml(h)) return h;
  std::vector<HtmlElement> out;
  detail::forEachTopLevel(h, [&](const HtmlElement& e) {
    out.push_back(e);
    // Strings are copied unchanged, and only the attributes of top-level tags are edited, since
    // their contents are shared and never walked.
    if (auto* t = std::get_if<HtmlTag>(&out.back())) changeTag(*t);
  });
  return Html(std::move(out));
}
}  // namespace

Html addAttrs(const Html& h, const std::vector<HtmlAttr>& attrs) {
  // With no attributes the input is returned sharing its node; otherwise they follow each tag's
  // existing attributes.
  if (attrs.empty()) return h;
  return mapTopLevelTags(h, [&](HtmlTag& t) { t.markupAttrs.insert(t.markupAttrs.end(), attrs.begin(), attrs.end()); });
}

Html changeAttrs(const Html& h, const AttrsChange& change) {
  // The change is called once per top-level tag, receives that tag's attributes moved out and
  // supplies their full replacement.
  return mapTopLevelTags(h, [&](HtmlTag& t) { t.markupAttrs = change(std::move(t.markupAttrs)); });
}

// ---- Element functions ----

namespace {
std::vector<HtmlAttr> appended(std::vector<HtmlAttr> first, const std::vector<HtmlAttr>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
}  // namespace

// Each application copies the builder's attributes, so one builder can make many elements.
Html HtmlBuilder::apply(Html content) const { return Html(HtmlTag{name_, attrs_, std::move(content)}); }

HtmlBuilder HtmlBuilder::operator[](const std::vector<HtmlAttr>& attrs) const { return addAttrs(*this, attrs); }

Html Element::apply(Html content) const { return Html(HtmlTag{std::string(name_), {}, std::move(content)}); }

HtmlBuilder Element::operator[](const std::vector<HtmlAttr>& attrs) const { return addAttrs(*this, attrs); }

HtmlFunction HtmlFunction::operator[](const std::vector<HtmlAttr>& attrs) const { return addAttrs(*this, attrs); }

HtmlBuilder addAttrs(const HtmlBuilder& b, const std::vector<HtmlAttr>& attrs) {
  return HtmlBuilder(b.name(), appended(b.attrs(), attrs));
}

HtmlBuilder addAttrs(const Element& e, const std::vector<HtmlAttr>& attrs) {
  // A bare Element has no attributes of its own, so the builder starts with exactly the given
  // ones.
  return HtmlBuilder(std::string(e.name()), attrs);
}

HtmlFunction addAttrs(const HtmlFunction& f, const std::vector<HtmlAttr>& attrs) {
  // Captures copies of f and attrs; on every call the attributes go onto the top-level tags of f's
  // result.
  return HtmlFunction([f, attrs](Html content) { return addAttrs(f(content), attrs); });
}

HtmlBuilder changeAttrs(const HtmlBuilder& b, const AttrsChange& change) {
  return HtmlBuilder(b.name(), change(b.attrs()));
}

HtmlBuilder changeAttrs(const Element& e, const AttrsChange& change) {
  // The change receives an empty list, since an Element carries no attributes.
  return HtmlBuilder(std::string(e.name()), change({}));
}

HtmlFunction changeAttrs(const HtmlFunction& f, const AttrsChange& change) {
  return HtmlFunction([f, change](Html content) { return changeAttrs(f(content), change); });
}

Html tag(std::string name, Html content) {
  return Html(HtmlTag{std::move(name), {}, std::move(content)});
}

HtmlBuilder tag(std::string name) { return HtmlBuilder(std::move(name)); }

// Empty content makes the tag self-closing only when its name is listed, so itag("br") renders as
// one tag while itag("div") still gets an end tag.
Html itag(std::string name) { return Html(HtmlTag{std::move(name), {}, Html()}); }

Html primHtml(std::string markup) {
  // Empty markup becomes empty Html, so isNoHtml holds for it and concatAll drops it.
  if (markup.empty()) return Html();
  return Html(HtmlString{std::move(markup)});
}

}  // namespace xhtml
