#pragma once
// The context of one line edit: the window layout, the undo stacks and the history
// position, which live for the edit only, over the run's kill ring, preferences and
// settings.
#include <string>
#include <utility>

#include "command/history_commands.hpp"
#include "command/kill_ring.hpp"
#include "command/undo.hpp"
#include "input_context.hpp"
#include "layers.hpp"
#include "term.hpp"

namespace quenlo {

namespace detail {
using CmdSettingsLayer = ReaderLayer<Settings, BaseContext>;
using CmdPrefsLayer = ReaderLayer<Prefs, CmdSettingsLayer>;
using CmdKillRingLayer = ReaderLayer<Ref<KillRing>, CmdPrefsLayer>;
using HistLogLayer = StateLayer<HistLog, CmdKillRingLayer>;
using UndoLayer = StateLayer<Undo, HistLogLayer>;
using LayoutLayer = StateLayer<Layout, UndoLayer>;
}  // namespace detail

// Layers outermost first: Layout, Undo, HistLog (states), kill-ring cell, Prefs,
// Settings (readers). A running command reaches them with get/put/ask by type.
class InputCmdT : public CommandMonad {
 public:
  InputCmdT(Layout layout, const History& history, Ref<KillRing> killRing, Prefs prefs, Settings settings);
  InputCmdT(const InputCmdT&) = delete;
  InputCmdT& operator=(const InputCmdT&) = delete;

  detail::LayoutLayer& below() const { return *layout_; }

  Prefs prefs() const override { return ask<Prefs>(*layout_); }
  Layout layout() const override { return layout_->state(); }
  // The settings' completion function, its answer returned as it is.
  CompletionResult runCompletion(const std::pair<std::string, std::string>& around) override;

 private:
  BaseContext base_;
  std::unique_ptr<detail::CmdSettingsLayer> settings_;
  std::unique_ptr<detail::CmdPrefsLayer> prefs_;
  std::unique_ptr<detail::CmdKillRingLayer> killRing_;
  std::unique_ptr<detail::HistLogLayer> histLog_;
  std::unique_ptr<detail::UndoLayer> undo_;
  std::unique_ptr<detail::LayoutLayer> layout_;
};

// One line edit inside a running input context: the layout from termOps, a fresh undo
// history, the history position at the line being edited.
template <class F>
auto runInputCmdT(detail::InputContext& context, const TermOps& termOps, F&& action) {
  InputCmdT cmd(termOps.getLayout(), context.historyCell().read(), context.killRingCell(), context.prefs(),
                context.settings());
  return std::forward<F>(action)(cmd);
}

}  // namespace quenlo
