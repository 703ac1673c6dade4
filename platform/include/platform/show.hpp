#pragma once
// Printed forms of characters and strings as literals, shared by every `show`:
// 'a', '\DEL', "tab\there", with decimal escapes for code points from 128 on.
#include <string>
#include <string_view>

#pragma GCC visibility push(default)
namespace platform {

// Appends c as a character literal: a single quote, c (escaped where needed), a single quote.
void appendCharLiteral(std::string& out, char32_t c);
std::string showCharLiteral(char32_t c);

// Appends text as a string literal in double quotes. "\&" separates a numeric
// escape from a following digit, and "\SO" from a following 'H'.
void appendStringLiteral(std::string& out, std::u32string_view text);
std::string showStringLiteral(std::u32string_view text);
// The same for UTF-8 text (undecodable bytes show as U+FFFD).
std::string showStringLiteral(std::string_view utf8);

// Wraps text in parentheses when the surrounding precedence is above the limit.
std::string showParen(bool parenthesise, std::string inner);

}  // namespace platform
#pragma GCC visibility pop
