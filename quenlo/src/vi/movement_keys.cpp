#include "vi/movement_keys.hpp"

#include <vector>

#include "edit_primitives.hpp"
#include "vi/char_search.hpp"

namespace quenlo::vi {

using MoveCmd = Command<CountedLine, CommandMode>;

KeyCommand<CountedLine, CommandMode> mkSimpleCommand(const Key& key, Motion motion) {
  return useKey(key, change<CountedLine>([motion = std::move(motion)](const CountedLine& am) {
                  return applyCmdArg(motion, am);
                }));
}

KeyCommand<CountedLine, CommandMode> charMovement(const Key& key, Motion (*makeMotion)(char32_t)) {
  const MoveCmd search = keyChoiceCmd<CountedLine, CommandMode>({
      useChar([makeMotion](char32_t x) {
        return change<CountedLine>([motion = makeMotion(x)](const CountedLine& am) { return applyCmdArg(motion, am); });
      }),
      withoutConsuming(change<CountedLine>([](const CountedLine& am) { return am.argState; })),
  });
  return useKey(key, search);
}

KeyCommand<CountedLine, CommandMode> pureMovements() {
  std::vector<KeyCommand<CountedLine, CommandMode>> maps{
      charMovement(simpleChar(U'f'), findRight),
      charMovement(simpleChar(U'F'), findLeft),
      charMovement(simpleChar(U't'), tillRight),
      charMovement(simpleChar(U'T'), tillLeft),
  };
  for (const MovementKey& row : movements()) maps.push_back(mkSimpleCommand(row.key, row.motion));
  return choiceCmd(std::move(maps));
}

}  // namespace quenlo::vi
