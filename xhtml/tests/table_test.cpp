/*
 * Tests the block-table layout and its HTML rendering. `beside` and `above` combine one-cell
 * tables into a grid, and `getMatrix` or `showTable` lists each row's cells with their column and
 * row spans. When two parts differ in width or height, the cells on the shared edge grow to fill
 * the gap. `combine` takes a row joiner supplied by the caller. The HTML tests build `HtmlTable`
 * values with `&` (beside), `^` (above) and `|`, and check where `colspan` and `rowspan` are
 * written. They also check list helpers, their errors on empty input, and renderers that receive
 * each cell's spans.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "xhtml/strict.hpp"
#include "xhtml/table.hpp"

namespace {

using namespace xhtml;
namespace bt = xhtml::blocktable;

using Table = bt::BlockTable<int>;
// Wraps `bt::single` so that every case below can be built from one-cell tables holding distinct
// numbers.
Table one(int n) { return bt::single(n); }

TEST(BlockTable, SpansOfCellsPlacedAboveAndBeside) {
  struct Case {
    Table table;
    std::int64_t width, height;
    // Expected width and height in grid units, and the expected `showTable` text.
    std::string matrix;  // (cell,(column span,row span)), row by row
  };
  // Traced example for the last case. The left part is 2 wide and 2 high, and the right part is 1
  // wide and 3 high, so the whole is 3 by 3. The left must grow one row, and its bottom cell 3
  // takes that row on top of the two columns it already spans under 1 and 2, giving (3,(2,2)). In
  // the fourth case, cell 1 spans 3 rows, so the rows holding 3 and 4 carry only those cells.
  const Case cases[] = {
      {one(1), 1, 1, "[[(1,(1,1))]]"},
      {bt::beside(one(1), one(2)), 2, 1, "[[(1,(1,1)),(2,(1,1))]]"},
      {bt::above(one(1), bt::beside(one(2), one(3))), 2, 2, "[[(1,(2,1))],[(2,(1,1)),(3,(1,1))]]"},
      {bt::beside(one(1), bt::above(one(2), bt::above(one(3), one(4)))), 2, 3,
       "[[(1,(1,3)),(2,(1,1))],[(3,(1,1))],[(4,(1,1))]]"},
      {bt::beside(bt::above(one(1), one(2)), one(3)), 2, 2, "[[(1,(1,1)),(3,(1,2))],[(2,(1,1))]]"},
      // A wide top over a narrow bottom beside a tall column: every edge absorbs its extras.
      {bt::beside(bt::above(bt::beside(one(1), one(2)), one(3)), bt::above(one(4), bt::above(one(5), one(6)))), 3, 3,
       "[[(1,(1,1)),(2,(1,1)),(4,(1,1))],[(3,(2,2)),(5,(1,1))],[(6,(1,1))]]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.width(), c.width) << c.matrix;
    EXPECT_EQ(c.table.height(), c.height) << c.matrix;
    EXPECT_EQ(bt::showTable(c.table), c.matrix);
    // Rows that hold only cells from one side, such as `[(4,(1,1))]`, still count, so the matrix
    // has exactly `height` rows.
    EXPECT_EQ(bt::getMatrix(c.table).size(), static_cast<std::size_t>(c.height));
  }
  // `showsTable` writes the table and then appends the given suffix.
  EXPECT_EQ(bt::showsTable(one(1), "!"), "[[(1,(1,1))]]!");
  EXPECT_EQ(bt::show(std::vector<Table>{one(1), one(2)}), "[[[(1,(1,1))]],[[(2,(1,1))]]]");
}

// A joiner of the caller's own that zips rows as `beside` does.
template <class A = int>
bt::RowJoiner<A> zipRows() {
  // A `PartialLayout` maps the rows that come after a block to the full matrix. This joiner lays
  // out each side with no following rows and glues row i of the first to row i of the second. A
  // side with fewer rows contributes nothing to the later rows. The joiner never touches spans, so
  // the equality with `beside` checked below means `combine` has already stretched the shorter
  // side before its rows reach the joiner.
  return [](bt::PartialLayout<A> first, bt::PartialLayout<A> second) -> bt::PartialLayout<A> {
    return [first, second](bt::Matrix<A> following) {
      bt::Matrix<A> a = first({}), b = second({}), out;
      for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        bt::Row<A> row = i < a.size() ? a[i] : bt::Row<A>{};
        if (i < b.size()) row.insert(row.end(), b[i].begin(), b[i].end());
        out.push_back(row);
      }
      // The caller's rows go after this block's own rows. Inside a larger table, this is how rows
      // below the block keep their place.
      out.insert(out.end(), following.begin(), following.end());
      return out;
    };
  };
}

TEST(BlockTable, CombineTakesTheRowJoinerAsAParameter) {
  Table left = bt::above(one(1), one(2));
  EXPECT_EQ(bt::showTable(bt::combine(left, one(3), zipRows())), bt::showTable(bt::beside(left, one(3))));
  // Inside a larger table, its rows land in the right rows after the cells to their left.
  Table outer = bt::above(bt::beside(one(0), bt::combine(one(3), left, zipRows())), one(9));
  // The combined part is 2 wide and 2 high, so cell 0 spans 2 rows. Row 0 reads 0, 3, 1, and row 1
  // holds only 2. Cell 9 below spans all 3 columns.
  EXPECT_EQ(bt::showTable(outer), "[[(0,(1,2)),(3,(1,2)),(1,(1,1))],[(2,(1,1))],[(9,(3,1))]]");
}

TEST(BlockTable, LongStacksNeitherRecurseNorCopy) {
  Table stack = one(0);
  // Each step puts a new cell on top, so the chain is 100000 levels deep. `getMatrix` must lay it
  // out without a call level per table, or the stack would overflow.
  for (int i = 1; i < 100000; ++i) stack = bt::above(one(i), stack);
  bt::Matrix<int> m = bt::getMatrix(stack);
  ASSERT_EQ(m.size(), 100000u);
  // The first cell built ends up in the bottom row, with both spans 1.
  EXPECT_EQ(m.back().front(), std::make_pair(0, std::make_pair(std::int64_t{1}, std::int64_t{1})));
}

using namespace xhtml::strict;

TEST(HtmlTableLayout, CellsTakeSpanAttributesOnlyWhenNeeded) {
  // `&` places cells in the same row and `^` starts a new row. Equal sizes need no spans, so no
  // attributes are written.
  HtmlTable plain = (td << "a" & td << "b") ^ (td << "c" & td << "d");
  EXPECT_EQ(showHtmlFragment(plain), "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>");
  // Text alone takes no attributes; both tags of a two-tag cell take them.
  HtmlTable spanned = toHtml("t") ^ ((td << "x" | th << "y") & (td << "z" ^ td << "w"));
  EXPECT_EQ(showHtmlFragment(spanned),
            "<tr>t</tr><tr><td rowspan=\"2\">x</td><th rowspan=\"2\">y</th><td>z</td></tr><tr><td>w</td></tr>");
  // The spans attribute is added after the cell's own `class` attribute.
  EXPECT_EQ(showHtmlFragment(cell(td << "1") ^ (td[{theclass("k")}] << "2" & td << "3")),
            "<tr><td colspan=\"2\">1</td></tr><tr><td class=\"k\">2</td><td>3</td></tr>");
}

// GCC suggests parentheses where &, ^ and | meet; the grouping without them is shown here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
TEST(HtmlTableLayout, OperatorsGroupAsRowsOfCells) {
  // & binds tighter than ^, both looser than << and tighter than |.
  Html h = td << "a" & td << "b" ^ td << "c" | hr;
  // Grouped as `((a & b) ^ c) | hr`. Cell c stretches under the two-cell row, and `|` turns the
  // table into plain Html before `hr` is appended.
  EXPECT_EQ(showHtmlFragment(h), "<tr><td>a</td><td>b</td></tr><tr><td colspan=\"2\">c</td></tr><hr />");
  // `|` between two tables writes their rows one after the other, with no joining of widths.
  EXPECT_EQ(showHtmlFragment(cell(td << "a") | cell(td << "b")), "<tr><td>a</td></tr><tr><td>b</td></tr>");
  // `show` of a list renders each table with breaks inside the tags, so the cell text itself gains
  // no whitespace.
  EXPECT_EQ(show(std::vector<HtmlTable>{cell(td << "a"), cell(td << "b")}), "[<tr\n><td\n  >a</td\n  ></tr\n>,<tr\n><td\n  >b</td\n  ></tr\n>]");
}
#pragma GCC diagnostic pop

TEST(HtmlTableLayout, RenderersOfTheCallersOwnSeeTheSpans) {
  // A `CellRenderer` is given (column span, row span) and writes the cell itself, so no span
  // attributes are added for it.
  CellRenderer spans([](std::int64_t c, std::int64_t r) { return td << (std::to_string(c) + "x" + std::to_string(r)); });
  HtmlTable t(bt::beside(bt::single(spans), bt::above(bt::single(spans), bt::single(spans))));
  // The 2-wide table meets a 3-wide row, so the right-hand cells absorb the extra column. The left
  // cell is 1x2 and each right cell is 2x1.
  EXPECT_EQ(showHtmlFragment(t ^ (td << "a" & td << "b" & td << "c")),
            "<tr><td>1x2</td><td>2x1</td></tr><tr><td>2x1</td></tr><tr><td>a</td><td>b</td><td>c</td></tr>");
}

TEST(HtmlTableLayout, RowsOfACallersJoinerAreRendered) {
  HtmlTable left = td << "a" ^ td << "b";
  // `combine` works on the raw block tables of `HtmlTable` values, and the result wraps back into
  // an `HtmlTable`.
  HtmlTable joined(bt::combine(left.blockTable(), cell(td << "c").blockTable(), zipRows<CellRenderer>()));
  EXPECT_EQ(showHtmlFragment(joined), showHtmlFragment(left & td << "c"));
}

TEST(HtmlTableLayout, ListsAndTheirErrors) {
  std::vector<Html> cells = {td << "1", td << "2", td << "3"};
  EXPECT_EQ(showHtmlFragment(besides(cells)), "<tr><td>1</td><td>2</td><td>3</td></tr>");
  EXPECT_EQ(showHtmlFragment(aboves(cells)), "<tr><td>1</td></tr><tr><td>2</td></tr><tr><td>3</td></tr>");
  // A one-element list gives the same table as a single cell.
  EXPECT_EQ(showHtmlFragment(aboves(std::vector<Html>{td << "1"})), showHtmlFragment(cell(td << "1")));
  // Returns the message of the `std::invalid_argument` that is thrown, or "no error" if the call
  // returns normally.
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([] { aboves(std::vector<Html>{}); }), "aboves []");
  EXPECT_EQ(message([] { besides(std::vector<HtmlTable>{}); }), "besides []");
  // The messages show that `simpleTable` stacks its rows with `aboves` and builds each row with
  // `besides`. No rows fails in the first, and an empty row fails in the second.
  EXPECT_EQ(message([] { simpleTable({}, {}, {}); }), "aboves []");
  EXPECT_EQ(message([] { simpleTable({}, {}, {{toHtml("a")}, {}}); }), "besides []");
}

TEST(HtmlTableLayout, SimpleTableWithAShortRow) {
  // The first list goes on `table`, and the second goes on every `td` before any span. The short
  // row's only cell spans 2 columns.
  Html t = simpleTable({border(1)}, {align("left")}, {{toHtml("a"), toHtml("b")}, {toHtml("c")}});
  EXPECT_EQ(showHtmlFragment(t),
            "<table border=\"1\"><tr><td align=\"left\">a</td><td align=\"left\">b</td></tr>"
            "<tr><td align=\"left\" colspan=\"2\">c</td></tr></table>");
}

}  // namespace
