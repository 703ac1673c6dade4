// Building key maps: their tables, their values and the listing of their bindings.
// Run when a map is made, never per key.
#include <algorithm>

#include "command.hpp"
#include "key_order.hpp"

namespace quenlo::detail {

namespace {
// Gives the left column of a binding listing: the key's own name for a single-key row, and a
// placeholder for every other class.
std::string describeKeyClass(KeyClass match, const Key& key) {
  switch (match) {
    case KeyClass::OneKey: return show(key);
    case KeyClass::PrintableChar: return "<printable character>";
    case KeyClass::AnyKey: return "<any key>";
    case KeyClass::Custom: break;
  }
  // Custom rows break out of the switch and land here.
  return "<keys of its own>";
}

}  // namespace

// Splits the rows into single-key rows, kept as (key, row index) pairs for sorted search, and the
// indices of all other rows in row order.
KeyTable::KeyTable(std::vector<KeyRow> rows) : rows_(std::move(rows)) {
  for (std::uint32_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].match == KeyClass::OneKey) oneKeys_.emplace_back(rows_[i].key, i);
    else general_.push_back(i);
  }
  // A key bound by two rows answers with the first: rows of equal keys stay in row order.
  std::sort(oneKeys_.begin(), oneKeys_.end(), [](const auto& a, const auto& b) {
    // Keys that keyLess finds equal are ordered by row index, so the earliest row leads its run of
    // equals.
    if (keyLess(a, b)) return true;
    return !keyLess(b, a) && a.second < b.second;
  });
  // std::unique keeps the first pair of each run, so a key bound by rows 2 and 5 keeps only row 2.
  oneKeys_.erase(std::unique(oneKeys_.begin(), oneKeys_.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 oneKeys_.end());
}

// Applies f to every plain value now, and wraps each maker and each asked lookup so that f is
// applied to what they produce when they are called; each wrapper holds its own copy of f.
Rc<KeyValues> mapValues(const KeyValues& in, const KeptMap& f) {
  auto out = makeRc<KeyValues>();
  KeyValues& v = fresh(out);
  v.values.reserve(in.values.size());
  for (const auto& x : in.values) v.values.push_back(f(x));
  for (const auto& make : in.makers) v.makers.push_back([f, make](char32_t c) { return f(make(c)); });
  for (const auto& ask : in.asked) {
    v.asked.push_back([f, ask](const Key& k) -> std::optional<KeyConsumed<Rc<Counted>>> {
      auto found = ask(k);
      // A key the lookup does not take stays untaken; a taken one keeps its consumption and only
      // its value goes through f.
      if (!found) return std::nullopt;
      return KeyConsumed<Rc<Counted>>{found->consumption, f(found->value)};
    });
  }
  return out;
}

KeyMapCore::KeyMapCore() : KeyMapCore(std::vector<KeyRow>{}, makeRc<KeyValues>()) {}

KeyMapCore::KeyMapCore(std::vector<KeyRow> rows, Rc<KeyValues> values)
    : table_(makeRc<KeyTable>(std::move(rows))), values_(std::move(values)) {}

// Concatenates the maps' rows in the given order, so for a single key bound in several maps the
// table keeps the row of the earliest map.
KeyMapCore chooseFirst(const std::vector<const KeyMapCore*>& maps) {
  std::vector<KeyRow> rows;
  auto values = makeRc<KeyValues>();
  KeyValues& out = fresh(values);
  for (const KeyMapCore* km : maps) {
    const KeyValues& in = km->values();
    // A row's slot indexes one of three arrays, chosen by the row's kind, and is shifted by that
    // array's size before this map's entries are appended. For example, after a map with 2 plain
    // values, the next map's plain row at slot 0 moves to slot 2.
    const auto valuesBefore = static_cast<std::uint32_t>(out.values.size());
    const auto makersBefore = static_cast<std::uint32_t>(out.makers.size());
    const auto askedBefore = static_cast<std::uint32_t>(out.asked.size());
    for (KeyRow row : km->table().rows()) {
      if (row.match == KeyClass::Custom) row.slot += askedBefore;
      else if (row.madeFromChar) row.slot += makersBefore;
      else row.slot += valuesBefore;
      rows.push_back(row);
    }
    out.values.insert(out.values.end(), in.values.begin(), in.values.end());
    out.makers.insert(out.makers.end(), in.makers.begin(), in.makers.end());
    out.asked.insert(out.asked.end(), in.asked.begin(), in.asked.end());
  }
  return KeyMapCore(std::move(rows), std::move(values));
}

namespace {
// A table of one row, of the given class, over what `fill` puts in its values.
template <class Fill>
KeyMapCore singleRow(KeyClass match, Fill fill) {
  auto values = makeRc<KeyValues>();
  KeyRow row;
  row.match = match;
  fill(fresh(values), row);
  return KeyMapCore(std::vector<KeyRow>{row}, std::move(values));
}
}  // namespace

KeyMapCore oneRowCore(KeyClass match, Consumption consumption, const Key& key, Rc<Counted> value,
                      std::string_view name) {
  return singleRow(match, [&](KeyValues& values, KeyRow& row) {
    values.values.push_back(std::move(value));
    row.key = key;
    row.consumption = consumption;
    row.name = name;
  });
}

// madeFromChar makes chooseFirst offset this row's slot against the makers rather than the plain
// values.
KeyMapCore makerRowCore(KeyValues::Maker make) {
  return singleRow(KeyClass::PrintableChar, [&](KeyValues& values, KeyRow& row) {
    values.makers.push_back(std::move(make));
    row.madeFromChar = true;
  });
}

KeyMapCore customRowCore(KeyValues::Asked lookup) {
  return singleRow(KeyClass::Custom, [&](KeyValues& values, KeyRow&) { values.asked.push_back(std::move(lookup)); });
}

KeyMapCore namedCore(std::string_view name, const KeyMapCore& km) {
  std::vector<KeyRow> rows = km.table().rows();
  for (auto& row : rows) row.name = name;
  return KeyMapCore(std::move(rows), km.sharedValues());
}

// Lists rows in order and skips a single-key row whose key is already listed, matching the table's
// rule that the first row answers.
std::vector<BindingDescription> describeTable(const KeyTable& table) {
  std::vector<BindingDescription> out;
  std::vector<Key> seen;
  for (const KeyRow& row : table.rows()) {
    if (row.match == KeyClass::OneKey) {
      if (std::find(seen.begin(), seen.end(), row.key) != seen.end()) continue;
      seen.push_back(row.key);
    }
    out.push_back({describeKeyClass(row.match, row.key), std::string(row.name)});
  }
  return out;
}

}  // namespace quenlo::detail
