/*
 * Builds the layer stack of one line edit and answers completion requests through it.
 */
#include "input_cmd.hpp"

namespace quenlo {

// Each layer keeps a pointer to the one built just before it, so members are initialized bottom
// up, starting from base_, in their declaration order.
InputCmdT::InputCmdT(Layout layout, const History& history, Ref<KillRing> killRing, Prefs prefs, Settings settings)
    : settings_(std::make_unique<detail::CmdSettingsLayer>(std::move(settings), base_)),
      prefs_(std::make_unique<detail::CmdPrefsLayer>(std::move(prefs), *settings_)),
      killRing_(std::make_unique<detail::CmdKillRingLayer>(std::move(killRing), *prefs_)),
      histLog_(std::make_unique<detail::HistLogLayer>(histLog(history), *killRing_)),
      undo_(std::make_unique<detail::UndoLayer>(initialUndo, *histLog_)),
      layout_(std::make_unique<detail::LayoutLayer>(layout, *undo_)) {}

CompletionResult InputCmdT::runCompletion(const std::pair<std::string, std::string>& around) {
  return ask<Settings>(*layout_).complete(around.first, around.second);
}

}  // namespace quenlo
