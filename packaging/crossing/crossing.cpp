// What crosses between the suite's shared libraries and a program that uses them, all of
// which link the one shared platform library: errors thrown inside a library are caught
// here by their type, and the per-thread state of the memoising thunk is one for the
// whole process, whichever library's code forces a thunk.
#include <cstdio>
#include <string>
#include <variant>

#include "brask/os_path.hpp"
#include "fulvane/fulvane.hpp"
#include "karnix/errors.hpp"
#include "karnix/integer.hpp"
#include "platform/io_error.hpp"
#include "platform/lazy.hpp"
#include "pretty/pretty.hpp"
#include "pretty/wrapped.hpp"

namespace {

int failures = 0;

void expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
  }
}

}  // namespace

int main() {
  try {
    brask::readFile("/nonexistent-folder/file");
    expect(false, "reading a missing file throws");
  } catch (const platform::IOError& e) {
    expect(e.type() == platform::IOErrorType::NoSuchThing, std::string("missing file is NoSuchThing: ") + e.what());
  }

  try {
    (void)(karnix::Integer(1) / karnix::Integer(0));
    expect(false, "division by zero throws");
  } catch (const karnix::DivideByZero&) {
  }

  // The libraries that force thunks use the process's one per-thread thunk state, though
  // each has a copy of its own (GCC makes the copies one symbol for the process; with
  // clang they stay weak symbols, and the dynamic linker binds every library's uses to
  // the first). A pure thunk made here and forced by a library's code runs one level
  // deeper than the forcing code: it sees that depth here only when the library and the
  // program use the same state; else it sees 0, as no pure thunk is running here.
  int depthUnderFulvane = 0;
  fulvane::Unit mine{platform::Lazy<std::monostate>::delayPure([&depthUnderFulvane] {
    depthUnderFulvane = platform::detail::pureDepth;
    return std::monostate{};
  })};
  fulvane::mconcat({mine, fulvane::mempty()}).runUnit.force();  // fulvane's thunk forces mine
  expect(depthUnderFulvane > 0, "a thunk forced by fulvane's code shares its nesting depth with the program");

  int depthUnderPretty = 0;
  const pretty::Doc doc = pretty::wrap(pretty::annotated::Doc<std::monostate>::delay([&depthUnderPretty] {
    depthUnderPretty = platform::detail::pureDepth;
    return pretty::unwrap(pretty::text("x"));
  }));
  expect(pretty::render(doc) == "x", "pretty renders");
  expect(depthUnderPretty > 0, "a thunk forced by pretty's code shares its nesting depth with the program");

  if (failures == 0) std::puts("errors and thunk state cross the library boundaries");
  return failures == 0 ? 0 : 1;
}
