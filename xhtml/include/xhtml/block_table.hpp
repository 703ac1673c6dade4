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
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)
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

// A cell of a table referenced in place, with its spans.
template <class A>
struct CellRef {
  const A* cell;
  std::int64_t colspan;
  std::int64_t rowspan;
};

// The grid with every cell referenced rather than copied; valid while the table lives.
// Cells that a joiner of the caller's own made are kept here.
template <class A>
struct PlacedCells {
  std::vector<std::vector<CellRef<A>>> rows;
  std::deque<A> joined;
};

template <class A>
class BlockTable {
 public:
  std::int64_t width() const { return node_->width; }
  std::int64_t height() const { return node_->height; }

  // The table's own rows when it has to fill `extraColumns` more columns and `extraRows`
  // more rows than its own size (its right and bottom edge cells absorb them).
  Matrix<A> layout(std::int64_t extraColumns, std::int64_t extraRows) const {
    MatrixSink sink{Matrix<A>(static_cast<std::size_t>(height()))};
    place(*node_, extraColumns, extraRows, 0, sink);
    return std::move(sink.m);
  }
  // The same, followed by the given rows.
  Matrix<A> layout(std::int64_t extraColumns, std::int64_t extraRows, Matrix<A> following) const {
    Matrix<A> rows = layout(extraColumns, extraRows);
    rows.insert(rows.end(), std::make_move_iterator(following.begin()), std::make_move_iterator(following.end()));
    return rows;
  }
  // The grid (no extra spans) without copying the cells.
  PlacedCells<A> placedCells() const {
    RefSink sink;
    sink.out.rows.resize(static_cast<std::size_t>(height()));
    place(*node_, 0, 0, 0, sink);
    return std::move(sink.out);
  }

 private:
  enum class Kind { Single, Beside, Above, Combine };
  struct Node {
    Kind kind;
    std::int64_t width;
    std::int64_t height;
    Node(Kind k, std::int64_t w, std::int64_t h) : kind(k), width(w), height(h) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
  };
  struct SingleNode : Node {
    A cell;
    explicit SingleNode(A a) : Node(Kind::Single, 1, 1), cell(std::move(a)) {}
  };
  struct PairNode : Node {
    std::shared_ptr<const Node> first;
    std::shared_ptr<const Node> second;
    std::unique_ptr<const RowJoiner<A>> join;  // only for combine

    PairNode(Kind k, std::int64_t w, std::int64_t h) : Node(k, w, h) {}
    // Iterative: a stack of 10^6 rows is a chain that deep.
    ~PairNode() {
      std::vector<std::shared_ptr<const Node>> pending;
      auto detach = [&](const PairNode& n) {
        auto& mutableNode = const_cast<PairNode&>(n);  // only nodes nobody else holds
        pending.push_back(std::move(mutableNode.first));
        pending.push_back(std::move(mutableNode.second));
      };
      if (first.use_count() == 1 || second.use_count() == 1) detach(*this);
      while (!pending.empty()) {
        std::shared_ptr<const Node> n = std::move(pending.back());
        pending.pop_back();
        if (n && n.use_count() == 1 && n->kind != Kind::Single) detach(static_cast<const PairNode&>(*n));
      }
    }
  };

  // Where placed cells go: copied into a matrix, or referenced.
  struct MatrixSink {
    Matrix<A> m;
    Row<A>& row(std::size_t r) {
      if (r >= m.size()) m.resize(r + 1);  // only a joiner of the caller's own adds rows
      return m[r];
    }
    void cell(std::size_t r, const A& a, std::int64_t c, std::int64_t rs) { row(r).emplace_back(a, std::make_pair(c, rs)); }
    void joinedRow(std::size_t r, Row<A>&& cells) {
      Row<A>& out = row(r);
      out.insert(out.end(), std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
    }
  };
  struct RefSink {
    PlacedCells<A> out;
    std::vector<CellRef<A>>& row(std::size_t r) {
      if (r >= out.rows.size()) out.rows.resize(r + 1);
      return out.rows[r];
    }
    void cell(std::size_t r, const A& a, std::int64_t c, std::int64_t rs) { row(r).push_back({&a, c, rs}); }
    void joinedRow(std::size_t r, Row<A>&& cells) {
      for (auto& [a, spans] : cells) {
        out.joined.push_back(std::move(a));
        row(r).push_back({&out.joined.back(), spans.first, spans.second});
      }
    }
  };

