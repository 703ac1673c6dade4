// What the editing maps bind, read from the maps without pressing a key.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "command.hpp"
#include "emacs.hpp"
#include "vi/vi_commands.hpp"

namespace quenlo {
namespace {

// The command the listing names for the key text, "unbound" when it lists none.
template <class T>
std::string boundTo(const KeyMap<T>& map, const std::string& key) {
  // Scans the listing in order and returns the first entry whose key text matches exactly.
  for (const BindingDescription& b : describeBindings(map)) {
    if (b.key == key) return b.command;
  }
  return "unbound";
}

using Expected = std::vector<std::pair<std::string, std::string>>;

template <class T>
void expectBindings(const KeyMap<T>& map, const Expected& expected) {
  // Each mismatch is reported with its key text, and a failed entry does not stop the later ones.
  for (const auto& [key, command] : expected) EXPECT_EQ(boundTo(map, key), command) << key;
}

TEST(KeyMapListing, EmacsMap) {
  // Keys are matched by their shown text. Printable characters share one listing entry, and ctrl-g
  // must have no entry at all.
  expectBindings(emacsCommands(), {
                                       {show(ctrlChar(U'a')), "moveToStart"},
                                       {show(simpleKey(Home{})), "moveToStart"},
                                       {show(ctrlChar(U'r')), "incrementalSearch Reverse"},
                                       {show(simpleChar(U'\t')), "completionCmd"},
                                       {show(metaChar(U'f')), "wordRight"},
                                       {show(simpleChar(U'\n')), "finish"},
                                       {show(ctrlChar(U'd')), "deleteCharOrEOF"},
                                       {"<printable character>", "insertChar"},
                                       {show(ctrlChar(U'g')), "unbound"},
                                   });
}

TEST(KeyMapListing, ViMaps) {
  // In insert mode escape enters command mode, and printable characters go through insertChars
  // rather than insertChar.
  expectBindings(vi::viInsertMap(), {
                                        {show(simpleChar(U'\x1b')), "enterCommandMode"},
                                        {show(simpleChar(U'\t')), "completionCmd"},
                                        {show(ctrlChar(U'w')), "wordErase"},
                                        {"<printable character>", "insertChars"},
                                    });
  // In command mode 0 moves to the start, while other digits such as 3 are listed as count digits;
  // q has no entry.
  expectBindings(vi::viCommandMap(), {
                                         {show(simpleChar(U'd')), "deletionCmd"},
                                         {show(simpleChar(U'c')), "deletionToInsertCmd"},
                                         {show(simpleChar(U'w')), "wordForward"},
                                         {show(simpleChar(U'.')), "repeatLastChange"},
                                         {show(simpleChar(U'0')), "moveToStart"},
                                         {show(simpleChar(U'3')), "count digit"},
                                         {show(simpleChar(U'i')), "insertFromCommandMode"},
                                         {show(simpleChar(U'q')), "unbound"},
                                     });
}

}  // namespace
}  // namespace quenlo
