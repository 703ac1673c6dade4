/* Preloaded into a benchmark host: counts the calls that allocate heap memory into a
 * shared counter, the file named by KEYPATH_ALLOC_COUNTER (8 bytes, mapped shared),
 * so that the driver reads the count of a live process. Allocation itself is left to
 * the C library's own functions. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

static uint64_t gUnmapped;
static uint64_t* gCount = &gUnmapped;

__attribute__((constructor)) static void mapCounter(void) {
  const char* path = getenv("KEYPATH_ALLOC_COUNTER");
  if (path == NULL) return;
  int fd = open(path, O_RDWR);
  if (fd < 0) return;
  void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p != MAP_FAILED) gCount = (uint64_t*)p;
}

static void counted(void) { __atomic_fetch_add(gCount, 1, __ATOMIC_RELAXED); }

void* malloc(size_t n) {
  counted();
  return __libc_malloc(n);
}
void* calloc(size_t k, size_t n) {
  counted();
  return __libc_calloc(k, n);
}
void* realloc(void* p, size_t n) {
  counted();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t align, size_t n) {
  counted();
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
  void* p = memalign(align, n);
  if (p == NULL) return 12; /* ENOMEM */
  *out = p;
  return 0;
}
