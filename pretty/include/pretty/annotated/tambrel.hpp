#pragma once
// Annotated documents: the model, the combinators, layout search and rendering.
#include "pretty/annotated/combinators.hpp"
#include "pretty/annotated/decorated.hpp"
#include "pretty/annotated/doc.hpp"
#include "pretty/annotated/render.hpp"
