// The preferences file. Whatever a file holds, reading it completes; a line with an
// unknown key changes nothing; a valid setting line added at the end sets its field and
// nothing else, whatever came before it (a line that does not decode spoils only itself).
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "prefs.hpp"

namespace {

using quenlo::Prefs;

struct Setting {
  const char* key;
  const char* value;
  std::function<void(Prefs&)> apply;
};

const std::vector<Setting>& settings() {
  using namespace quenlo;
  static const std::vector<Setting> table = {
      {"bellstyle", "NoBell", [](Prefs& p) { p.bellStyle = BellStyle::NoBell; }},
      {"bellstyle", "(VisualBell), more", [](Prefs& p) { p.bellStyle = BellStyle::VisualBell; }},
      {"editmode", "Vi", [](Prefs& p) { p.editMode = EditMode::Vi; }},
      {"maxhistorysize", "Nothing", [](Prefs& p) { p.maxHistorySize.reset(); }},
      {"maxhistorysize", " ( Just (-3) )", [](Prefs& p) { p.maxHistorySize = -3; }},
      {"historyduplicates", "IgnoreAll", [](Prefs& p) { p.historyDuplicates = HistoryDuplicates::IgnoreAll; }},
      {"completiontype", "MenuCompletion", [](Prefs& p) { p.completionType = CompletionType::MenuCompletion; }},
      {"completionpaging", "False", [](Prefs& p) { p.completionPaging = false; }},
      {"completionpromptlimit", "Just 0", [](Prefs& p) { p.completionPromptLimit = 0; }},
      {"listcompletionsimmediately", "False", [](Prefs& p) { p.listCompletionsImmediately = false; }},
      {"bind", "ctrl-x  left", [](Prefs& p) { p.customBindings[ctrlChar(U'x')] = {simpleKey(LeftKey{})}; }},
      {"bind", "F3", [](Prefs& p) { p.customBindings[simpleKey(FunKey{3})] = {}; }},
      {"keyseq", "\"\\ESC[Z\" f5",
       [](Prefs& p) {
         p.customKeySequences.insert(p.customKeySequences.begin(),
                                     CustomKeySequence{std::nullopt, "\x1b[Z", simpleKey(FunKey{5})});
       }},
      {"keyseq", "xterm \"a\\98\" up",
       [](Prefs& p) {
         p.customKeySequences.insert(p.customKeySequences.begin(),
                                     CustomKeySequence{"xterm", "ab", simpleKey(UpKey{})});
       }},
  };
  return table;
}

Prefs readText(const std::string& text) {
  static const bool utf8Locale = setenv("LC_ALL", "C.UTF-8", 1) == 0;  // before the reader first asks
  (void)utf8Locale;
  return quenlo::readPrefs(fuzz::writeScratchFile(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const Setting& setting = settings()[in.below(settings().size())];
  std::uint8_t style = in.byte();
  std::string junk = in.until('\n');
  std::string file = in.rest();

  Prefs before = readText(file);

  // The key in mixed case, white space around it and the colon, a carriage return at the
  // end: none of these matter.
  std::string key = setting.key;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if ((style >> (i % 5)) & 1) key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[i])));
  }
  std::string pad = style & 0x20 ? " \t" : "";
  std::string line = pad + key + pad + ":" + (style & 0x40 ? " " : "") + setting.value + (style & 0x80 ? "\r" : "");

  Prefs after = readText(file + "\n" + line);
  Prefs expected = before;
  setting.apply(expected);
  if constexpr (fuzz::mutant) expected.completionPaging = !expected.completionPaging;
  fuzz::check(after == expected, "a setting line at the end sets its field only",
              fuzz::quoted(line) + " gives " + quenlo::show(after) + ", expected " + quenlo::show(expected));

  Prefs unknown = readText(file + "\nx-" + junk);
  fuzz::check(unknown == before, "a line with an unknown key changes nothing", fuzz::quoted(junk));
  return 0;
}
