// Rendered documents checked by libxml2's validating parser against the XHTML 1.0 DTDs,
// found offline through the system XML catalog; and text read back by the parser.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "xhtml/debug.hpp"
#include "xhtml/extras.hpp"
#include "xhtml/frameset.hpp"
#include "xhtml/table.hpp"

namespace docs {

using namespace xhtml;
using namespace xhtml::frameset;  // every vocabulary; each document keeps to its own type
using xhtml::frameset::frameset;  // the element, not the namespace of the same name
using xhtml::frameset::link;
using xhtml::frameset::select;

// ---- The parser ----

struct Parsed {
  // Owned by this struct. Copying is deleted so that the destructor frees the document once.
  xmlDocPtr doc = nullptr;
  // True only when `parse` produced a document that is both well-formed and valid against its DTD.
  bool valid = false;
  // Accumulates every message libxml2 reported during the parse, each prefixed with its line.
  std::string errors;
  Parsed() = default;
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  ~Parsed() { xmlFreeDoc(doc); }
};

// Receives libxml2's structured errors. `errors` is the `std::string` that was registered with the
// handler.
void collectError(void* errors, xmlErrorPtr e) {
  auto& out = *static_cast<std::string*>(errors);
  out += "line " + std::to_string(e->line) + ": " + (e->message ? e->message : "?");
}

// Parses with the DTD loaded and validated; the network is never used.
void parse(const std::string& text, Parsed& p) {
  // `parse` fills an out-parameter instead of returning a `Parsed`, because gtest's `ASSERT_*` can
  // only be used in functions that return void. On failure it returns at once.
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  ASSERT_NE(ctxt, nullptr);
  // The handler is process-wide. It is installed before reading so that DTD and validity errors
  // are caught.
  xmlSetStructuredErrorFunc(&p.errors, collectError);
  // `DTDLOAD` fetches the external DTD through the catalog, `DTDVALID` checks the document against
  // it, and `NONET` refuses any network fetch. "doc.xhtml" is the base name used to resolve
  // relative references.
  p.doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "doc.xhtml", nullptr,
                            XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID | XML_PARSE_NONET);
  // A document can come back even when validation failed, so the context's flags are checked as
  // well.
  p.valid = p.doc != nullptr && ctxt->wellFormed && ctxt->valid;
  // Resetting the handler stops later parses from writing into this `Parsed` after it has been
  // destroyed.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlFreeParserCtxt(ctxt);
}

void expectValid(const std::string& text, const std::string& what) {
  Parsed p;
  parse(text, p);
  // The first 400 characters of the document are printed with the errors to help locate the fault.
  EXPECT_TRUE(p.valid) << what << "\n" << p.errors << "\n" << text.substr(0, 400);
}

// Each document under each renderer of its type.
template <class Type>
void expectValidUnderEveryRenderer(const Html& content, const std::string& what) {
  // `Type` is one of `Strict`, `Transitional` or `Frameset` below. Each adapts the three renderers
  // of its namespace to the static names this template calls.
  expectValid(Type::show(content), what + " (compact)");
  expectValid(Type::render(content), what + " (indenting)");
  expectValid(Type::pretty(content), what + " (one item per line)");
}

struct Strict {
  static std::string show(const Html& h) { return strict::showHtml(h); }
  static std::string render(const Html& h) { return strict::renderHtml(h); }
  static std::string pretty(const Html& h) { return strict::prettyHtml(h); }
};
struct Transitional {
  static std::string show(const Html& h) { return transitional::showHtml(h); }
  static std::string render(const Html& h) { return transitional::renderHtml(h); }
  static std::string pretty(const Html& h) { return transitional::prettyHtml(h); }
};
struct Frameset {
  static std::string show(const Html& h) { return xhtml::frameset::showHtml(h); }
  static std::string render(const Html& h) { return xhtml::frameset::renderHtml(h); }
  static std::string pretty(const Html& h) { return xhtml::frameset::prettyHtml(h); }
};

// ---- The documents ----
//
// Together they use every element and attribute of their vocabulary, except the four
// attributes that no XHTML 1.0 DTD declares: altcode, base and bordercolor (Strict) and
// version (Transitional). The root `html` is written by the front end.

