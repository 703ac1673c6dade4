#pragma once
#include <string>

namespace xhtml::detail {

// Appends one code point, escaped: < > & " by name, from 128 on as &#N;.
void appendEscapedChar(std::string& out, char32_t c);

}  // namespace xhtml::detail
