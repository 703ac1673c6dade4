#pragma once
#include <string>
#include <string_view>

namespace xhtml::detail {

enum class EscapeContext { Text, Attribute };

// Appends one code point escaped for text: < > & " by name, CR and from 128 on as &#N;, a
// code point XML cannot carry (a control, U+FFFE, U+FFFF, a surrogate) as &#65533;.
void appendEscapedChar(std::string& out, char32_t c);

// Escapes an attribute value: as text, and TAB and LF as character references too, so that
// a parser reads back exactly the value given.
void appendAttrValue(std::string& out, std::string_view text);
std::string attrValueToHtmlString(std::string_view text);

}  // namespace xhtml::detail