  explicit BlockTable(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  static BlockTable join(Kind kind, const BlockTable& a, const BlockTable& b, RowJoiner<A> joiner = {});
  template <class Sink>
  static void place(const Node& root, std::int64_t x, std::int64_t y, std::size_t rowOffset, Sink& sink);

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
  return T(std::make_shared<const typename T::SingleNode>(std::move(cell)));
}

template <class A>
BlockTable<A> BlockTable<A>::join(Kind kind, const BlockTable& a, const BlockTable& b, RowJoiner<A> joiner) {
  const bool stacked = kind == Kind::Above;
  const std::int64_t w = stacked ? std::max(a.width(), b.width()) : a.width() + b.width();
  const std::int64_t h = stacked ? a.height() + b.height() : std::max(a.height(), b.height());
  auto n = std::make_shared<PairNode>(kind, w, h);
  n->first = a.node_;
  n->second = b.node_;
  if (joiner) n->join = std::make_unique<const RowJoiner<A>>(std::move(joiner));
  return BlockTable(std::shared_ptr<const Node>(std::move(n)));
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

// Places every cell straight into its row: a table's rows start at its row offset, the
// right table of a pair beside each other shares the left one's rows (its cells come after
// the left one's, since the left is placed first), and the bottom one of a stack starts
// below the top one. A work stack replaces recursion.
template <class A>
template <class Sink>
void BlockTable<A>::place(const Node& root, std::int64_t x, std::int64_t y, std::size_t rowOffset, Sink& sink) {
  struct Work {
    const Node* node;
    std::int64_t x, y;
    std::size_t row;
  };
  std::vector<Work> stack{{&root, x, y, rowOffset}};
  while (!stack.empty()) {
    const Work w = stack.back();
    stack.pop_back();
    if (w.node->kind == Kind::Single) {
      sink.cell(w.row, static_cast<const SingleNode*>(w.node)->cell, w.x + 1, w.y + 1);
      continue;
    }
    const auto& n = static_cast<const PairNode&>(*w.node);
    const std::int64_t h1 = n.first->height, h2 = n.second->height;
    switch (n.kind) {
      case Kind::Beside:
        // Pushed in reverse: the left table is placed first.
        stack.push_back({n.second.get(), w.x, w.y + std::max<std::int64_t>(h1 - h2, 0), w.row});
        stack.push_back({n.first.get(), 0, w.y + std::max<std::int64_t>(h2 - h1, 0), w.row});
        break;
      case Kind::Above:
        stack.push_back({n.second.get(), w.x + n.width - n.second->width, w.y, w.row + static_cast<std::size_t>(h1)});
        stack.push_back({n.first.get(), w.x + n.width - n.first->width, 0, w.row});
        break;
      default: {  // combine, with a joiner of the caller's own
        auto partial = [](std::shared_ptr<const Node> sub, std::int64_t sx, std::int64_t sy) -> PartialLayout<A> {
          return [sub = std::move(sub), sx, sy](Matrix<A> following) {
            MatrixSink own{Matrix<A>(static_cast<std::size_t>(sub->height))};
            place(*sub, sx, sy, 0, own);
            own.m.insert(own.m.end(), std::make_move_iterator(following.begin()),
                         std::make_move_iterator(following.end()));
            return std::move(own.m);
          };
        };
        PartialLayout<A> joined = (*n.join)(partial(n.first, 0, w.y + std::max<std::int64_t>(h2 - h1, 0)),
                                            partial(n.second, w.x, w.y + std::max<std::int64_t>(h1 - h2, 0)));
        Matrix<A> rows = joined(Matrix<A>{});
        for (std::size_t i = 0; i < rows.size(); ++i) sink.joinedRow(w.row + i, std::move(rows[i]));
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
#pragma GCC visibility pop
