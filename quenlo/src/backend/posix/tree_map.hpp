#pragma once
// A persistent trie over sequences, with a value possible at every node: the table
// that turns the characters of a key press into the key.
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quenlo {

template <class K, class V>
class TreeMap {
 public:
  struct Entry;
  using Map = std::map<K, Entry>;

  TreeMap() = default;

  bool empty() const { return !map_ || map_->empty(); }
  const Map& entries() const {
    static const Map none;
    return map_ ? *map_ : none;
  }
  // The entry for the element k, or null.
  const Entry* find(const K& k) const {
    if (!map_) return nullptr;
    auto it = map_->find(k);
    return it == map_->end() ? nullptr : &it->second;
  }

  // The trie with `value` at the node reached by `seq`; unchanged branches are shared.
  // A later insertion of the same sequence replaces the value and keeps the children.
  TreeMap insert(std::span<const K> seq, V value) const {
    if (seq.empty()) throw std::invalid_argument("Can't insert empty list into a treemap!");
    auto copy = std::make_shared<Map>(entries());
    auto [it, fresh] = copy->try_emplace(seq.front());
    Entry& e = it->second;
    if (seq.size() == 1) {
      e.value = std::move(value);
    } else {
      e.child = e.child.insert(seq.subspan(1), std::move(value));
    }
    return TreeMap(std::move(copy));
  }

 private:
  explicit TreeMap(std::shared_ptr<const Map> m) : map_(std::move(m)) {}
  std::shared_ptr<const Map> map_;
};

template <class K, class V>
struct TreeMap<K, V>::Entry {
  std::optional<V> value;
  TreeMap child;
};

template <class K, class V>
TreeMap<K, V> insertIntoTree(std::span<const K> seq, V value, const TreeMap<K, V>& tree) {
  return tree.insert(seq, std::move(value));
}

// A value found for a prefix of the input, and how many elements that prefix has.
// The walk prefers the longer path: once a node with children matches, the rest of
// the input must match below it, with no fall back to the shorter sequence.
template <class K, class V>
std::optional<std::pair<V, std::size_t>> lookupChars(const TreeMap<K, V>& tree, std::span<const K> input) {
  const TreeMap<K, V>* node = &tree;
  for (std::size_t pos = 0; pos < input.size(); ++pos) {
    const auto* e = node->find(input[pos]);
    if (!e) return std::nullopt;
    bool restEmpty = pos + 1 == input.size();
    if (e->value && (restEmpty || e->child.empty())) return std::pair<V, std::size_t>(*e->value, pos + 1);
    node = &e->child;
  }
  return std::nullopt;
}

// The trie as indented lines for debugging: an element, its value and its children
// one blank further in. showK and showV give the printed forms.
template <class K, class V, class ShowK, class ShowV>
std::vector<std::string> mapLines(const TreeMap<K, V>& tree, const ShowK& showK, const ShowV& showV) {
  std::vector<std::string> out;
  for (const auto& [k, e] : tree.entries()) {
    out.push_back(showK(k));
    out.push_back(" " + (e.value ? "Just " + showV(*e.value) : std::string("Nothing")));
    for (const std::string& line : mapLines(e.child, showK, showV)) out.push_back(" " + line);
  }
  return out;
}

// The record form: TreeMap (fromList [(k,(Just v,TreeMap (fromList []))),...]), in
// parentheses at argument precedence. showK and showV take a precedence.
template <class K, class V, class ShowK, class ShowV>
std::string showsPrecTreeMap(int prec, const TreeMap<K, V>& tree, const ShowK& showK, const ShowV& showV) {
  std::string out = "TreeMap (fromList [";
  bool first = true;
  for (const auto& [k, e] : tree.entries()) {
    if (!first) out += ',';
    first = false;
    out += '(' + showK(0, k) + ",(";
    out += e.value ? "Just " + showV(11, *e.value) : std::string("Nothing");
    out += ',' + showsPrecTreeMap(0, e.child, showK, showV) + "))";
  }
  out += "])";
  return prec > 10 ? '(' + out + ')' : out;
}

}  // namespace quenlo
