// A named system semaphore, shared by every process that opens the same name.
#include <iostream>

#include "tolvar/semaphore.hpp"

int main() {
  const tolvar::Semaphore sem = tolvar::freshSemaphore("example", 1);
  tolvar::waitOnSemaphore(sem);  // taken: other processes now wait
  tolvar::releaseSemaphore(sem, 1);
  std::cout << "value " << tolvar::getSemaphoreValue(sem) << '\n';
  tolvar::destroySemaphore(sem);
}
