#pragma once
// The user's preferences: one record that tunes the line editor, and the reader of the
// preferences file (one "key: value" setting a line, in the text coding of the user's
// locale). A host may read its own file with readPrefs and hand the record to a run.
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "quenlo/keys.hpp"

#pragma GCC visibility push(default)
namespace quenlo {

enum class BellStyle { NoBell, VisualBell, AudibleBell };
enum class EditMode { Vi, Emacs };
enum class HistoryDuplicates { AlwaysAdd, IgnoreConsecutive, IgnoreAll };
enum class CompletionType { ListCompletion, MenuCompletion };

// An extra input sequence: on the terminal named (any terminal when absent),
// `sequence` (UTF-8) is read as `key`.
struct CustomKeySequence {
  std::optional<std::string> terminal;
  std::string sequence;
  Key key;
  friend bool operator==(const CustomKeySequence&, const CustomKeySequence&) = default;
};

// Value-initialised, the record holds the defaults.
struct Prefs {
  BellStyle bellStyle = BellStyle::AudibleBell;
  EditMode editMode = EditMode::Emacs;
  std::optional<std::int64_t> maxHistorySize = 100;
  HistoryDuplicates historyDuplicates = HistoryDuplicates::AlwaysAdd;
  CompletionType completionType = CompletionType::ListCompletion;
  bool completionPaging = true;
  std::optional<std::int64_t> completionPromptLimit = 100;
  bool listCompletionsImmediately = true;
  // A key read from the terminal stands for the keys it is bound to.
  std::map<Key, std::vector<Key>> customBindings;
  // The entry of the file's last "keyseq" line first.
  std::vector<CustomKeySequence> customKeySequences;

  friend bool operator==(const Prefs&, const Prefs&) = default;
};

inline const Prefs defaultPrefs{};

// Reads the preferences file; a file that cannot be read gives `defaultPrefs`, and a
// line that does not parse leaves the settings of the lines before it.
Prefs readPrefs(const std::string& path);

// The keys `key` stands for under the user's bindings (the key itself when unbound).
std::vector<Key> lookupKeyBinding(const Key& key, const Prefs& prefs);

// Printed forms: an enumeration prints as its value's name.
std::string show(BellStyle v);
std::string show(EditMode v);
std::string show(HistoryDuplicates v);
std::string show(CompletionType v);
std::string showsPrec(int prec, const Prefs& p);
std::string show(const Prefs& p);
std::string show(const std::vector<Prefs>& ps);

std::ostream& operator<<(std::ostream& os, BellStyle v);
std::ostream& operator<<(std::ostream& os, EditMode v);
std::ostream& operator<<(std::ostream& os, HistoryDuplicates v);
std::ostream& operator<<(std::ostream& os, CompletionType v);
std::ostream& operator<<(std::ostream& os, const Prefs& p);

}  // namespace quenlo
#pragma GCC visibility pop
