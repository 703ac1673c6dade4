#pragma once
// Turning the characters a terminal sends into keys: the table of known sequences
// for one read, reading one burst of input, and decoding a burst.
#include <termios.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/posix/handles.hpp"
#include "backend/posix/tree_map.hpp"
#include "keys.hpp"
#include "prefs.hpp"

namespace quenlo {

using KeySequence = std::pair<std::u32string, Key>;
using KeyTrie = TreeMap<char32_t, Key>;

// The built-in sequences: arrows, backspace, and three forms each of control-left
// and control-right.
const std::vector<KeySequence>& ansiKeys();

// Decodes one burst. An ESC that starts no known sequence adds meta to the key
// after it (a final ESC is the ESC key itself); any other character is its own key.
// Linear in the input, with constant stack.
std::vector<Key> lexKeys(const KeyTrie& trie, std::u32string_view input);

// The terminal's erase character as Backspace and its kill character as KillLine,
// each when the terminal has one. Fails with an IOError when fd is no terminal.
std::vector<KeySequence> terminalControlKeys(int fd);
// The same from attributes read already.
std::vector<KeySequence> terminalControlKeys(const termios& attributes);

// The preferences' custom sequences for the terminal named by TERM (unset: "") and
// for any terminal, in the preferences' order. Empty sequences are left out.
std::vector<KeySequence> getCustomKeySeqs(const Prefs& prefs);

// Inserts each list in turn, so later sources win for the same sequence.
KeyTrie keyTrieFrom(const std::vector<const std::vector<KeySequence>*>& sources);

// The trie for one read: the built-in table, then the renderer's sequences, then the
// terminal's control keys, then the user's sequences.
KeyTrie getKeySequences(const platform::Handle& in, const std::vector<KeySequence>& rendererKeys,
                        const Prefs& prefs);
// The same from the input's attributes read already.
KeyTrie getKeySequences(const termios& attributes, const std::vector<KeySequence>& rendererKeys,
                        const Prefs& prefs);

// The trie of each read on one terminal, built again only when what it is made of
// changed since the read before (the terminal's erase and kill characters, TERM, the
// user's sequences): most reads share one trie. Safe to use from any
// thread.
class KeyTrieCache {
 public:
  explicit KeyTrieCache(std::vector<KeySequence> rendererKeys) : rendererKeys_(std::move(rendererKeys)) {}
  // What getKeySequences gives for these attributes and preferences.
  KeyTrie trieFor(const termios& attributes, const Prefs& prefs);

 private:
  const std::vector<KeySequence> rendererKeys_;
  std::mutex mutex_;
  // What trie_ was built from: the control characters, TERM and the user's sequences.
  bool built_ = false;
  cc_t erase_ = 0;
  cc_t kill_ = 0;
  std::string term_;
  std::vector<CustomKeySequence> custom_;
  KeyTrie trie_;
};

// One character, waiting for it, then every character available at once. A failure
// or the end of input after the first character ends the burst; the next read meets it.
std::u32string getBlockOfChars(platform::Handle& in);

std::vector<std::string> mapLines(const KeyTrie& trie);
std::string showsPrec(int prec, const KeyTrie& trie);
std::string show(const KeyTrie& trie);

}  // namespace quenlo
