// Decoding a burst of terminal input into keys, with the built-in sequences and a few
// custom ones drawn from the input, checked against a model written from the rules of
// the decoder: the trie walk prefers the longer path and never falls back, and an ESC
// that starts no known sequence puts meta on the key after it.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/posix/key_decoding.hpp"
#include "fuzz_support.hpp"
#include "platform/utf8.hpp"

namespace {

using quenlo::Key;
using quenlo::KeySequence;

constexpr char32_t kEsc = 0x1B;

// A small alphabet, so that custom sequences overlap the built-in ones and each other.
constexpr char32_t kAlphabet[] = {kEsc, U'[', U'D', U'C', U'1', U';', U'5', U'O', U'a', U'b', 0x08, 0x7F};

Key someKey(fuzz::Input& in) {
  switch (in.below(4)) {
    case 0: return quenlo::simpleChar(U'x' + in.below(3));
    case 1: return quenlo::metaChar(U'y');
    case 2: return Key{quenlo::noModifier, quenlo::FunKey{static_cast<std::int64_t>(in.below(20))}};
    default: return Key{quenlo::Modifier{true, false, false}, quenlo::UpKey{}};
  }
}

// The sequences as a table: later entries win, and `nodes` holds every prefix of every
// sequence, which is what the trie's nodes are.
struct Model {
  std::map<std::u32string, Key> values;
  std::set<std::u32string> nodes;

  void add(const std::vector<KeySequence>& seqs) {
    for (const auto& [seq, key] : seqs) {
      values.insert_or_assign(seq, key);
      for (std::size_t n = 1; n <= seq.size(); ++n) nodes.insert(seq.substr(0, n));
    }
  }
  bool hasChildren(const std::u32string& node) const {
    auto it = nodes.upper_bound(node);
    return it != nodes.end() && it->compare(0, node.size(), node) == 0;
  }
  // The key found at `from` and its length: descend while there is input and a child;
  // a value counts only where the walk stops.
  std::optional<std::pair<Key, std::size_t>> lookup(const std::u32string& input, std::size_t from) const {
    std::u32string path;
    for (std::size_t i = from; i < input.size(); ++i) {
      path.push_back(input[i]);
      if (!nodes.count(path)) return std::nullopt;
      bool atEnd = i + 1 == input.size();
      if (atEnd || !hasChildren(path)) {
        auto v = values.find(path);
        if (v == values.end()) return std::nullopt;
        return std::pair{v->second, path.size()};
      }
    }
    return std::nullopt;
  }
  std::vector<Key> lex(const std::u32string& input) const {
    std::vector<Key> out;
    bool meta = false;  // an ESC before this position started no sequence
    auto emit = [&](Key k) {
      if (meta) k = quenlo::metaKey(k);
      meta = false;
      out.push_back(k);
    };
    for (std::size_t i = 0; i < input.size();) {
      if (auto found = lookup(input, i)) {
        emit(found->first);
        i += found->second;
      } else if (input[i] == kEsc && i + 1 < input.size()) {
        meta = true;
        ++i;
      } else {
        emit(quenlo::simpleChar(input[i]));
        ++i;
      }
    }
    return out;
  }
};

std::string describe(const std::u32string& burst) { return fuzz::quoted(platform::toUtf8(burst)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  std::vector<KeySequence> custom;
  for (std::size_t n = in.below(4); n > 0; --n) {
    std::u32string seq;
    for (std::size_t len = in.below(3) + 1; len > 0; --len) seq.push_back(kAlphabet[in.below(std::size(kAlphabet))]);
    custom.emplace_back(seq, someKey(in));
  }
  // The rest is the burst: bytes below 0x80 in the alphabet's terms half of the time, so
  // sequences are met often, and plain UTF-8 otherwise.
  std::u32string burst;
  if (in.flag()) {
    std::string rest = in.rest();
    for (unsigned char b : rest) burst.push_back(b < 0x80 ? kAlphabet[b % std::size(kAlphabet)] : b);
  } else {
    burst = platform::decodeUtf8(in.rest());
  }

  quenlo::KeyTrie trie = quenlo::keyTrieFrom({&quenlo::ansiKeys(), &custom});
  std::vector<Key> keys = quenlo::lexKeys(trie, burst);
  if constexpr (fuzz::mutant) {
    if (keys.size() > 1) keys.erase(keys.begin() + 1);
  }

  Model model;
  model.add(quenlo::ansiKeys());
  model.add(custom);
  std::vector<Key> expected = model.lex(burst);
  fuzz::check(keys == expected, "lexKeys agrees with the model",
              describe(burst) + " gives " + quenlo::show(keys) + ", model " + quenlo::show(expected));
  return 0;
}
