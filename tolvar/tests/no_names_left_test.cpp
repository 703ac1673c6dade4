// After the tests of this process, no semaphore name that they made is left in the
// system (Linux keeps named semaphores as /dev/shm/sem.<name>).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "semaphore_names.hpp"

namespace {

class NoNamesLeftBehind : public testing::Environment {
 public:
  void TearDown() override {
    const std::filesystem::path shm = "/dev/shm";
    if (!std::filesystem::is_directory(shm)) return;
    const std::string ours = "sem." + tolvar_test::processPrefix();
    for (const auto& entry : std::filesystem::directory_iterator(shm))
      EXPECT_NE(entry.path().filename().string().rfind(ours, 0), 0u) << "left behind: " << entry.path();
  }
};

[[maybe_unused]] testing::Environment* const noNamesLeftBehind =
    testing::AddGlobalTestEnvironment(new NoNamesLeftBehind);

}  // namespace
