#pragma once
// Semaphore names for tests: unique to this process (tests run in parallel, also
// beside other test programs), and removed again when the test ends, pass or fail.
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace tolvar_test {

// Every name a test of this process makes starts with this.
inline std::string processPrefix() { return "tolvar_t" + std::to_string(::getpid()) + "_"; }

inline std::string uniqueName(const std::string& tag) {
  static std::atomic<int> counter{0};
  return processPrefix() + std::to_string(counter++) + "_" + tag;
}

// Unlinks every name it made or was given, whether or not the test still holds it.
class NameGuard {
 public:
  NameGuard() = default;
  NameGuard(const NameGuard&) = delete;
  NameGuard& operator=(const NameGuard&) = delete;
  ~NameGuard() {
    for (const std::string& name : names_) ::sem_unlink(name.c_str());
  }

  std::string make(const std::string& tag = "s") { return add(uniqueName(tag)); }
  std::string add(std::string name) {
    names_.push_back(name);
    return name;
  }

 private:
  std::vector<std::string> names_;
};

}  // namespace tolvar_test
