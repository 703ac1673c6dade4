#pragma once
// The POSIX terminal back end, whole: handles and modes, key decoding, window size,
// events and signals, and the run-terms.
#include "backend/posix/encoder.hpp"
#include "backend/posix/events.hpp"
#include "backend/posix/handles.hpp"
#include "backend/posix/key_decoding.hpp"
#include "backend/posix/run_term.hpp"
#include "backend/posix/signals.hpp"
#include "backend/posix/tree_map.hpp"
#include "backend/posix/window_size.hpp"
