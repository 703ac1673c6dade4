#include "input_context.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "backend/posix/encoder.hpp"
#include "backend/posix/run_term.hpp"
#include "backend_choice.hpp"

namespace quenlo {

namespace detail {

void runInputContext(const Behavior& behavior, const std::optional<Prefs>& prefs, const Settings& settings,
                     const std::function<void(InputContext&)>& action) {
  const RunTerm rt = behavior.action().obtain();
  try {
    const Prefs chosen = prefs ? *prefs : isTerminalStyle(rt) ? readPrefsFromHome() : Prefs{};
    execInputT(chosen, settings, rt, action);
  } catch (...) {
    // The action's exception wins over a failure to close.
    try {
      rt.closeTerm();
    } catch (...) {
    }
    throw;
  }
  rt.closeTerm();
}

}  // namespace detail

namespace {
Behavior behaviorOf(std::function<RunTerm()> obtain) {
  return Behavior(std::make_shared<const Behavior::Action>(Behavior::Action{std::move(obtain)}));
}
}  // namespace

Behavior defaultBehavior() { return behaviorOf(defaultRunTerm); }
Behavior preferTerm() { return behaviorOf(terminalRunTerm); }
Behavior useFileHandle(platform::Handle h) {
  return behaviorOf([h] { return fileHandleRunTerm(h); });
}
Behavior useFile(std::string path) {
  return behaviorOf([path] {
    platform::Handle file = platform::Handle::openFile(path, platform::IOMode::ReadMode);
    return posixFileRunTerm(Handles{externalHandle(file), externalHandle(platform::stdoutHandle()),
                                    [file]() mutable { file.close(); }});
  });
}

namespace {
std::optional<std::string> homeFolder() {
  if (const char* home = std::getenv("HOME")) return std::string(home);
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return std::string(pw->pw_dir);
  return std::nullopt;
}
}  // namespace

Prefs readPrefsFromHome() {
  // An empty home would make the bare name relative to the current folder, where
  // anyone could have put a preferences file: use the defaults then.
  const std::optional<std::string> home = homeFolder();
  if (!home || home->empty()) return Prefs{};
  const std::string path = home->back() == '/' ? *home + ".quenlo" : *home + "/.quenlo";
  return readPrefs(path);
}

}  // namespace quenlo
