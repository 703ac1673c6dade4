/*
 * Works out the terminal's size from a list of sources tried in order. The first source is the
 * size the terminal driver reports for the output handle. The second is ROWS and COLUMNS from the
 * environment, read as whole decimal numbers. The first answer with both sides above 2 wins;
 * otherwise the size is 80 by 24.
 */
#include "backend/posix/window_size.hpp"

#include <sys/ioctl.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace quenlo {

namespace {

constexpr Layout kFallback{80, 24};

std::optional<std::int64_t> readWholeNumber(std::string_view s) {
  auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars takes a minus sign but not a plus; anything left over is no number.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> envNumber(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return readWholeNumber(value);
}

}  // namespace

std::optional<Layout> ioctlLayout(const platform::Handle& h) {
  winsize ws{};
  if (::ioctl(unsafeHandleToFD(h), TIOCGWINSZ, &ws) < 0) return std::nullopt;
  return Layout{ws.ws_col, ws.ws_row};
}

std::optional<Layout> envLayout() {
  std::optional<std::int64_t> rows = envNumber("ROWS");
  std::optional<std::int64_t> columns = envNumber("COLUMNS");
  // Both variables must parse; with only one set, or one not a number, the environment gives no
  // answer.
  if (!rows || !columns) return std::nullopt;
  return Layout{*columns, *rows};
}

std::vector<LayoutSource> posixLayouts(const Handles& hs) {
  platform::Handle out = ehOut(hs);
  // The handle is captured by value, so each call asks the driver afresh and sees a resized
  // window.
  return {[out] { return ioctlLayout(out); }, [] { return envLayout(); }};
}

Layout tryGetLayouts(const std::vector<LayoutSource>& sources) {
  for (const LayoutSource& source : sources) {
    std::optional<Layout> l = source();
    // A side of 2 or less, such as a width of 0, passes to the next source rather than ending the
    // search.
    if (l && l->width > 2 && l->height > 2) return *l;
  }
  return kFallback;
}

}  // namespace quenlo
