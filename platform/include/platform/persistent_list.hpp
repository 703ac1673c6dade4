#pragma once
// An immutable singly linked list whose tails are shared between versions.
// Prepending is O(1) and leaves the old list intact; destroying a long list is
// iterative, so a million elements do not exhaust the stack.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

template <class T>
class PList {
  struct Node;
  using NodePtr = std::shared_ptr<const Node>;

  struct Node {
    T head;
    mutable NodePtr tail;  // emptied only by the destructor below
    Node(T h, NodePtr t) : head(std::move(h)), tail(std::move(t)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() {
      // Unlink tails we own alone before they are destroyed recursively.
      NodePtr next = std::move(tail);
      while (next && next.use_count() == 1) {
        NodePtr after = std::move(next->tail);
        next = std::move(after);
      }
    }
  };

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    reference operator*() const { return node_->head; }
    pointer operator->() const { return &node_->head; }
    const_iterator& operator++() {
      node_ = node_->tail.get();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& o) const { return node_ == o.node_; }

   private:
    friend class PList;
    explicit const_iterator(const Node* n) : node_(n) {}
    const Node* node_ = nullptr;
  };
  using iterator = const_iterator;
  using value_type = T;

  PList() = default;
  PList(std::initializer_list<T> items) {
    for (auto it = std::rbegin(items); it != std::rend(items); ++it) *this = cons(*it);
  }
  // Builds a list holding [first, last) in order.
  template <class It>
  static PList fromRange(It first, It last) {
    std::vector<T> items(first, last);
    PList out;
    for (auto it = items.rbegin(); it != items.rend(); ++it) out = out.cons(std::move(*it));
    return out;
  }

  bool empty() const { return !node_; }
  const T& front() const { return node_->head; }
  PList tail() const { return PList(node_->tail); }
  PList cons(T value) const { return PList(std::make_shared<const Node>(std::move(value), node_)); }

  // O(n): the list is not indexed.
  std::size_t size() const {
    std::size_t n = 0;
    for (const Node* p = node_.get(); p; p = p->tail.get()) ++n;
    return n;
  }

  const_iterator begin() const { return const_iterator(node_.get()); }
  const_iterator end() const { return const_iterator(); }

  // True when both lists are the very same nodes (used to show sharing).
  bool sharesWith(const PList& other) const { return node_ == other.node_; }

  friend bool operator==(const PList& a, const PList& b) {
    const Node* p = a.node_.get();
    const Node* q = b.node_.get();
    while (p && q) {
      if (p == q) return true;
      if (!(p->head == q->head)) return false;
      p = p->tail.get();
      q = q->tail.get();
    }
    return p == q;
  }

 private:
  explicit PList(NodePtr n) : node_(std::move(n)) {}
  NodePtr node_;
};

}  // namespace platform
