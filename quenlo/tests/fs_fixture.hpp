#pragma once
// File-system helpers for tests: a scratch folder, files with exact bytes, and running
// a check as an unprivileged user (root reads files whatever their mode).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace quenlo::testing {

constexpr uid_t kNobody = 65534;

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quenlo-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    // Unprivileged children must reach into it.
    std::filesystem::permissions(root_, std::filesystem::perms::all & ~std::filesystem::perms::others_write &
                                            ~std::filesystem::perms::group_write);
  }
  void TearDown() override {
    std::error_code ec;
    // Children may have left folders without permissions.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
      }
    }
    std::filesystem::remove_all(root_, ec);
  }

  std::string path(const std::string& name) const { return (root_ / name).string(); }

  std::string write(const std::string& name, const std::string& bytes) const {
    std::string p = path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  std::string makeDir(const std::string& name) const {
    std::string p = path(name);
    std::filesystem::create_directories(p);
    return p;
  }

  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static mode_t modeOf(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
  }

  // Runs `check` in a child process that dropped to an unprivileged user, and
  // expects it to return true. Without root the check runs as we are.
  static void asUnprivileged(const std::function<bool()>& check, uid_t uid = kNobody) {
    if (::geteuid() != 0) {
      EXPECT_TRUE(check());
      return;
    }
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = ::setgid(uid) == 0 && ::setuid(uid) == 0 && check();
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }

  // Hands a file or folder to the unprivileged user.
  static void giveToNobody(const std::string& p) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown(p.c_str(), kNobody, kNobody), 0);
    }
  }

  std::filesystem::path root_;
};

}  // namespace quenlo::testing
