#pragma once
// The plain pretty-printer, as a host imports it: documents and the printing class.
#include "pretty/tambrel.hpp"
#include "pretty/tambrel_class.hpp"