Html head(const std::string& title) {
  // Uses every element that can appear inside the head of a document. The `<< noHtml` on the link
  // and script elements gives them empty content.
  return header << (thetitle << title | thebase[{href("http://example.org/")}] |
                    meta[{httpequiv("Content-Type"), content("text/html; charset=UTF-8")}] |
                    meta[{name("keywords"), content("k"), lang("en")}] |
                    thelink[{rel("stylesheet"), rev("made"), href("s.css"), hreflang("en"), thetype("text/css")}]
                        << noHtml |
                    style[{thetype("text/css")}] << "p { margin: 0 }" |
                    script[{thetype("text/javascript"), src("s.js")}] << noHtml);
}

Html inlineOfStrict() {
  // The inline elements and attributes of the Strict vocabulary. `bdo` gets `dir` through the
  // generic `strAttr`.
  return abbr[{title("abbreviation")}] << "abbr" | acronym << "ac" | bdo[{strAttr("dir", "rtl")}] << "bdo" |
         big << "big" | bold << "b" | br | cite << "c" | thecode << "code" | define << "dfn" | emphasize << "em" |
         italics << "i" | keyboard << "kbd" | quote << "q" | sample << "samp" | small << "small" |
         strong << "strong" | sub << "sub" | sup << "sup" | thespan << "span" | tt << "tt" | variable << "var" |
         anchor[{href("#top"), hreflang("en"), rel("next"), rev("prev"), thetype("text/html"), shape("rect"),
                 coords("0,0,1,1"), name("a1")}]
             << "link" |
         image[{src("i.png"), alt("img"), width("10"), height("10"), ismap, usemap("#m")}];
}

// Everything else in Strict. The map's `identifier("m")` is the target of every `usemap("#m")`,
// and the label's `thefor("in1")` names the text input's identifier.
Html blocksOfStrict() {
  return h1 << "One" | h2 << "Two" | h3 << "3" | h4 << "4" | h5 << "5" | h6 << "6" |
         paragraph[{identifier("top"), theclass("c"), title("p"), thestyle("color: black"), lang("en")}]
             << inlineOfStrict() |
         thediv << (themap[{identifier("m")}]
                        << (area[{shape("rect"), coords("0,0,5,5"), href("#top"), alt("area")}] |
                            area[{shape("default"), nohref, alt("none")}]) |
                    object[{codebase("http://example.org/"), archive("a.jar"), thetype("application/x-test"),
                            width("1"), height("1"), usemap("#m"), name("obj")}]
                        << (param[{name("p"), value("v")}] | paragraph << "fallback") |
                    ins << "inserted" | del << "deleted") |
         ulist << (li << "u1" | li << "u2") | olist << (li << "o1") | dlist << (dterm << "t" | ddef << "d") |
         pre << "pre  text" | blockquote << (paragraph << "quote") | address << "address" | hr |
         noscript << (paragraph << "no script") | script[{thetype("text/javascript")}] << "var x = 1;" |
         table[{border(1), cellpadding(2), cellspacing(0), rules("all"), width("100%")}]
             << (caption << "caption" |
                 colgroup[{align("left"), valign("top")}] << (col[{width("10")}] << noHtml | col << noHtml) |
                 thead << (tr << (th[{colspan(2)}] << "head")) | tfoot << (tr << (td << "f1" | td << "f2")) |
                 tbody << (tr[{valign("middle")}] << (td[{rowspan(1), align("center")}] << "c" | td << "d"))) |
         form[{action("/post"), method("post"), enctype("multipart/form-data")}]
             << (fieldset
                 << (legend << "legend" | label[{thefor("in1")}] << "label" |
                     input[{thetype("text"), identifier("in1"), name("in1"), value("v"), size("10"), maxlength(20),
                            disabled}] |
                     input[{thetype("checkbox"), name("cb"), checked}] |
                     input[{thetype("image"), src("b.png"), alt("go"), usemap("#m")}] |
                     select[{name("s"), size("2"), multiple}]
                         << (optgroup[{strAttr("label", "group")}]
                             << (option[{selected, value("1")}] << "one" | option << "two")) |
                     textarea[{name("ta"), rows("2"), cols("20")}] << "text" |
                     button[{thetype("submit"), name("bt"), value("go")}] << "Go"));
}

// Only the additions of Transitional, including colour constants such as `navy` and `gray`.
Html blocksOfTransitional() {
  return center << (font[{color(navy), face("serif"), size("3")}] << "font" |
                    basefont[{size("3"), color(gray), face("sans")}] | underline << "u" | strike << "s" |
                    br[{clear("all")}]) |
         dir[{compact}] << (li << "d") | themenu << (li << "m") | olist[{start(3)}] << (li << "three") |
         applet[{code("A.class"), width("10"), height("10"), hspace(1), vspace(1)}] << param[{name("x"), value("y")}] |
         iframe[{src("f.html"), width("10"), height("10")}] << "iframe" | isindex | hr[{noshade}] |
         table << (tr << (td[{nowrap}] << "nowrap")) | anchor[{href("x"), target("_blank")}] << "target";
}

