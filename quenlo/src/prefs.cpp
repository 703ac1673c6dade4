/*
 * Reads the preferences file as lines of "key: value". Each key is matched without regard to case
 * against a table of setters, and unknown keys are ignored. ValueReader parses values in the
 * host's literal syntax (enumeration names, True/False, Nothing/Just n, string literals with
 * escapes, all optionally parenthesised). A value that does not read leaves its field at its
 * current value, and a missing or unreadable file yields defaultPrefs. The same syntax is used to
 * print Prefs, and readValue lets callers parse a single enumeration value or a list of them.
 */
#include "prefs.hpp"

#include <array>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "history.hpp"
#include "platform/show.hpp"
#include "platform/show_list.hpp"
#include "platform/text_encoding.hpp"
#include "platform/unicode.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace {

// --- reading values: the host's literal syntax, as far as preferences use it -----

bool isIdentStart(char32_t c) {
  using platform::GeneralCategory;
  // An identifier starts with an underscore or a character whose category is at or before
  // OtherLetter.
  return c == U'_' || platform::generalCategory(c) <= GeneralCategory::OtherLetter;
}
// An apostrophe may continue an identifier but cannot start one.
bool isIdentChar(char32_t c) { return c == U'_' || c == U'\'' || platform::isAlphaNum(c); }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// For the first 32 entries, the index is the code the name stands for. escape() maps SP and DEL,
// at 32 and 33, to their codes separately.
constexpr std::array<std::u32string_view, 34> kAsciiNames = {
    U"NUL", U"SOH", U"STX", U"ETX", U"EOT", U"ENQ", U"ACK", U"BEL", U"BS",  U"HT",  U"LF",  U"VT",
    U"FF",  U"CR",  U"SO",  U"SI",  U"DLE", U"DC1", U"DC2", U"DC3", U"DC4", U"NAK", U"SYN", U"ETB",
    U"CAN", U"EM",  U"SUB", U"ESC", U"FS",  U"GS",  U"RS",  U"US",  U"SP",  U"DEL"};

// Reads one value from the front of a text; what follows the value is not looked at.
class ValueReader {
 public:
  // The reader keeps only a view, so the text must outlive it.
  explicit ValueReader(std::u32string_view text) : s_(text) {}

  // A value inside any number of balanced parentheses. `inner` gets the number of
  // parentheses around it (a negative number needs at least one).
  template <class F>
  auto parenthesised(F inner) -> decltype(inner(0)) {
    // For "( (True) )" the loop consumes two "(" and gives depth 2, and the closing loop then
    // needs two ")". Leading space is skipped even when there are no parentheses.
    std::size_t depth = 0;
    for (skipSpace(); at(U'('); skipSpace()) {
      ++pos_;
      ++depth;
    }
    auto value = inner(depth);
    // A failed inner read skips the closing check and returns the empty result unchanged.
    for (std::size_t k = 0; value && k < depth; ++k) {
      skipSpace();
      if (!at(U')')) return std::nullopt;
      ++pos_;
    }
    return value;
  }

