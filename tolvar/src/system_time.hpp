#pragma once
// The clock that seeds fresh semaphore names, replaceable so that tests can fix it.
#include <cstdint>

namespace tolvar::detail {

using SystemTimeFunction = std::int64_t (*)();

// The process's system time in clock ticks, from times(2).
std::int64_t processSystemTime();

// Installs f (nullptr: processSystemTime) and returns the function it replaces.
SystemTimeFunction exchangeSystemTimeFunction(SystemTimeFunction f);

}  // namespace tolvar::detail
