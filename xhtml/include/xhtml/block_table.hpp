#pragma once
// Block layout of tables over cells of any type: cells are placed above and beside each
// other, and every cell's column and row span is worked out so that the grid comes out
// rectangular. Nothing here knows of XHTML.
//
// A table is a persistent tree of placements with its width and height stored, so
// placing tables never walks cells; the grid is produced only by getMatrix (or a caller
// of layout), in one pass without recursion along the table's size.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace xhtml::blocktable {

// A cell with its (column span, row span).
template <class A>
using PlacedCell = std::pair<A, std::pair<std::int64_t, std::int64_t>>;
// Placed cells, left to right.
template <class A>
using Row = std::vector<PlacedCell<A>>;
// Rows, top to bottom.
template <class A>
using Matrix = std::vector<Row<A>>;

// A layout with its extra spans fixed: given the rows that follow it, returns its own rows
// followed by those.
template <class A>
using PartialLayout = std::function<Matrix<A>(Matrix<A> following)>;
// Joins two partial layouts (the left or top one first) into one.
template <class A>
using RowJoiner = std::function<PartialLayout<A>(PartialLayout<A>, PartialLayout<A>)>;

template <class A>
class BlockTable;

template <class A>
BlockTable<A> single(A cell);
template <class A>
BlockTable<A> beside(const BlockTable<A>& left, const BlockTable<A>& right);
template <class A>
BlockTable<A> above(const BlockTable<A>& top, const BlockTable<A>& bottom);
template <class A>
BlockTable<A> combine(const BlockTable<A>& first, const BlockTable<A>& second, RowJoiner<A> join);

template <class A>
class BlockTable {
 public:
  std::int64_t width() const { return node_->width; }
  std::int64_t height() const { return node_->height; }

  // The table's own rows when it has to fill `extraColumns` more columns and `extraRows`
  // more rows than its own size (its right and bottom edge cells absorb them).
  Matrix<A> layout(std::int64_t extraColumns, std::int64_t extraRows) const;
  // The same, followed by the given rows.
  Matrix<A> layout(std::int64_t extraColumns, std::int64_t extraRows, Matrix<A> following) const {
    Matrix<A> rows = layout(extraColumns, extraRows);
    rows.insert(rows.end(), std::make_move_iterator(following.begin()), std::make_move_iterator(following.end()));
    return rows;
  }

 private:
  enum class Kind { Single, Beside, Above, Combine };
  struct Node {
    Kind kind;
    std::int64_t width;
    std::int64_t height;
    std::optional<A> cell;
    std::shared_ptr<const Node> first;
    std::shared_ptr<const Node> second;
    std::unique_ptr<const RowJoiner<A>> join;  // only for combine

    Node(Kind k, std::int64_t w, std::int64_t h) : kind(k), width(w), height(h) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Iterative: a stack of 10^6 rows is a chain that deep.
    ~Node() {
      std::vector<std::shared_ptr<const Node>> pending;
      auto detach = [&](const Node& n) {
        auto& mutableNode = const_cast<Node&>(n);  // only nodes nobody else holds
        if (mutableNode.first) pending.push_back(std::move(mutableNode.first));
        if (mutableNode.second) pending.push_back(std::move(mutableNode.second));
      };
      detach(*this);
      while (!pending.empty()) {
        std::shared_ptr<const Node> n = std::move(pending.back());
        pending.pop_back();
        if (n.use_count() == 1) detach(*n);
      }
    }
  };

