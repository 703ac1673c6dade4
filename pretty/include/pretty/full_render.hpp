#pragma once
// The general fold over the text pieces of a plain document's layout, and the text
// printer that render hands it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pretty/tambrel.hpp"
#include "pretty/text_details.hpp"

#pragma GCC visibility push(default)
namespace pretty {

using annotated::Chr;
using annotated::PStr;
using annotated::Str;
using annotated::TextDetails;

// The text of t put in front of rest.
std::string txtPrinter(const TextDetails& t, std::string rest);

namespace detail {
// The text pieces of the chosen layout, front to back.
std::vector<TextDetails> textPieces(Mode mode, std::int64_t lineLength, float ribbonsPerLine, const Doc& d);
}  // namespace detail

// consumer(t1, consumer(t2, ... consumer(tn, end))) over the text pieces of the layout.
template <class Consumer, class R>
R fullRender(Mode mode, std::int64_t lineLength, float ribbonsPerLine, Consumer&& consumer, R end, const Doc& d) {
  std::vector<TextDetails> pieces = detail::textPieces(mode, lineLength, ribbonsPerLine, d);
  R acc = std::move(end);
  for (std::size_t i = pieces.size(); i-- > 0;) acc = consumer(pieces[i], std::move(acc));
  return acc;
}

}  // namespace pretty
#pragma GCC visibility pop
