// What crosses between the suite's shared libraries and a program that uses them, each of
// which carries its own copy of the platform layer: errors thrown inside a library are
// caught here by their type, and the per-thread state of the memoising thunk is one for
// the whole process, whichever library's code forces a thunk.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "brask/os_path.hpp"
#include "fulvane/fulvane.hpp"
#include "karnix/errors.hpp"
#include "karnix/integer.hpp"
#include "platform/io_error.hpp"
#include "platform/lazy.hpp"
#include "pretty/pretty.hpp"

namespace {

int failures = 0;

void expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
  }
}

// The loaded objects whose file name contains one of `names`.
std::vector<std::string> loadedLibraries(const std::vector<std::string_view>& names) {
  std::vector<std::string> found;
  auto visit = [](dl_phdr_info* info, std::size_t, void* data) {
    auto& out = *static_cast<std::pair<const std::vector<std::string_view>*, std::vector<std::string>*>*>(data);
    std::string_view path = info->dlpi_name;
    for (std::string_view name : *out.first)
      if (path.find(name) != std::string_view::npos) out.second->emplace_back(path);
    return 0;
  };
  std::pair<const std::vector<std::string_view>*, std::vector<std::string>*> data{&names, &found};
  dl_iterate_phdr(visit, &data);
  return found;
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

  // The libraries that force thunks resolve the thunk's per-thread state to the program's
  // own: a thunk forced by one library's code inside another's sees one nesting depth.
  const std::pair<const char*, const void*> state[] = {
      {"_ZN8platform6detail9pureDepthE", &platform::detail::pureDepth},
      {"_ZN8platform6detail8deadHeadE", &platform::detail::deadHead},
      {"_ZN8platform6detail8drainingE", &platform::detail::draining},
      {"_ZN8platform6detail9evaluatorE", &platform::detail::evaluator},
      {"_ZN8platform6detail8stackLowE", &platform::detail::stackLow},
      {"_ZN8platform6detail8cellPoolE", &platform::detail::cellPool},
  };
  // A thunk made here, combined by fulvane's code (whose own thunk forces it) and forced
  // here; pretty renders. Both libraries are in use, so both are loaded.
  bool ran = false;
  fulvane::Unit mine{platform::Lazy<std::monostate>::delayPure([&ran] {
    ran = true;
    return std::monostate{};
  })};
  fulvane::mconcat({mine, fulvane::mempty()}).runUnit.force();
  expect(ran, "fulvane's combination forces a thunk made here");
  expect(pretty::render(pretty::text("x")) == "x", "pretty renders");
  const auto libraries = loadedLibraries({"libfulvane.so", "libpretty.so"});
  expect(libraries.size() == 2, "fulvane and pretty are loaded");
  for (const std::string& path : libraries) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    expect(library != nullptr, "dlopen " + path);
    if (library == nullptr) continue;
    for (const auto& [symbol, own] : state)
      expect(dlsym(library, symbol) == own, path + " shares " + symbol);
    dlclose(library);
  }

  if (failures == 0) std::puts("errors and thunk state cross the library boundaries");
  return failures == 0 ? 0 : 1;
}
