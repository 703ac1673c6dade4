#pragma once
// The one place where the POSIX layer calls open(2), replaceable so that tests can
// see the exact flags and permission bits of every call.
#include <sys/types.h>

namespace brask::posix::detail {

using OpenFunction = int (*)(const char* path, int flags, mode_t mode);

// Installs f (nullptr: the system's open) and returns the function it replaces.
OpenFunction exchangeOpenFunction(OpenFunction f);
int callOpen(const char* path, int flags, mode_t mode);

}  // namespace brask::posix::detail
