// HTML tables over the block layout.
#include "xhtml/table.hpp"

#include <stdexcept>

#include "platform/show_list.hpp"

namespace xhtml {

namespace blocktable {
// The template's code for CellRenderer is instantiated here once.
template class BlockTable<CellRenderer>;
}  // namespace blocktable

Html CellRenderer::operator()(std::int64_t colspan, std::int64_t rowspan) const {
  // A custom render function, when set, decides the whole cell, spans included.
  if (render_) return render_(colspan, rowspan);
  // Only spans other than 1 are added: colspan 2 with rowspan 1 adds colspan="2" alone, and a 1x1
  // cell returns its markup unchanged.
  if (colspan == 1 && rowspan == 1) return markup_;
  std::vector<HtmlAttr> spans;
  if (colspan != 1) spans.push_back(intAttr("colspan", colspan));
  if (rowspan != 1) spans.push_back(intAttr("rowspan", rowspan));
  return addAttrs(markup_, spans);
}

HtmlTable cell(const Html& h) { return HtmlTable(blocktable::single(CellRenderer(h))); }

namespace detail {

HtmlTable aboveTables(const HtmlTable& top, const HtmlTable& bottom) {
  return HtmlTable(blocktable::above(top.blockTable(), bottom.blockTable()));
}

HtmlTable besideTables(const HtmlTable& left, const HtmlTable& right) {
  return HtmlTable(blocktable::beside(left.blockTable(), right.blockTable()));
}

namespace {
// Folds from the right: [t1, t2, t3] gives t1 `op` (t2 `op` t3).
template <class Op>
HtmlTable foldRight(std::vector<HtmlTable> tables, const char* emptyMessage, Op op) {
  // An empty list has no table to start from, so it is an invalid_argument carrying the caller's
  // message.
  if (tables.empty()) throw std::invalid_argument(emptyMessage);
  blocktable::BlockTable<CellRenderer> acc = tables.back().blockTable();
  // The condition `i-- > 0` tests before it decrements, so an unsigned index never wraps. For size
  // 3, acc starts as t3, then i=1 gives op(t2, t3), then i=0 gives op(t1, acc).
  for (std::size_t i = tables.size() - 1; i-- > 0;) acc = op(tables[i].blockTable(), acc);
  return HtmlTable(std::move(acc));
}
}  // namespace

HtmlTable aboveAll(std::vector<HtmlTable> tables) {
  return foldRight(std::move(tables), "aboves []", blocktable::above<CellRenderer>);
}

HtmlTable besideAll(std::vector<HtmlTable> tables) {
  return foldRight(std::move(tables), "besides []", blocktable::beside<CellRenderer>);
}

}  // namespace detail

Html renderTable(const blocktable::BlockTable<CellRenderer>& table) {
  std::vector<Html> rows;
  // One tr is written per row of the placed grid.
  rows.reserve(static_cast<std::size_t>(table.height()));
  const blocktable::PlacedCells<CellRenderer> grid = table.placedCells();
  for (const auto& row : grid.rows) {
    std::vector<Html> cells;
    cells.reserve(row.size());
    // Each placed cell renders itself with its own spans, so spanning cells get colspan or rowspan
    // attributes.
    for (const auto& c : row) cells.push_back((*c.cell)(c.colspan, c.rowspan));
    rows.push_back(tag("tr", detail::concatAll(std::move(cells))));
  }
  // Only the rows are returned; the caller supplies the table element.
  return detail::concatAll(std::move(rows));
}

Html simpleTable(const std::vector<HtmlAttr>& tableAttrs, const std::vector<HtmlAttr>& cellAttrs,
                 const std::vector<std::vector<Html>>& rows) {
  // One td builder carrying cellAttrs is shared by every cell.
  const HtmlBuilder td = tag("td")[cellAttrs];
  std::vector<HtmlTable> rowTables;
  rowTables.reserve(rows.size());
  for (const auto& row : rows) {
    std::vector<HtmlTable> cells;
    cells.reserve(row.size());
    for (const Html& c : row) cells.push_back(cell(td << c));
    // An empty row makes besideAll throw "besides []", and no rows at all make aboveAll throw
    // "aboves []".
    rowTables.push_back(detail::besideAll(std::move(cells)));
  }
  HtmlTable grid = detail::aboveAll(std::move(rowTables));
  // tableAttrs go on the table tag only.
  return tag("table")[tableAttrs] << renderTable(grid.blockTable());
}

// A table is shown as its indented HTML.
std::string show(const HtmlTable& t) { return show(toHtml(t)); }

std::string showsPrec(int, const HtmlTable& t) { return show(t); }

std::string show(const std::vector<HtmlTable>& ts) {
  return platform::showList(ts, [](const HtmlTable& t) { return show(t); });
}

}  // namespace xhtml
