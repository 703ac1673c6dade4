#pragma once
// A host reading lines through the public interface ("> " prompt, each line echoed as
// "[line]"), forked on a 24 x 80 pseudo-terminal, with a scratch home folder for its
// preferences and started in that folder (the file completer lists it).
#include <optional>
#include <string>

#include "fs_fixture.hpp"
#include "quenlo/quenlo.hpp"
#include "support/pty_session.hpp"

namespace quenlo::testing {

class LineHostSession : public ScratchDir {
 protected:
  PtySession startHost(std::optional<std::string> historyFile = std::nullopt) {
    write(".quenlo", "");
    return PtySession::fork(
        [historyFile] {
          Settings settings = defaultSettings();
          settings.historyFile = historyFile;
          runInputT(settings, [](InputT& in) {
            while (auto line = in.getInputLine("> ")) in.outputStrLn("[" + *line + "]");
          });
          return 0;
        },
        {.rows = 24, .cols = 80, .env = {{"HOME", path("")}, {"TERM", "xterm"}}, .workDir = path("")});
  }
};

}  // namespace quenlo::testing
