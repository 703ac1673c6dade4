/* A C program of another project calling karnix's C entry points over GMP, those that
 * nothing inside the library calls among them: primes, the byte format and its scans,
 * the side-channel-resistant power and the one-word inverse. */
#include <stdint.h>
#include <stdio.h>

#include "karnix/gmp_wrappers.h"

int main(void) {
  const uint64_t max = UINT64_MAX;
  uint64_t carry = 0;
  const uint64_t low = vostra_next_prime1(max, &carry);
  uint64_t prime[2] = {0, 0};
  prime[1] = vostra_next_prime(prime, &max, 1);

  const unsigned char bytes[] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0};
  uint64_t imported[2] = {0, 0};
  vostra_mpn_import(imported, bytes, 2, 9, 1);
  unsigned char exported[16] = {0};
  const uint64_t written = vostra_mpn_export(imported, 2, exported, 0, 0);

  const uint64_t base = 4, exponent = 13, modulus = 497;
  uint64_t power = 0;
  const int64_t powerSize = vostra_powm_sec(&power, &base, 1, &exponent, 1, &modulus, 1);

  printf("primes: %llu+%llu*2^64 %llu+%llu*2^64 %lld %lld\n", (unsigned long long)low,
         (unsigned long long)carry, (unsigned long long)prime[0], (unsigned long long)prime[1],
         (long long)vostra_test_prime(prime, 2, 25), (long long)vostra_test_prime1(91, 25));
  printf("bytes: [%llu %llu] %llu %llu %llu %llu %llu %llu\n", (unsigned long long)imported[0],
         (unsigned long long)imported[1], (unsigned long long)vostra_mpn_import1(bytes, 0, 3, 1),
         (unsigned long long)written, (unsigned long long)vostra_mpn_export1(0x0102, exported, 0, 1),
         (unsigned long long)vostra_scan_nzbyte(bytes, 0, 12), (unsigned long long)vostra_rscan_nzbyte(bytes, 0, 12),
         (unsigned long long)vostra_mpn_sizeinbase1(255, 16) + vostra_mpn_sizeinbase(imported, 2, 16));
  printf("modular: %lld %llu %llu\n", (long long)powerSize, (unsigned long long)power,
         (unsigned long long)vostra_invert_word(3, 7));
  return 0;
}