  explicit BlockTable(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  static BlockTable join(Kind kind, const BlockTable& a, const BlockTable& b, RowJoiner<A> joiner = {});
  static void place(const Node& root, std::int64_t x, std::int64_t y, std::size_t rowOffset, Matrix<A>& m);

  friend BlockTable single<A>(A cell);
  friend BlockTable beside<A>(const BlockTable& left, const BlockTable& right);
  friend BlockTable above<A>(const BlockTable& top, const BlockTable& bottom);
  friend BlockTable combine<A>(const BlockTable& first, const BlockTable& second, RowJoiner<A> join);

  std::shared_ptr<const Node> node_;
};

// A table of width 1 and height 1.
template <class A>
BlockTable<A> single(A cell) {
  using T = BlockTable<A>;
  auto n = std::make_shared<typename T::Node>(T::Kind::Single, 1, 1);
  n->cell.emplace(std::move(cell));
  return T(std::move(n));
}

template <class A>
BlockTable<A> BlockTable<A>::join(Kind kind, const BlockTable& a, const BlockTable& b, RowJoiner<A> joiner) {
  const bool stacked = kind == Kind::Above;
  const std::int64_t w = stacked ? std::max(a.width(), b.width()) : a.width() + b.width();
  const std::int64_t h = stacked ? a.height() + b.height() : std::max(a.height(), b.height());
  auto n = std::make_shared<Node>(kind, w, h);
  n->first = a.node_;
  n->second = b.node_;
  if (joiner) n->join = std::make_unique<const RowJoiner<A>>(std::move(joiner));
  return BlockTable(std::move(n));
}

// The two side by side; the shorter one's bottom cells reach down to the taller one's
// bottom, and only the right one takes extra columns.
template <class A>
BlockTable<A> beside(const BlockTable<A>& left, const BlockTable<A>& right) {
  return BlockTable<A>::join(BlockTable<A>::Kind::Beside, left, right);
}

// The first on top of the second; the narrower one's right-edge cells widen, and only the
// bottom one takes extra rows.
template <class A>
BlockTable<A> above(const BlockTable<A>& top, const BlockTable<A>& bottom) {
  return BlockTable<A>::join(BlockTable<A>::Kind::Above, top, bottom);
}

// The two tables side by side in size (width w1 + w2, height the larger), their rows joined
// by `join`. The shorter table's extra row span grows by the difference of heights; only
// the second takes extra columns.
template <class A>
BlockTable<A> combine(const BlockTable<A>& first, const BlockTable<A>& second, RowJoiner<A> join) {
  return BlockTable<A>::join(BlockTable<A>::Kind::Combine, first, second, std::move(join));
}

template <class A>
Matrix<A> BlockTable<A>::layout(std::int64_t extraColumns, std::int64_t extraRows) const {
  Matrix<A> m(static_cast<std::size_t>(height()));
  place(*node_, extraColumns, extraRows, 0, m);
  return m;
}

// Places every cell straight into its row of m: a table's rows start at its row offset,
// the right table of a pair beside each other shares the left one's rows (its cells come
// after the left one's, since the left is placed first), and the bottom one of a stack
// starts below the top one. A work stack replaces recursion.
template <class A>
void BlockTable<A>::place(const Node& root, std::int64_t x, std::int64_t y, std::size_t rowOffset, Matrix<A>& m) {
  struct Work {
    const Node* node;
    std::int64_t x, y;
    std::size_t row;
  };
  std::vector<Work> stack{{&root, x, y, rowOffset}};
  auto rowAt = [&](std::size_t r) -> Row<A>& {
    if (r >= m.size()) m.resize(r + 1);  // only a joiner of the caller's own adds rows
    return m[r];
  };
  while (!stack.empty()) {
    const Work w = stack.back();
    stack.pop_back();
    const Node& n = *w.node;
    switch (n.kind) {
      case Kind::Single:
        rowAt(w.row).emplace_back(*n.cell, std::make_pair(w.x + 1, w.y + 1));
        break;
      case Kind::Beside: {
        const std::int64_t h1 = n.first->height, h2 = n.second->height;
        // Pushed in reverse: the left table is placed first.
        stack.push_back({n.second.get(), w.x, w.y + std::max<std::int64_t>(h1 - h2, 0), w.row});
        stack.push_back({n.first.get(), 0, w.y + std::max<std::int64_t>(h2 - h1, 0), w.row});
        break;
      }
      case Kind::Above: {
        const std::int64_t h1 = n.first->height;
        stack.push_back({n.second.get(), w.x + n.width - n.second->width, w.y, w.row + static_cast<std::size_t>(h1)});
        stack.push_back({n.first.get(), w.x + n.width - n.first->width, 0, w.row});
        break;
      }
      case Kind::Combine: {
        const std::int64_t h1 = n.first->height, h2 = n.second->height;
        auto partial = [](std::shared_ptr<const Node> sub, std::int64_t sx, std::int64_t sy) -> PartialLayout<A> {
          return [sub = std::move(sub), sx, sy](Matrix<A> following) {
            Matrix<A> rows(static_cast<std::size_t>(sub->height));
            place(*sub, sx, sy, 0, rows);
            rows.insert(rows.end(), std::make_move_iterator(following.begin()),
                        std::make_move_iterator(following.end()));
            return rows;
          };
        };
        PartialLayout<A> joined = (*n.join)(partial(n.first, 0, w.y + std::max<std::int64_t>(h2 - h1, 0)),
                                         partial(n.second, w.x, w.y + std::max<std::int64_t>(h1 - h2, 0)));
        Matrix<A> rows = joined(Matrix<A>{});
        for (std::size_t i = 0; i < rows.size(); ++i) {
          Row<A>& out = rowAt(w.row + i);
          out.insert(out.end(), std::make_move_iterator(rows[i].begin()), std::make_move_iterator(rows[i].end()));
        }
        break;
      }
    }
  }
}

// The grid: the layout with no extra spans. It has exactly `height` rows.
template <class A>
Matrix<A> getMatrix(const BlockTable<A>& t) {
  return t.layout(0, 0);
}

// ---- Text form ----------------------------------------------------------------------

namespace detail {
template <class A>
std::string showCell(const A& a) {
  if constexpr (std::is_arithmetic_v<A>) {
    return std::to_string(a);
  } else {
    return show(a);  // the cell type's own text form, found by argument-dependent lookup
  }
}
}  // namespace detail

template <class A>
concept ShowableCell = std::is_arithmetic_v<A> || requires(const A& a) {
  { show(a) } -> std::convertible_to<std::string>;
};

// The matrix in bracketed list notation without spaces, each entry as
// (cell,(column span,row span)), prepended to `rest`.
template <ShowableCell A>
std::string showsTable(const BlockTable<A>& t, std::string rest) {
  std::string out = "[";
  bool firstRow = true;
  for (const Row<A>& row : getMatrix(t)) {
    out += firstRow ? "[" : ",[";
    firstRow = false;
    bool firstCell = true;
    for (const auto& [cell, spans] : row) {
      out += firstCell ? "(" : ",(";
      firstCell = false;
      out += detail::showCell(cell);
      out += ",(" + std::to_string(spans.first) + "," + std::to_string(spans.second) + "))";
    }
    out += ']';
  }
  out += ']';
  return out + rest;
}

template <ShowableCell A>
std::string showTable(const BlockTable<A>& t) {
  return showsTable(t, {});
}

template <ShowableCell A>
std::string show(const BlockTable<A>& t) {
  return showTable(t);
}

template <ShowableCell A>
std::string showsPrec(int, const BlockTable<A>& t) {
  return showTable(t);
}

template <ShowableCell A>
std::string show(const std::vector<BlockTable<A>>& ts) {
  std::string out = "[";
  for (std::size_t i = 0; i < ts.size(); ++i) {
    if (i != 0) out += ',';
    out += showTable(ts[i]);
  }
  return out + "]";
}

}  // namespace xhtml::blocktable
