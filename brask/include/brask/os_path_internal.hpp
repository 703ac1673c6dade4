#pragma once
// The worker behind every open operation, and the error augmentation that puts
// the public operation's name and the path on input/output errors.
#include <exception>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "brask/posix/platform.hpp"
#include "platform/io_error.hpp"

#pragma GCC visibility push(default)
namespace brask {

// The error with its location replaced by location and its file path set to path.
platform::IOError addFilePathToIOError(std::string_view location, const OsPath& path, const platform::IOError& e);

// Runs action(); an input/output error it raises comes out augmented with location
// and path. Other exceptions pass unchanged.
template <class Action>
auto augmentError(std::string_view location, const OsPath& path, Action&& action) -> std::invoke_result_t<Action&> {
  try {
    return action();
  } catch (const platform::IOError& e) {
    throw addFilePathToIOError(location, path, e);
  }
}

// Whether any byte of bytes satisfies pred.
template <class Pred>
bool any_(Pred&& pred, std::string_view bytes) {
  for (char b : bytes)
    if (pred(static_cast<unsigned char>(b))) return true;
  return false;
}

namespace detail {
// Opens as the worker does (steps before the action): existing or may-create,
// close-on-exec or not, then binary mode when asked.
Handle openForWorker(const OsPath& path, IOMode mode, bool binary, bool existing, bool closeOnExec);
// Closes after the action failed; a failure to close must not replace its exception.
void closeAfterFailure(Handle& h) noexcept;
}  // namespace detail

// Opens path, runs action on the handle and closes the handle when the action
// throws, or after it when closeAfter is set. Without closeAfter the handle stays
// open for the caller; its owner closes it once the last copy is gone.
template <class Action>
auto withOpenFilePrime(const OsPath& path, IOMode mode, bool binary, bool existing, bool closeOnExec,
                       Action&& action, bool closeAfter) -> std::invoke_result_t<Action&, Handle&> {
  using Result = std::invoke_result_t<Action&, Handle&>;
  Handle h = detail::openForWorker(path, mode, binary, existing, closeOnExec);
  auto run = [&]() -> Result {
    try {
      return action(h);
    } catch (...) {
      detail::closeAfterFailure(h);
      throw;
    }
  };
  if constexpr (std::is_void_v<Result>) {
    run();
    if (closeAfter) h.close();
  } else {
    Result result = run();
    if (closeAfter) h.close();
    return result;
  }
}

namespace detail {

// The bracketed operations: the action's input/output errors are held while the
// handle is dealt with and then raised again unchanged, without the path.
template <class Action>
auto withFileWorker(std::string_view location, const OsPath& path, IOMode mode, bool binary, Action&& action,
                    bool closeAfter) -> std::decay_t<std::invoke_result_t<Action&, Handle&>> {
  using Result = std::decay_t<std::invoke_result_t<Action&, Handle&>>;
  std::exception_ptr held;
  auto guarded = [&](Handle& h) {
    using Slot = std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>>;
    Slot slot{};
    try {
      if constexpr (std::is_void_v<Result>)
        action(h);
      else
        slot.emplace(action(h));
    } catch (const platform::IOError&) {
      held = std::current_exception();
    }
    return slot;
  };
  auto slot = augmentError(location, path, [&] {
    return withOpenFilePrime(path, mode, binary, false, false, guarded, closeAfter);
  });
  if (held) std::rethrow_exception(held);
  if constexpr (!std::is_void_v<Result>) return std::move(*slot);
}

}  // namespace detail

// A temporary file in directory named after template (see openTempFile).
std::pair<OsPath, Handle> openTempFilePrime(std::string_view location, const OsPath& directory,
                                            const OsPath& templatePath, bool binary, mode_t mode);

}  // namespace brask
#pragma GCC visibility pop