// Shared by the Transitional test, by `frames` inside `noframes`, and by the debug test, so each
// of those covers all of Strict and Transitional.
Html transitionalBody() {
  return body[{bgcolor(white), text(black), link(blue), vlink(purple), alink(red), background("bg.png")}]
         << (blocksOfStrict() | blocksOfTransitional());
}

Html frames() {
  return frameset[{cols("50%,*")}]
         << (frame[{src("a.html"), name("a"), frameborder(0), marginheight(1), marginwidth(1), noresize,
                    scrolling("no")}]
                 << noHtml |
             frame[{src("b.html")}] << noHtml | noframes << transitionalBody());
}

// Tables and the extras over the Strict vocabulary (menu is left out: it puts a `p` inside
// each `option`, which no XHTML 1.0 DTD allows).
Html tablesAndExtras() {
  // Cell a spans two rows beside b over c, and the wide `th` spans both columns below.
  Html cellsPlaced = table << ((td << "a" & (td << "b" ^ td << "c")) ^ (th << "wide"));
  return body << (simpleTable({border(1)}, {align("left")}, {{toHtml("a"), toHtml("b")}, {toHtml("c")}}) |
                  cellsPlaced |
                  paragraph << (hotlink("a\"b.html", toHtml("link"))[{title("t")}] | spaceHtml | copyright | bullet |
                                lineToHtml("two  spaces") | linesToHtml({"x <", "y"}) | stringToHtml("<&>")) |
                  ordList(std::vector<std::string>{"1", "2"}) | unordList(std::vector<std::string>{"u"}) |
                  defList(std::vector<std::pair<std::string, std::string>>{{"t", "d"}}) |
                  gui("/go") << (paragraph << (checkbox("w1", "1") | hidden("w2", "2") | radio("w3", "3") |
                                               reset("w4", "4") | submit("w5", "5") | password("w6") |
                                               textfield("w7") | afile("w8") | clickmap("w9") |
                                               widget("text", "", {}))));
}

// ---- Coverage of the vocabularies ----

#define DOCS_NAME(id, name) name,
// Each vocabulary list is an X-macro whose callbacks receive (id, name) for each entry. Element
// lists take two callbacks, and attribute lists take three. `DOCS_NAME` keeps only the written
// name, so every kind expands to its string.
const std::set<std::string> kStrictElements = {XHTML_STRICT_ELEMENTS(DOCS_NAME, DOCS_NAME)};
const std::set<std::string> kStrictAttributes = {XHTML_STRICT_ATTRIBUTES(DOCS_NAME, DOCS_NAME, DOCS_NAME)};
const std::set<std::string> kTransitionalElements = {XHTML_TRANSITIONAL_ELEMENTS(DOCS_NAME, DOCS_NAME)};
const std::set<std::string> kTransitionalAttributes = {
    XHTML_TRANSITIONAL_ATTRIBUTES(DOCS_NAME, DOCS_NAME, DOCS_NAME)};
const std::set<std::string> kFramesetElements = {XHTML_FRAMESET_ELEMENTS(DOCS_NAME, DOCS_NAME)};
const std::set<std::string> kFramesetAttributes = {XHTML_FRAMESET_ATTRIBUTES(DOCS_NAME, DOCS_NAME, DOCS_NAME)};
#undef DOCS_NAME
// Names that no XHTML 1.0 DTD declares, so no valid document can use them.
const std::set<std::string> kUndeclared = {"altcode", "base", "bordercolor", "version"};

// The names of the vocabulary the document leaves unused (the root html counts as used).
std::vector<std::string> unused(const Html& doc, const std::vector<const std::set<std::string>*>& vocabulary) {
  // Walks the tree with an explicit stack instead of recursion. "html" is pre-inserted because the
  // front end writes the root element, which never appears in `doc`.
  std::set<std::string> used = {"html"};
  std::vector<Html> pending{doc};
  while (!pending.empty()) {
    Html h = pending.back();
    pending.pop_back();
    for (const HtmlElement& e : getHtmlElements(h)) {
      // Only tags add names. Text and other element kinds are skipped.
      if (const auto* t = std::get_if<HtmlTag>(&e)) {
        used.insert(t->markupTag);
        for (const HtmlAttr& a : t->markupAttrs) used.insert(a.name);
        pending.push_back(t->markupContent);
      }
    }
  }
  std::vector<std::string> out;
  for (const auto* names : vocabulary) {
    for (const std::string& n : *names) {
      // Results come out in the order of the sets, sorted within each set. A name is listed once
      // for every set that holds it.
      if (!used.contains(n) && !kUndeclared.contains(n)) out.push_back(n);
    }
  }
  return out;
}

}  // namespace docs

