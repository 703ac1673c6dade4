// Writes a file in a fresh temporary name, reads it back and removes it.
#include <cstdio>
#include <iostream>

#include "brask/os_path.hpp"

int main() {
  auto [path, handle] = brask::openTempFile("/tmp", "example.txt");
  handle.putStr("hello\n");
  handle.close();
  std::cout << path << ": " << brask::readFile(path);
  std::remove(path.c_str());
}
