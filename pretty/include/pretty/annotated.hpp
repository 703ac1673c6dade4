#pragma once
// The annotated pretty-printer, as a host imports it.
#include "pretty/annotated/tambrel.hpp"
#include "pretty/annotated/tambrel_class.hpp"
