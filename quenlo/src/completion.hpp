#pragma once
// The completers are part of the public interface; hosts include them from there.
#include "quenlo/completion.hpp"
