// The public operations of an input context, over the input context, the command loop
// and the key maps.
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "command_loop.hpp"
#include "emacs.hpp"
#include "input_context.hpp"
#include "public_api/key_reads.hpp"
#include "public_api/prompt.hpp"
#include "vi/vi_commands.hpp"
#include "worker/cancel.hpp"
#include "platform/unicode.hpp"
#include "platform/utf8.hpp"
#include "quenlo/quenlo.hpp"

namespace quenlo {

Settings defaultSettings() { return Settings{}; }

namespace {

using Ctx = detail::InputContext;

// This is the shared path of every prompted read. With a file back end the prompt is printed whole
// and fileReader runs inside wrapFileInput. With a terminal the prompt is split: the lines up to
// its last line break are printed now, and the rest is handed to termReader as the prefix drawn in
// front of the edited line. Both readers must give one type, for auto to deduce.
template <class TermReader, class FileReader>
auto promptedInput(Ctx& ctx, std::string_view prompt, TermReader&& termReader, FileReader&& fileReader) {
  // A cancelled read touches nothing: no prompt, no terminal modes.
  detail::throwIfCancelled();
  // Flushing both the C++ stream and C stdio keeps the caller's earlier output ahead of the
  // prompt.
  std::cout.flush();
  std::fflush(stdout);
  const RunTerm& rt = ctx.runTerm;
  // Exactly one of fileOps and termOps is present, so past this branch termOps is taken as
  // present.
  if (const FileOps* file = rt.fileOps()) {
    rt.putStrOut(std::string(prompt));
    const auto wrapper = [file](const std::function<void()>& action) { file->wrapFileInput(action); };
    // callWrapped carries fileReader's result out of the wrapper, which returns nothing.
    return callWrapped(wrapper, [&] { return fileReader(*file); });
  }
  const TermOps& ops = *rt.termOps();
  // A prompt of "note\n> " prints "note\n" here and draws "> " before the line.
  const auto [printed, prefix] = splitPrompt(stringToGraphemes(platform::decodeUtf8(prompt)));
  rt.putStrOut(platform::toUtf8(graphemesToString(printed)));
  return termReader(ops, prefix);
}

// An absent result stays absent; otherwise it is encoded as UTF-8.
std::optional<std::string> toUtf8(const std::optional<std::u32string>& s) {
  if (!s) return std::nullopt;
  return platform::toUtf8(*s);
}

// One run of the command loop with the key map km, in a fresh line editor.
template <class S, class A>
A editWith(Ctx& ctx, const TermOps& ops, const Graphemes& prefix, const KeyCommand<S, A>& km, const S& initial) {
  // Each read gets a fresh editor made with the terminal's current layout.
  LineEditor editor = lineEditor(ctx, ops.getLayout());
  return runCommandLoop(editor, ops, prefix, km, initial);
}

// The vi map starts in insert mode.
LineResult editVi(Ctx& ctx, const TermOps& ops, const Graphemes& prefix, const InsertMode& initial) {
  return editWith(ctx, ops, prefix, vi::viInsertMap(), initial);
}

// The line editor of the preferred edit mode, then the history rule.
std::optional<std::string> getInputCmdLine(Ctx& ctx, const InsertMode& initial, const TermOps& ops,
                                           const Graphemes& prefix) {
  // Only EditMode::Vi picks the vi map; any other mode uses the emacs commands.
  const auto result =
      toUtf8(ctx.prefs.editMode == EditMode::Vi ? editVi(ctx, ops, prefix, initial)
                                                : editWith(ctx, ops, prefix, emacsCommands(), initial));
  // Only an accepted line can change the history; ended input leaves it as it is. addAcceptedLine
  // then applies the auto-add setting, the blank-line rule and the duplicate rule.
  if (result) {
    const bool autoAdd = ctx.settings.autoAddHistory;
    modifyHistory(ctx, [&](const History& h) { return addAcceptedLine(*result, autoAdd, ctx.prefs, h); });
  }
  return result;
}

std::optional<std::string> readLine(Ctx& ctx, std::string_view prompt, const InsertMode& initial) {
  return promptedInput(
      ctx, prompt, [&](const TermOps& ops, const Graphemes& prefix) { return getInputCmdLine(ctx, initial, ops, prefix); },
      [](const FileOps& f) { return f.getLocaleLine(); });
}

// A character read plainly: the first printable one, and a line feed right after it.
CharResult getPrintableChar(const FileOps& f) {
  // Non-printable characters are skipped until a printable one arrives or input ends. Then a
  // following line feed is consumed, so it is not read as the next input.
  CharResult read = f.getLocaleChar();
  while (read && !platform::isPrintable(*read)) read = f.getLocaleChar();
  f.maybeReadNewline();
  return read;
}

}  // namespace

std::optional<std::string> InputT::getInputLine(std::string_view prompt) { return readLine(*context_, prompt, emptyIM); }

// The pair is (text left of the cursor, text right of it). The left text is stored reversed in the
// InsertMode, and the cursor starts between the two.
std::optional<std::string> InputT::getInputLineWithInitial(std::string_view prompt,
                                                           const std::pair<std::string, std::string>& initial) {
  // Each text is made graphemes by itself: a mark at the start of the right one stays apart.
  const InsertMode start{detail::reverse(stringToGraphemes(platform::decodeUtf8(initial.first))),
                         stringToGraphemes(platform::decodeUtf8(initial.second))};
  return readLine(*context_, prompt, start);
}

std::optional<std::string> InputT::getInputChar(std::string_view prompt) {
  Ctx& ctx = *context_;
  // The terminal runs one acceptOneChar read; plain reading uses getPrintableChar.
  const CharResult c = promptedInput(
      ctx, prompt,
      [&](const TermOps& ops, const Graphemes& prefix) {
        return editWith(ctx, ops, prefix, acceptOneChar(), emptyIM);
      },
      getPrintableChar);
  // End of input gives nullopt; otherwise the one character comes back as UTF-8.
  if (!c) return std::nullopt;
  return platform::toUtf8(*c);
}

std::optional<std::string> InputT::getPassword(std::optional<char32_t> mask, std::string_view prompt) {
  Ctx& ctx = *context_;
  return promptedInput(
      ctx, prompt,
      [&](const TermOps& ops, const Graphemes& prefix) {
        // The read starts with no characters typed and carries the mask in the Password state.
        return toUtf8(editWith(ctx, ops, prefix, passwordKeys(), Password{{}, mask}));
      },
      [](const FileOps& f) {
        std::optional<std::string> line;
        // In file mode the line is read with input echo off, so the password is not shown.
        f.withoutInputEcho([&] { line = f.getLocaleLine(); });
        return line;
      });
}

// In file mode any character read gives true and end of input gives false, as ctrl-d does in the
// terminal map.
bool InputT::waitForAnyKey(std::string_view prompt) {
  Ctx& ctx = *context_;
  return promptedInput(
      ctx, prompt,
      [&](const TermOps& ops, const Graphemes& prefix) {
        return editWith(ctx, ops, prefix, acceptAnyChar(), emptyIM);
      },
      [](const FileOps& f) { return f.getLocaleChar().has_value(); });
}

void InputT::outputStr(std::string_view text) { context_->runTerm.putStrOut(std::string(text)); }

// Appends the line feed, then prints through outputStr.
void InputT::outputStrLn(std::string_view text) { outputStr(std::string(text) + "\n"); }

void InputT::withInterruptErased(const std::function<void()>& action) {
  context_->runTerm.wrapInterrupt(action);
}

// With a terminal, the back end's queued printer is returned. Otherwise a closure holding a copy
// of the RunTerm prints directly, and that copy keeps the back end alive.
std::function<void(std::string)> InputT::getExternalPrint() {
  const RunTerm& rt = context_->runTerm;
  if (const TermOps* ops = rt.termOps()) return ops->externalPrint();
  return [rt](const std::string& text) { rt.putStrOut(text); };
}

bool InputT::haveTerminalUI() const { return quenlo::haveTerminalUI(*context_); }

History InputT::getHistory() const { return quenlo::getHistory(*context_); }

void InputT::putHistory(History history) { quenlo::putHistory(*context_, std::move(history)); }

void detail::runInputTErased(const Behavior& behavior, const std::optional<Prefs>& prefs, const Settings& settings,
                             const std::function<void(InputT&)>& body) {
  // The InputT lives only for the run of body, wrapping that run's context.
  runInputContext(behavior, prefs, settings, [&](Ctx& ctx) {
    InputT in(ctx);
    body(in);
  });
}

// Runs the debug map in the terminal; it throws runtime_error when the back end is plain reading.
void debugTerminalKeys() {
  runInputTBehavior(defaultBehavior(), defaultSettings(), [](Ctx& ctx) {
    InputT in(ctx);
    in.outputStr("Press any keys to debug Quenlo's input, or ctrl-c to exit:\n");
    const RunTerm& rt = ctx.runTerm;
    const TermOps* ops = rt.termOps();
    if (!ops) throw std::runtime_error("debugTerminalKeys: not run in terminal mode");
    // debugKeys has no ending key, so this call leaves only by an exception.
    editWith(ctx, *ops, stringToGraphemes(U"> "), debugKeys(), emptyIM);
  });
  // If the run ever returns, a logic_error reports it.
  throw std::logic_error("debugTerminalKeys: the key loop ended");
}

}  // namespace quenlo
