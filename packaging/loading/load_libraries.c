/* Opens shared libraries one after the other with dlopen(RTLD_NOW | RTLD_LOCAL), as a
 * plugin host or a language binding does, and keeps them open; then checks that each
 * symbol named with --one has one definition for them all: dlsym through every library's
 * handle (which searches the library and what it links) gives the same address (for a
 * thread-local, the calling thread's copy), or nothing for a library that neither has
 * nor links it; and through one of them at least, an address.
 *   load_libraries [--one <symbol>]... <library>...
 * Prints a line for each library and each symbol; exits 1 if any fails. Plain C, linking
 * nothing of the suite, so that nothing of the suite is loaded before the first dlopen. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const char* symbols[16];
  int nsymbols = 0;
  int i = 1;
  while (i + 1 < argc && strcmp(argv[i], "--one") == 0 && nsymbols < 16) {
    symbols[nsymbols++] = argv[i + 1];
    i += 2;
  }
  if (i >= argc) {
    fprintf(stderr, "usage: %s [--one <symbol>]... <library>...\n", argv[0]);
    return 2;
  }
  int nlibs = argc - i;
  void** handles = calloc((size_t)nlibs, sizeof(void*));
  int status = 0;
  for (int k = 0; k < nlibs; ++k) {
    const char* path = argv[i + k];
    handles[k] = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handles[k]) {
      printf("loaded %s\n", path);
    } else {
      printf("FAILED to load %s: %s\n", path, dlerror());
      status = 1;
    }
  }
  for (int s = 0; s < nsymbols; ++s) {
    void* first = NULL;
    const char* firstFile = NULL;
    const char* firstThrough = NULL;
    int copies = 0;
    for (int k = 0; k < nlibs; ++k) {
      if (!handles[k]) continue;
      void* address = dlsym(handles[k], symbols[s]);
      if (!address) continue;
      /* A thread-local's address is this thread's copy, in no file. */
      Dl_info info;
      if (!dladdr(address, &info) || !info.dli_fname) info.dli_fname = "this thread's storage";
      if (!first) {
        first = address;
        firstFile = info.dli_fname;
        firstThrough = argv[i + k];
        copies = 1;
      } else if (address != first) {
        printf("FAILED: %s is %p in %s through %s, but %p in %s through %s\n", symbols[s], address,
               info.dli_fname, argv[i + k], first, firstFile, firstThrough);
        ++copies;
        status = 1;
      }
    }
    if (!first) {
      printf("FAILED: %s is found through none of the libraries\n", symbols[s]);
      status = 1;
    } else if (copies == 1) {
      printf("one %s, in %s\n", symbols[s], firstFile);
    }
  }
  printf("%s\n", status == 0 ? "all loaded" : "FAILED");
  return status;
}
