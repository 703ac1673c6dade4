// Fresh semaphore names: a prefix and a base-62 number seeded by the process's
// system time, retried over a bounded run of candidates.
#include <sys/times.h>

#include <atomic>
#include <exception>
#include <limits>

#include "semaphore_call.hpp"
#include "system_time.hpp"
#include "tolvar/semaphore.hpp"

namespace tolvar {

namespace detail {

namespace {

// This is where freshSemaphore gets its seed; it is atomic so it can be swapped while another
// thread reads it.
std::atomic<SystemTimeFunction> systemTimeFunction{&processSystemTime};

}  // namespace

std::int64_t processSystemTime() {
  // Zeroed first, so a failed times() call yields 0; only the process's system CPU time, in clock
  // ticks, is returned.
  struct tms t {};
  ::times(&t);
  return static_cast<std::int64_t>(t.tms_stime);
}

SystemTimeFunction exchangeSystemTimeFunction(SystemTimeFunction f) {
  // A null function restores processSystemTime; the previous function is returned so it can be put
  // back.
  return systemTimeFunction.exchange(f ? f : &processSystemTime);
}

}  // namespace detail

std::string iToBase62(std::int64_t n) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // -n would overflow for the minimum, so the maximum is used as its magnitude instead; for
  // example, -125 and 125 both give "21" (125 = 2*62 + 1).
  std::uint64_t magnitude = n == std::numeric_limits<std::int64_t>::min()
                                ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                : static_cast<std::uint64_t>(n < 0 ? -n : n);
  // 62^11 exceeds 2^64, so at most 11 digits are written; they fill the buffer from its end, least
  // significant first.
  char buffer[16];
  char* start = buffer + sizeof buffer;
  do {
    *--start = digits[magnitude % 62];
    magnitude /= 62;
  } while (magnitude != 0);
  return std::string(start, buffer + sizeof buffer);
}

Semaphore freshSemaphore(const std::string& prefix, std::int64_t initialCount) {
  constexpr int lastCandidate = 32;
  // t is read once, so the candidates t, t+1, ..., t+32 make 33 attempts.
  const std::uint64_t t = static_cast<std::uint64_t>(detail::systemTimeFunction.load()());
  for (int k = 0;; ++k) {
    // The sum wraps around in 64 bits.
    const auto suffix = static_cast<std::int64_t>(t + static_cast<std::uint64_t>(k));
    try {
      return createSemaphore(SemaphoreName(prefix + "_" + iToBase62(suffix)), initialCount);
    } catch (...) {
      // Any failure is retried, not only a name that already exists; only the 33rd failure is
      // thrown.
      if (k == lastCandidate) throw;
    }
  }
}

}  // namespace tolvar
