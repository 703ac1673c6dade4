#pragma once
// XHTML tables laid out by placing cells above and beside each other: the block layout
// works out each cell's colspan and rowspan, and the table is written as `tr` rows.
//
// Operators: `a & b` puts a beside b, `a ^ b` puts a above b. `&` binds tighter than `^`,
// so `a & b ^ c & d` is two rows of two cells; both bind looser than `<<` and tighter than
// `|`, so `td << "x" & td << "y"` needs no parentheses. GCC's -Wparentheses still asks for
// parentheses where `&`, `^` and `|` meet in one expression; the grouping without them is
// the one described here.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "xhtml/block_table.hpp"
#include "xhtml/internals.hpp"

#pragma GCC visibility push(default)
namespace xhtml {

// The Html of one cell, given its column span and row span: markup that takes colspan
// and rowspan attributes where they are not 1 (what `cell` makes), or any function of the
// two spans. Copying one made from markup copies no function object.
class CellRenderer {
 public:
  explicit CellRenderer(Html markup) : markup_(std::move(markup)) {}
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, CellRenderer> &&
             std::is_invocable_r_v<Html, const F&, std::int64_t, std::int64_t>)
  CellRenderer(F render) : render_(std::move(render)) {}

  Html operator()(std::int64_t colspan, std::int64_t rowspan) const;

 private:
  Html markup_;
  std::function<Html(std::int64_t, std::int64_t)> render_;
};

// A table whose cells are written once their spans are known.
class HtmlTable {
 public:
  explicit HtmlTable(blocktable::BlockTable<CellRenderer> table) : table_(std::move(table)) {}
  const blocktable::BlockTable<CellRenderer>& blockTable() const { return table_; }

 private:
  blocktable::BlockTable<CellRenderer> table_;
};

// What may be placed in a table: markup (one cell) or a table.
template <class T>
concept HTMLTABLE = std::same_as<std::remove_cvref_t<T>, Html> || std::same_as<std::remove_cvref_t<T>, HtmlTable>;

// One cell holding the markup; its top-level tags get colspan and rowspan when these are
// not 1. The markup brings its own `td` or `th`.
HtmlTable cell(const Html& h);
inline HtmlTable cell(const HtmlTable& t) { return t; }

namespace detail {
HtmlTable aboveTables(const HtmlTable& top, const HtmlTable& bottom);
HtmlTable besideTables(const HtmlTable& left, const HtmlTable& right);
}  // namespace detail

// `</>`: the first on top of the second.
template <HTMLTABLE A, HTMLTABLE B>
HtmlTable above(const A& top, const B& bottom) {
  return detail::aboveTables(cell(top), cell(bottom));
}
template <HTMLTABLE A, HTMLTABLE B>
HtmlTable operator^(const A& top, const B& bottom) {
  return above(top, bottom);
}

// `<->`: the first left of the second.
template <HTMLTABLE A, HTMLTABLE B>
HtmlTable beside(const A& left, const B& right) {
  return detail::besideTables(cell(left), cell(right));
}
template <HTMLTABLE A, HTMLTABLE B>
HtmlTable operator&(const A& left, const B& right) {
  return beside(left, right);
}

namespace detail {
HtmlTable aboveAll(std::vector<HtmlTable> tables);
HtmlTable besideAll(std::vector<HtmlTable> tables);
template <class R>
std::vector<HtmlTable> cells(const R& items) {
  std::vector<HtmlTable> out;
  for (const auto& x : items) out.push_back(cell(x));
  return out;
}
}  // namespace detail

// The values stacked top to bottom; an empty list throws std::invalid_argument("aboves []").
template <std::ranges::input_range R>
  requires HTMLTABLE<std::ranges::range_value_t<R>>
HtmlTable aboves(const R& items) {
  return detail::aboveAll(detail::cells(items));
}
inline HtmlTable aboves(std::initializer_list<HtmlTable> items) { return detail::aboveAll(items); }

// The values side by side; an empty list throws std::invalid_argument("besides []").
template <std::ranges::input_range R>
  requires HTMLTABLE<std::ranges::range_value_t<R>>
HtmlTable besides(const R& items) {
  return detail::besideAll(detail::cells(items));
}
inline HtmlTable besides(std::initializer_list<HtmlTable> items) { return detail::besideAll(items); }

// The `tr` rows of a table (no `table` element around them).
Html renderTable(const blocktable::BlockTable<CellRenderer>& table);

// One `table` element: each cell in a `td` with cellAttrs, rows laid out so that a short
// row's last cell spans the missing columns. No rows throws "aboves []", an empty row
// "besides []".
Html simpleTable(const std::vector<HtmlAttr>& tableAttrs, const std::vector<HtmlAttr>& cellAttrs,
                 const std::vector<std::vector<Html>>& rows);

template <>
inline constexpr bool isHtmlValue<HtmlTable> = true;

template <>
struct ToHtml<HtmlTable> {
  static Html toHtml(const HtmlTable& t) { return renderTable(t.blockTable()); }
};

// A table shows as the text form of its rendering; a list as "[" texts "," ... "]".
std::string show(const HtmlTable& t);
std::string showsPrec(int prec, const HtmlTable& t);
std::string show(const std::vector<HtmlTable>& ts);

}  // namespace xhtml

namespace xhtml::blocktable {
extern template class BlockTable<::xhtml::CellRenderer>;
}  // namespace xhtml::blocktable
#pragma GCC visibility pop
