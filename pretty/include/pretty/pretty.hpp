#pragma once
// The plain pretty-printer, as a host imports it: documents, the fold over their text
// pieces and the printing class.
#include "pretty/full_render.hpp"
#include "pretty/tambrel.hpp"
#include "pretty/tambrel_class.hpp"