namespace {

using namespace docs;

TEST(Validity, StrictDocumentOfEveryElementAndAttribute) {
  Html content = head("All of Strict") | body << blocksOfStrict();
  // An empty result proves that the document uses every Strict element and attribute apart from
  // the undeclared ones.
  EXPECT_EQ(unused(content, {&kStrictElements, &kStrictAttributes}), std::vector<std::string>{});
  expectValidUnderEveryRenderer<Strict>(content, "strict");
  // The same content with a language set on the root must also validate.
  expectValid(strict::renderHtmlWithLanguage("en-GB", content), "strict with a language");
}

TEST(Validity, TransitionalDocumentOfEveryElementAndAttribute) {
  Html content = head("All of Transitional") | transitionalBody();
  // Transitional extends Strict, so both sets must be covered.
  EXPECT_EQ(unused(content, {&kStrictElements, &kStrictAttributes, &kTransitionalElements, &kTransitionalAttributes}),
            std::vector<std::string>{});
  expectValidUnderEveryRenderer<Transitional>(content, "transitional");
}

TEST(Validity, FramesetDocumentOfEveryElementAndAttribute) {
  Html content = head("All of Frameset") | frames();
  // The frameset document holds the Transitional body inside `noframes`, so it must cover all
  // three vocabularies.
  EXPECT_EQ(unused(content, {&kStrictElements, &kStrictAttributes, &kTransitionalElements, &kTransitionalAttributes,
                             &kFramesetElements, &kFramesetAttributes}),
            std::vector<std::string>{});
  expectValidUnderEveryRenderer<Frameset>(content, "frameset");
}

TEST(Validity, TablesAndExtras) {
  Html content = head("Tables and extras") | tablesAndExtras();
  // No coverage check is done here. The same content must validate under both DTDs.
  expectValidUnderEveryRenderer<Strict>(content, "tables and extras, strict");
  expectValidUnderEveryRenderer<Transitional>(content, "tables and extras, transitional");
}

TEST(Validity, DebugOutput) {
  // The debug view sets `width` on `td`, which Transitional declares and Strict does not.
  Html shown = head("Shown") | transitionalBody();
  // `debugHtml(noHtml)` makes sure the empty debug view also validates.
  Html content = head("Debug") | body << (debugHtml(shown) | debugHtml(noHtml));
  expectValidUnderEveryRenderer<Transitional>(content, "debug");
}

TEST(Validity, AnInvalidDocumentIsCaught) {
  // The check itself: a p inside an option, and an element no DTD knows.
  Parsed p;
  // `blink` is declared by no DTD, so validation must fail, and the error must name the element.
  parse(strict::showHtml(header << (thetitle << "t") | body << (paragraph << tag("blink", toHtml("x")))), p);
  EXPECT_FALSE(p.valid);
  EXPECT_NE(p.errors.find("blink"), std::string::npos) << p.errors;
}

// ---- Escaping is lossless through a parser ----

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string contentOf(xmlNodePtr n) {
  // `xmlNodeGetContent` joins the text of the node and all its descendants. The buffer is freed
  // with `xmlFree`, and null reads as empty.
  xmlChar* s = xmlNodeGetContent(n);
  std::string out = s ? reinterpret_cast<const char*>(s) : "";
  xmlFree(s);
  return out;
}

std::string attributeOf(xmlNodePtr n, const char* name) {
  // "<absent>" tells a missing attribute apart from an empty one.
  xmlChar* s = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string out = s ? reinterpret_cast<const char*>(s) : "<absent>";
  xmlFree(s);
  return out;
}

// Each character XML 1.0 can carry that escaping treats specially or lets through:
// TAB, LF, CR, all of printable ASCII, DEL, the C1 controls and characters beyond ASCII,
// at the edges of a text and in its middle, in text and in an attribute value.
std::vector<std::string> samples() {
  // Tab, LF and CR can only read back unchanged if they are written as references. An XML parser
  // turns raw CR and CRLF into LF, and in attribute values it turns tab, LF and CR into spaces.
  std::vector<char32_t> chars = {U'\t', U'\n', U'\r', 0x7F, 0xA0, 0xE9, 0x20AC, 0xFFFD, 0x1F600};
  for (char32_t c = 0x20; c < 0x7F; ++c) chars.push_back(c);
  for (char32_t c = 0x80; c < 0xA0; ++c) chars.push_back(c);
  std::vector<std::string> out;
  // Each character is placed at both ends and twice in a row in the middle, giving c a c c b c.
  for (char32_t c : chars) out.push_back(utf8(c) + "a" + utf8(c) + utf8(c) + "b" + utf8(c));
  // Markup characters, both quote kinds, and CR and LF in both orders, in one text.
  out.push_back("<p>&amp;\"quoted\" 'single'\r\n\ttabbed\n\r");
  return out;
}

// The content and the title of every element in the body of a valid document, in order.
std::vector<std::pair<std::string, std::string>> contentsAndTitles(const std::string& rendered) {
  std::vector<std::pair<std::string, std::string>> out;
  Parsed p;
  parse(rendered, p);
  // An invalid parse returns an empty list, so the caller's size check fails instead of walking a
  // missing tree.
  EXPECT_TRUE(p.valid) << p.errors;
  if (!p.valid) return out;
  // Skips `head` and any whitespace text to reach `body` among the root's children.
  xmlNodePtr bodyNode = xmlDocGetRootElement(p.doc)->children;
  while (bodyNode && !xmlStrEqual(bodyNode->name, reinterpret_cast<const xmlChar*>("body"))) bodyNode = bodyNode->next;
  EXPECT_NE(bodyNode, nullptr);
  if (bodyNode == nullptr) return out;
  for (xmlNodePtr n = bodyNode->children; n; n = n->next) {
    // Text nodes between the paragraphs, such as the indenting renderer's line breaks, are
    // skipped.
    if (n->type == XML_ELEMENT_NODE) out.emplace_back(contentOf(n), attributeOf(n, "title"));
  }
  return out;
}

TEST(Validity, TextAndAttributeValuesReadBackUnchanged) {
  const std::vector<std::string> texts = samples();
  std::vector<Html> paragraphs;
  // Each sample is both the paragraph's text and its `title`, so text and attribute escaping are
  // checked together.
  for (const std::string& t : texts) paragraphs.push_back(paragraph[{title(t)}] << t);
  for (const std::string& rendered : {strict::showHtml(header << (thetitle << "t") | body << paragraphs),
                                      strict::renderHtml(header << (thetitle << "t") | body << paragraphs)}) {
    auto read = contentsAndTitles(rendered);
    ASSERT_EQ(read.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(read[i].first, texts[i]) << i;
      EXPECT_EQ(read[i].second, texts[i]) << i;
    }
  }
}

// XML 1.0 cannot carry the control characters other than TAB, LF and CR, nor U+FFFE and
// U+FFFF, not even as references: each one, in text and in an attribute value, from UTF-8
// and from code points, is written as U+FFFD.
TEST(Validity, CharactersXmlCannotCarryBecomeTheReplacementCharacter) {
  // The two noncharacters plus the 29 control characters below 0x20 other than tab, LF and CR.
  std::vector<char32_t> chars = {0xFFFE, 0xFFFF};
  for (char32_t c = 0; c < 0x20; ++c) {
    if (c != U'\t' && c != U'\n' && c != U'\r') chars.push_back(c);
  }
  const std::string replaced = "a" + utf8(0xFFFD) + "b";
  std::vector<Html> paragraphs;
  for (char32_t c : chars) {
    std::string text = "a" + utf8(c) + "b";
    paragraphs.push_back(paragraph[{title(text)}] << text);
    // The same text a second time, given as code points through the `std::u32string` overload.
    paragraphs.push_back(paragraph[{title(text)}] << std::u32string{U'a', c, U'b'});
  }
  Html content = header << (thetitle << "t") | body << paragraphs;
  expectValidUnderEveryRenderer<Strict>(content, "characters XML cannot carry");
  auto read = contentsAndTitles(strict::showHtml(content));
  ASSERT_EQ(read.size(), paragraphs.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    // Two paragraphs are pushed per character, so `i / 2` finds that character. For example, i = 3
    // is 0xFFFF given as code points.
    EXPECT_EQ(read[i].first, replaced) << std::hex << static_cast<std::uint32_t>(chars[i / 2]);
    EXPECT_EQ(read[i].second, replaced) << std::hex << static_cast<std::uint32_t>(chars[i / 2]);
  }
}

}  // namespace