  std::u32string_view identifier() {
    // When no identifier starts here, the result is an empty view, and no name in the tables is
    // empty.
    if (pos_ >= s_.size() || !isIdentStart(s_[pos_])) return {};
    std::size_t start = pos_++;
    while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  template <class E, std::size_t N>
  std::optional<E> enumeration(const std::array<std::u32string_view, N>& names) {
    // The value is the index of the matching name, so each names array must list the enum's values
    // in order. The identifier is read greedily, so "TrueX" matches nothing.
    return parenthesised([&](std::size_t) -> std::optional<E> {
      std::u32string_view word = identifier();
      for (std::size_t i = 0; i < N; ++i) {
        if (word == names[i]) return static_cast<E>(i);
      }
      return std::nullopt;
    });
  }

  // "[", values separated by ",", "]".
  template <class E, std::size_t N>
  std::optional<std::vector<E>> enumerationList(const std::array<std::u32string_view, N>& names) {
    return parenthesised([&](std::size_t) -> std::optional<std::vector<E>> {
      // Spaces before "[" were already skipped by parenthesised. "[ ]" reads as an empty list,
      // while "[a,]" fails because an element must follow each comma.
      if (!at(U'[')) return std::nullopt;
      ++pos_;
      std::vector<E> out;
      skipSpace();
      if (at(U']')) {
        ++pos_;
        return out;
      }
      for (;;) {
        std::optional<E> v = enumeration<E>(names);
        if (!v) return std::nullopt;
        out.push_back(*v);
        skipSpace();
        if (at(U']')) {
          ++pos_;
          return out;
        }
        if (!at(U',')) return std::nullopt;
        ++pos_;
      }
    });
  }

  std::optional<bool> boolean() {
    // False is at index 0 and True at index 1, so the index converts directly to the bool.
    static constexpr std::array<std::u32string_view, 2> names = {U"False", U"True"};
    return enumeration<bool>(names);
  }

  // "Nothing" or "Just" and an integer; the outer optional is whether it read.
  std::optional<std::optional<std::int64_t>> maybeInteger() {
    return parenthesised([&](std::size_t) -> std::optional<std::optional<std::int64_t>> {
      std::u32string_view word = identifier();
      // An engaged outer optional holding an empty inner one means the text said Nothing.
      if (word == U"Nothing") return std::optional<std::int64_t>();
      if (word != U"Just") return std::nullopt;
      // A minus sign is accepted only inside parentheses: "Just (-3)" reads, but "Just -3" does
      // not.
      std::optional<std::int64_t> n = parenthesised([&](std::size_t depth) { return integer(depth > 0); });
      if (!n) return std::nullopt;
      return std::optional<std::int64_t>(*n);
    });
  }

  std::optional<std::u32string> stringLiteral() {
    return parenthesised([&](std::size_t) -> std::optional<std::u32string> {
      if (!at(U'"')) return std::nullopt;
      ++pos_;
      std::u32string out;
      while (pos_ < s_.size() && s_[pos_] != U'"') {
        if (s_[pos_] != U'\\') {
          out.push_back(s_[pos_++]);
          continue;
        }
        ++pos_;
        // The escape "\&" adds nothing to the string.
        if (at(U'&')) {  // separates a numeric escape from a digit; stands for nothing
          ++pos_;
          continue;
        }
        std::optional<char32_t> c = escape();
        if (!c) return std::nullopt;
        out.push_back(*c);
      }
      // A string with no closing quote does not read.
      if (!at(U'"')) return std::nullopt;
      ++pos_;
      return out;
    });
  }

 private:
  bool at(char32_t c) const { return pos_ < s_.size() && s_[pos_] == c; }

  void skipSpace() {
    while (pos_ < s_.size() && platform::isSpace(s_[pos_])) ++pos_;
  }

  // Decimal digits, in the signed 64-bit range; a number run into letters, digits or a
  // fraction is a different token and does not read.
  std::optional<std::int64_t> integer(bool mayBeNegative) {
    bool negative = false;
    // Space may follow the minus sign, so "- 5" reads as -5.
    if (mayBeNegative && at(U'-')) {
      ++pos_;
      skipSpace();
      negative = true;
    }
    // The limit is 2^63, so that -9223372036854775808 can read; a positive value above the int64
    // maximum is rejected further on.
    std::optional<std::uint64_t> magnitude = digits(10, std::uint64_t{1} << 63);
    // Letters right after the digits are text after the value, ignored like any other;
    // a decimal fraction is no integer.
    const bool fraction = pos_ + 1 < s_.size() && s_[pos_] == U'.' && isDigit(s_[pos_ + 1]);
    if (!magnitude || fraction) return std::nullopt;
    // The unsigned subtraction wraps, and the conversion gives the negative value; a magnitude of
    // 2^63 becomes the int64 minimum.
    if (negative) return static_cast<std::int64_t>(0 - *magnitude);
    if (*magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
  }

  // A run of digits in `base` whose value does not exceed `limit`.
  std::optional<std::uint64_t> digits(unsigned base, std::uint64_t limit) {
    auto digitValue = [base](char32_t c) -> std::optional<unsigned> {
      unsigned v;
      if (isDigit(c)) {
        v = static_cast<unsigned>(c - U'0');
      } else if (c >= U'a' && c <= U'f') {
        v = static_cast<unsigned>(c - U'a' + 10);
      } else if (c >= U'A' && c <= U'F') {
        v = static_cast<unsigned>(c - U'A' + 10);
      } else {
        return std::nullopt;
      }
      // Letters a to f are accepted as digits only when base is 16; in base 10 they end the run.
      return v < base ? std::optional<unsigned>(v) : std::nullopt;
    };
    std::size_t start = pos_;
    std::uint64_t value = 0;
    bool fits = true;
    for (; pos_ < s_.size(); ++pos_) {
      std::optional<unsigned> d = digitValue(s_[pos_]);
      if (!d) break;
      // This keeps value * base + d within limit. With limit 255, value 25 and d 6 fails
      // ((255-6)/10 = 24), while d 5 passes and gives 255. After an overflow the rest of the run
      // is still consumed before the whole run is rejected.
      fits = fits && value <= (limit - *d) / base;
      if (fits) value = value * base + *d;
    }
    if (pos_ == start || !fits) return std::nullopt;
    return value;
  }

  // The character an escape stands for; the backslash is already taken.
  std::optional<char32_t> escape() {
    if (pos_ >= s_.size()) return std::nullopt;
    char32_t c = s_[pos_];
    static constexpr std::u32string_view kSingle = U"abfnrtv\\\"'";
    static constexpr std::u32string_view kMeaning = U"\a\b\f\n\r\t\v\\\"'";
    if (std::size_t i = kSingle.find(c); i != std::u32string_view::npos) {
      ++pos_;
      return kMeaning[i];
    }
    // "\^A" gives 1 and "\^[" gives 27: the character after the caret minus '@'.
    if (c == U'^' && pos_ + 1 < s_.size() && s_[pos_ + 1] >= U'@' && s_[pos_ + 1] <= U'_') {
      pos_ += 2;
      return s_[pos_ - 1] - U'@';
    }
    std::optional<std::uint64_t> code;
    if (isDigit(c)) {
      // A decimal escape reads all its digits, so "\65" is one character; "\&" is what separates
      // such an escape from a digit that follows it.
      code = digits(10, 0x10FFFF);
    } else if (c == U'x' || c == U'o') {
      ++pos_;
      code = digits(c == U'x' ? 16 : 8, 0x10FFFF);
    }
    if (code) {
      // A surrogate has no UTF-8 form.
      if (*code >= 0xD800 && *code <= 0xDFFF) return std::nullopt;
      return static_cast<char32_t>(*code);
    }
    // A numeric escape that failed is not retried as a name.
    if (c == U'x' || c == U'o' || isDigit(c)) return std::nullopt;
    // The longest name wins: "SOH" before "SO".
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < kAsciiNames.size(); ++i) {
      // Because the longest match wins, "\SOH" is 1 rather than SO followed by 'H'.
      if (s_.substr(pos_).starts_with(kAsciiNames[i]) && (!best || kAsciiNames[i].size() > kAsciiNames[*best].size())) {
        best = i;
      }
    }
    if (!best) return std::nullopt;
    pos_ += kAsciiNames[*best].size();
    if (*best == 32) return U' ';
    if (*best == 33) return char32_t{0x7F};
    return static_cast<char32_t>(*best);
  }

  std::u32string_view s_;
  std::size_t pos_ = 0;
};

// Each array lists its enumeration's values in declaration order, which enumeration() and
// enumName() both rely on.
constexpr std::array<std::u32string_view, 3> kBellStyleNames = {U"NoBell", U"VisualBell", U"AudibleBell"};
constexpr std::array<std::u32string_view, 2> kEditModeNames = {U"Vi", U"Emacs"};
constexpr std::array<std::u32string_view, 3> kHistoryDuplicatesNames = {U"AlwaysAdd", U"IgnoreConsecutive",
                                                                        U"IgnoreAll"};
constexpr std::array<std::u32string_view, 2> kCompletionTypeNames = {U"ListCompletion", U"MenuCompletion"};

// The value names of each enumeration, in the order of its values.
constexpr const auto& namesOf(BellStyle) { return kBellStyleNames; }
constexpr const auto& namesOf(EditMode) { return kEditModeNames; }
constexpr const auto& namesOf(HistoryDuplicates) { return kHistoryDuplicatesNames; }
constexpr const auto& namesOf(CompletionType) { return kCompletionTypeNames; }

// readValue uses this trait to choose list reading when T is a std::vector.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// --- the lines of the file --------------------------------------------------

std::vector<std::u32string_view> words(std::u32string_view text) {
  std::vector<std::u32string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && platform::isSpace(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !platform::isSpace(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// parseKey takes UTF-8, so the word is converted before the call.
std::optional<Key> parseKeyWord(std::u32string_view word) { return parseKey(platform::toUtf8(word)); }

// A value of a plain field's type.
template <class T>
std::optional<T> readAs(ValueReader& reader) {
  if constexpr (std::is_same_v<T, bool>) {
    return reader.boolean();
  } else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) {
    return reader.maybeInteger();
  } else {
    // T{} is only there to pick the namesOf overload by type.
    return reader.enumeration<T>(namesOf(T{}));
  }
}

// The setter of a plain field: the value when it reads, else the field unchanged.
template <auto Field>
void setPlain(std::u32string_view value, Prefs& p) {
  using T = std::remove_reference_t<decltype(p.*Field)>;
  ValueReader reader(value);
  // When the value does not read, the field keeps the value set by defaults or by an earlier line.
  if (std::optional<T> v = readAs<T>(reader)) p.*Field = *v;
}

// "bind: k1 k2 k3" binds k1 to the sequence [k2, k3], and a key on its own binds to an empty
// sequence. A single word that fails to parse drops the whole line. A later line for the same key
// replaces the earlier one.
void addCustomBinding(std::u32string_view value, Prefs& p) {
  std::vector<Key> keys;
  for (std::u32string_view word : words(value)) {
    std::optional<Key> key = parseKeyWord(word);
    if (!key) return;
    keys.push_back(*key);
  }
  if (keys.empty()) return;
  p.customBindings[keys.front()] = std::vector<Key>(keys.begin() + 1, keys.end());
}

void addCustomKeySequence(std::u32string_view value, Prefs& p) {
  std::vector<std::u32string_view> ws = words(value);
  // The line holds an optional terminal name, a string literal and a key. Because words split on
  // whitespace, the literal cannot contain a raw space and must use an escape for one.
  if (ws.size() != 2 && ws.size() != 3) return;
  std::optional<std::string> terminal;
  if (ws.size() == 3) terminal = platform::toUtf8(ws[0]);
  std::optional<Key> key = parseKeyWord(ws.back());
  ValueReader reader(ws[ws.size() - 2]);
  std::optional<std::u32string> sequence = reader.stringLiteral();
  // An empty sequence would match before every key the terminal sends.
  if (!key || !sequence || sequence->empty()) return;
  // Each entry is inserted at the front, so later lines come before earlier ones in the list.
  p.customKeySequences.insert(p.customKeySequences.begin(),
                              CustomKeySequence{std::move(terminal), platform::toUtf8(*sequence), *key});
}

struct Settor {
  std::u32string_view key;
  void (*set)(std::u32string_view value, Prefs& p);
};

// Keys are compared after lowercasing, so every key in this table must be lowercase.
const Settor kSettors[] = {
    {U"bellstyle", &setPlain<&Prefs::bellStyle>},
    {U"editmode", &setPlain<&Prefs::editMode>},
    {U"maxhistorysize", &setPlain<&Prefs::maxHistorySize>},
    {U"completiontype", &setPlain<&Prefs::completionType>},
    {U"completionpaging", &setPlain<&Prefs::completionPaging>},
    {U"completionpromptlimit", &setPlain<&Prefs::completionPromptLimit>},
    {U"listcompletionsimmediately", &setPlain<&Prefs::listCompletionsImmediately>},
    {U"historyduplicates", &setPlain<&Prefs::historyDuplicates>},
    {U"bind", &addCustomBinding},
    {U"keyseq", &addCustomKeySequence},
};

void applyField(Prefs& p, std::u32string_view line) {
  // The key is everything before the first colon, and any later colons stay in the value. A line
  // without a colon is treated as all key with an empty value. The value is not trimmed here,
  // because each reader skips leading space itself.
  std::size_t colon = line.find(U':');
  std::u32string_view keyText = line.substr(0, colon);
  std::u32string_view value = colon == std::u32string_view::npos ? std::u32string_view() : line.substr(colon + 1);
  while (!keyText.empty() && platform::isSpace(keyText.front())) keyText.remove_prefix(1);
  while (!keyText.empty() && platform::isSpace(keyText.back())) keyText.remove_suffix(1);
  std::u32string key(keyText);
  for (char32_t& c : key) c = platform::toLower(c);
  for (const Settor& settor : kSettors) {
    if (settor.key == key) {
      settor.set(value, p);
      return;
    }
  }
}

template <class E>
std::string enumName(E v) {
  // at() throws if the value lies outside its names array.
  return platform::toUtf8(namesOf(v).at(static_cast<std::size_t>(v)));
}

std::string showMaybeInteger(const std::optional<std::int64_t>& n) {
  if (!n) return "Nothing";
  // A negative number is parenthesised, in the form maybeInteger reads back.
  return *n < 0 ? "Just (" + std::to_string(*n) + ")" : "Just " + std::to_string(*n);
}

std::string showBool(bool b) { return b ? "True" : "False"; }

// A binding prints as a pair: the key, then its list of keys.
std::string showBinding(const std::pair<const Key, std::vector<Key>>& binding) {
  std::string out = "(";
  out += show(binding.first);
  out += ',';
  out += show(binding.second);
  out += ')';
  return out;
}

// Prints the tuple in the order a keyseq line is read: terminal, sequence, key.
std::string showKeySequence(const CustomKeySequence& ks) {
  std::string out = "(";
  if (ks.terminal) {
    out += "Just ";
    out += platform::showStringLiteral(std::string_view(*ks.terminal));
  } else {
    out += "Nothing";
  }
  out += ',';
  out += platform::showStringLiteral(std::string_view(ks.sequence));
  out += ',';
  out += show(ks.key);
  out += ')';
  return out;
}

}  // namespace

// --- public operations ------------------------------------------------------

Prefs readPrefs(const std::string& path) {
  std::optional<std::string> bytes;
  try {
    // Both a system_error and an empty result fall back to the defaults, never to a partly filled
    // Prefs.
    bytes = detail::readRegularFile(path);
  } catch (const std::system_error&) {
    return defaultPrefs;
  }
  if (!bytes) return defaultPrefs;
  std::u32string text = platform::decodeLocaleText(*bytes);
  Prefs p = defaultPrefs;
  std::u32string_view rest = text;
  while (!rest.empty()) {
    std::size_t nl = rest.find(U'\n');
    // Lines are applied in file order, so for a plain field the last line that reads is the one
    // that takes effect.
    applyField(p, rest.substr(0, nl));
    rest = nl == std::u32string_view::npos ? std::u32string_view() : rest.substr(nl + 1);
  }
  return p;
}

std::vector<Key> lookupKeyBinding(const Key& key, const Prefs& prefs) {
  if (auto it = prefs.customBindings.find(key); it != prefs.customBindings.end()) return it->second;
  // A key with no custom binding stands for itself alone.
  return {key};
}

template <class T>
std::optional<T> readValue(std::string_view text) {
  std::u32string decoded = platform::decodeUtf8(text);
  // The value is read from the front of the text, and anything after it is ignored.
  ValueReader reader(decoded);
  if constexpr (IsVector<T>::value) {
    using E = typename T::value_type;
    return reader.enumerationList<E>(namesOf(E{}));
  } else {
    return readAs<T>(reader);
  }
}

// The template body is in this file, so other files can use only the instantiations listed here.
template std::optional<BellStyle> readValue(std::string_view);
template std::optional<EditMode> readValue(std::string_view);
template std::optional<HistoryDuplicates> readValue(std::string_view);
template std::optional<CompletionType> readValue(std::string_view);
template std::optional<std::vector<BellStyle>> readValue(std::string_view);
template std::optional<std::vector<EditMode>> readValue(std::string_view);
template std::optional<std::vector<HistoryDuplicates>> readValue(std::string_view);
template std::optional<std::vector<CompletionType>> readValue(std::string_view);

std::string show(BellStyle v) { return enumName(v); }
std::string show(EditMode v) { return enumName(v); }
std::string show(HistoryDuplicates v) { return enumName(v); }
std::string show(CompletionType v) { return enumName(v); }

std::string showsPrec(int prec, const Prefs& p) {
  // The fields are printed in record syntax, in a fixed order.
  std::string out = "Prefs {";
  auto field = [&out](const char* label, const std::string& text) {
    out += label;
    out += text;
  };
  field("bellStyle = ", show(p.bellStyle));
  field(", editMode = ", show(p.editMode));
  field(", maxHistorySize = ", showMaybeInteger(p.maxHistorySize));
  field(", historyDuplicates = ", show(p.historyDuplicates));
  field(", completionType = ", show(p.completionType));
  field(", completionPaging = ", showBool(p.completionPaging));
  field(", completionPromptLimit = ", showMaybeInteger(p.completionPromptLimit));
  field(", listCompletionsImmediately = ", showBool(p.listCompletionsImmediately));
  field(", customBindings = fromList ", platform::showList(p.customBindings, showBinding));
  field(", customKeySequences = ", platform::showList(p.customKeySequences, showKeySequence));
  out += '}';
  // Parentheses are added at application precedence, so a Prefs printed as an argument stays a
  // single term.
  return platform::showParen(prec >= 11, std::move(out));
}

std::string show(const Prefs& p) { return showsPrec(0, p); }

std::string show(const std::vector<Prefs>& ps) {
  return platform::showList(ps, [](const Prefs& p) { return show(p); });
}

std::ostream& operator<<(std::ostream& os, BellStyle v) { return os << show(v); }
std::ostream& operator<<(std::ostream& os, EditMode v) { return os << show(v); }
std::ostream& operator<<(std::ostream& os, HistoryDuplicates v) { return os << show(v); }
std::ostream& operator<<(std::ostream& os, CompletionType v) { return os << show(v); }
std::ostream& operator<<(std::ostream& os, const Prefs& p) { return os << showsPrec(0, p); }

}  // namespace quenlo
