#pragma once
// Reading preference values by their printed form, and printing lists of them.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "keys.hpp"
#include "platform/show_list.hpp"
#include "quenlo/prefs.hpp"

namespace quenlo {

template <class E>
concept PrefsEnumeration = std::is_same_v<E, BellStyle> || std::is_same_v<E, EditMode> ||
                           std::is_same_v<E, HistoryDuplicates> || std::is_same_v<E, CompletionType>;

// Reads a value by its printed form from the front of a text: white space and
// parentheses may stand around it, and whatever follows it is ignored. Defined for the
// preference enumerations and for lists of them, which are bracketed, with white space
// allowed around the brackets and commas.
template <class T>
std::optional<T> readValue(std::string_view text);

template <PrefsEnumeration E>
std::string show(const std::vector<E>& values) {
  return platform::showList(values, [](E v) { return show(v); });
}

}  // namespace quenlo
