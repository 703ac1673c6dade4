#pragma once
// The system calls behind the semaphore operations, with the errors they report.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "tolvar/semaphore.hpp"

namespace tolvar::detail {

// Owner read and write only: other users must not take or give units.
inline constexpr mode_t createMode = 0600;

// Opens a semaphore by name: with O_CREAT | O_EXCL, createMode and the initial
// count when exclusive, plainly otherwise. Throws the open's IOError.
Semaphore openNamed(const SemaphoreName& name, bool exclusive, std::int64_t initialCount);

// A semaphore name as errors show it: control bytes escaped (NUL as \0, the others as
// \xHH) and a name longer than any file name cut to its start and its length.
std::string shownName(const std::string& name);

// The IOError of a failed call that takes the name (sem_open, sem_unlink), whose path is
// the name and whose message shows it. When the system refused the name itself, the
// description says so.
platform::IOError nameCallError(int err, const char* call, const std::string& name);

// The IOError of a failed call on an open handle.
platform::IOError handleCallError(int err, const char* call, const Semaphore& sem);

}  // namespace tolvar::detail
