#!/usr/bin/env bash
# Checks, in a scratch prefix where the built libraries are installed (packaging.install),
# that every installed header finds what it includes there and that a package whose
# headers include Boost's says so, then builds a consumer against the prefix three times
# (through the CMake packages and through pkg-config with the build's compiler, and
# through pkg-config with the other compiler at its default flags) and runs each. The
# prefix is outside the loader's path: the programs find the libraries through their
# run path, and the libraries find those they link (the platform library among them)
# through theirs.
#   check-install.sh <cmake> <prefix> <work dir> <consumer sources> <libdir> <c++ compiler>
#                    <other c++ compiler> [<extra flags>]
# A step that fails prints what it wrote.
set -euo pipefail
cmake=$1 prefix=$2 work=$3 sources=$4 libdir=$5 cxx=$6 other=$7 flags=${8:-}

rm -rf "$work"
mkdir -p "$work"

# logged <log> <command...>: runs the command with its output in the log, shown on failure.
logged() {
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $*" >&2
    cat "$log" >&2
    exit 1
  fi
}

# Quoted includes of installed headers name headers of the prefix only.
missing=0
while IFS= read -r header; do
  while IFS= read -r name; do
    if [ ! -f "$prefix/include/$name" ] && ! compgen -G "$prefix/include/*/$name" >/dev/null; then
      echo "installed $header includes \"$name\", which is not installed" >&2
      missing=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$header")
done < <(find "$prefix/include" -type f)
[ "$missing" = 0 ]

# A library whose headers include Boost's needs the Boost headers: its CMake package
# finds Boost and its pkg-config file says so.
for lib in $(grep -rl '^#include <boost/' "$prefix/include" | sed "s|^$prefix/include/||; s|/.*||" | sort -u); do
  if ! grep -q '^find_dependency(Boost' "$prefix/$libdir/cmake/$lib/$lib-config.cmake"; then
    echo "the CMake package $lib does not find Boost, which its headers include" >&2
    missing=1
  fi
  if ! grep -qi 'boost' "$prefix/$libdir/pkgconfig/$lib.pc"; then
    echo "$lib.pc does not say that its headers need Boost's" >&2
    missing=1
  fi
done
[ "$missing" = 0 ]

# karnix's C entry points exist in a build over GMP only: where the library defines them,
# C programs use them too (and need their installed header).
c_entry_points=OFF
if nm -D --defined-only "$prefix/$libdir/libkarnix.so" | grep -q ' vostra_mpn_tdiv_q$'; then
  c_entry_points=ON
fi

# The consumer is copied out of the source tree so that nothing of it can reach the suite's.
cp -r "$sources" "$work/src"

logged "$work/cmake-consumer.log" "$cmake" -S "$work/src" -B "$work/cmake-build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_PREFIX_PATH="$prefix" -DKARNIX_C_ENTRY_POINTS=$c_entry_points
logged "$work/cmake-consumer.log" "$cmake" --build "$work/cmake-build"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
read -r -a cflags <<<"$(pkg-config --cflags quenlo karnix pretty xhtml)"
read -r -a libs <<<"$(pkg-config --libs quenlo karnix pretty xhtml)"
read -r -a extra <<<"$flags"
logged "$work/pkg-config-consumer.log" "$cxx" -std=c++20 "${extra[@]}" "$work/src/consumer.cpp" \
  -o "$work/pkg-config-consumer" "${cflags[@]}" "${libs[@]}" -Wl,-rpath,"$prefix/$libdir"
# The other compiler compiles with nothing but the language level; the build's compiler
# links, as the libraries may need its sanitizer runtime.
logged "$work/other-consumer.log" "$other" -std=c++20 -c "$work/src/consumer.cpp" -o "$work/other-consumer.o" \
  "${cflags[@]}"
logged "$work/other-consumer.log" "$cxx" "${extra[@]}" "$work/other-consumer.o" -o "$work/other-consumer" \
  "${libs[@]}" -Wl,-rpath,"$prefix/$libdir"
# The C entry points compiled as C, with nothing but karnix's flags.
c_consumers=()
if [ "$c_entry_points" = ON ]; then
  read -r -a karnix_cflags <<<"$(pkg-config --cflags karnix)"
  read -r -a karnix_libs <<<"$(pkg-config --libs karnix)"
  logged "$work/pkg-config-c-consumer.log" "$cxx" -x c -std=c11 "${extra[@]}" -c "$work/src/number_entry_points.c" \
    -o "$work/number_entry_points.o" "${karnix_cflags[@]}"
  logged "$work/pkg-config-c-consumer.log" "$cxx" "${extra[@]}" "$work/number_entry_points.o" \
    -o "$work/pkg-config-c-consumer" "${karnix_libs[@]}" -Wl,-rpath,"$prefix/$libdir"
  c_consumers=("$work/cmake-build/c_consumer" "$work/pkg-config-c-consumer")
fi

expected='line: a line from a pipe
product: 340282366920938463463374607431768211456
document: let x = (42)
lists: f(a, x) [y,(y,y)]
xhtml: <p>a &lt; b</p>'
status=0
for consumer in "$work/cmake-build/consumer" "$work/pkg-config-consumer" "$work/other-consumer"; do
  actual=$(printf 'a line from a pipe\n' | "$consumer")
  if [ "$actual" != "$expected" ]; then
    printf '%s printed:\n%s\nexpected:\n%s\n' "$consumer" "$actual" "$expected" >&2
    status=1
  fi
done
expected_c='primes: 13+1*2^64 13+1*2^64 1 0
bytes: [2 1] 1 9 2 2 11 19
modular: 1 445 5'
for consumer in "${c_consumers[@]}"; do
  actual=$("$consumer")
  if [ "$actual" != "$expected_c" ]; then
    printf '%s printed:\n%s\nexpected:\n%s\n' "$consumer" "$actual" "$expected_c" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "$((3 + ${#c_consumers[@]})) consumers built against $prefix (with $cxx and $other) and ran"
exit "$status"
