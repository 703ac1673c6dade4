/*
 * Turns motions into command-mode key bindings over a CountedLine. applyCmdArg applies the motion
 * the counted number of times, and the result is shown in command mode. pureMovements places the
 * four character searches ahead of the motions table in one choice.
 */
#include "vi/movement_keys.hpp"

#include <vector>

#include "edit_primitives.hpp"
#include "vi/char_search.hpp"

namespace quenlo::vi {

using MoveCmd = Command<CountedLine, CommandMode>;

KeyCommand<CountedLine, CommandMode> mkSimpleCommand(const Key& key, std::string_view name, Motion motion) {
  return useKey(key, name, change<CountedLine>([motion = std::move(motion)](const CountedLine& am) {
                  return applyCmdArg(motion, am);
                }));
}

KeyCommand<CountedLine, CommandMode> charMovement(const Key& key, std::string_view name,
                                                  Motion (*makeMotion)(char32_t)) {
  // After the search key, a printable key becomes the target of the motion. Any other key drops
  // the count and gives back the plain line without being consumed, so that key is read again in
  // command mode.
  const MoveCmd search = keyChoiceCmd<CountedLine, CommandMode>({
      onPrintableChar(MoveCmd([makeMotion](const Key& k, const CountedLine& am) {
        return setState(applyCmdArg(makeMotion(*quenlo::detail::printableKeyChar(k)), am));
      })),
      withoutConsuming(change<CountedLine>([](const CountedLine& am) { return am.argState; })),
  });
  return useKey(key, name, search);
}

KeyCommand<CountedLine, CommandMode> pureMovements() {
  std::vector<KeyCommand<CountedLine, CommandMode>> maps{
      charMovement(simpleChar(U'f'), "findRight", findRight),
      charMovement(simpleChar(U'F'), "findLeft", findLeft),
      charMovement(simpleChar(U't'), "tillRight", tillRight),
      charMovement(simpleChar(U'T'), "tillLeft", tillLeft),
  };
  for (const MovementKey& row : movements()) maps.push_back(mkSimpleCommand(row.key, row.name, row.motion));
  return choiceCmd(std::move(maps));
}

}  // namespace quenlo::vi
