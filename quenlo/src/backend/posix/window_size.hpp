#pragma once
// The window size: the first answer of a list of sources with both sides above 2,
// else 80 columns by 24 rows.
#include <functional>
#include <optional>
#include <vector>

#include "backend/posix/handles.hpp"
#include "term.hpp"

namespace quenlo {

// A source may be asked any number of times; nothing means it has no answer.
using LayoutSource = std::function<std::optional<Layout>()>;

// The terminal driver's size of the pair's output, then ROWS and COLUMNS.
std::vector<LayoutSource> posixLayouts(const Handles& hs);

// Runs the sources in order until one answers with width and height both above 2.
Layout tryGetLayouts(const std::vector<LayoutSource>& sources);

// The terminal size of the descriptor behind h; nothing when it is no terminal.
std::optional<Layout> ioctlLayout(const platform::Handle& h);
// ROWS and COLUMNS as whole decimal numbers, blanks around and a sign allowed.
std::optional<Layout> envLayout();

}  // namespace quenlo
