#pragma once
// Tests that run one test of this program in a process of its own.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace plindo::tests {

// Runs this program with only `test` selected and `variable` ("NAME=value") added to the
// environment; its exit status, or -1 when it could not run or did not exit.
inline int runTestInChild(const std::string& test, std::string variable) {
  std::string filter = "--gtest_filter=" + test;
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(variable.data());
  env.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self, nullptr, nullptr, argv, env.data()) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace plindo::tests
