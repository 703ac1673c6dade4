#!/usr/bin/env bash
# Installs the built libraries into a scratch prefix, checks that every installed header
# finds what it includes there, then builds a consumer against the prefix twice (through
# the CMake packages and through pkg-config) and runs both.
#   check-install.sh <cmake> <build dir> <consumer sources> <libdir> <c++ compiler> [<extra flags>]
set -euo pipefail
cmake=$1 build=$2 sources=$3 libdir=$4 cxx=$5 flags=${6:-}

work=$build/packaging/scratch
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"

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

# The consumer is copied out of the source tree so that nothing of it can reach the suite's.
cp -r "$sources" "$work/src"

"$cmake" -S "$work/src" -B "$work/cmake-build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake-consumer.log"
"$cmake" --build "$work/cmake-build" >>"$work/cmake-consumer.log"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086 # flag lists are split on purpose
"$cxx" -std=c++20 $flags "$work/src/consumer.cpp" -o "$work/pkg-config-consumer" \
  $(pkg-config --cflags --libs quenlo karnix pretty xhtml) -Wl,-rpath,"$prefix/$libdir"
# The C entry points compiled as C, with nothing but karnix's flags.
# shellcheck disable=SC2046,SC2086
"$cxx" -x c -std=c11 $flags -c "$work/src/number_entry_points.c" -o "$work/number_entry_points.o" \
  $(pkg-config --cflags karnix)
# shellcheck disable=SC2046,SC2086
"$cxx" $flags "$work/number_entry_points.o" -o "$work/pkg-config-c-consumer" \
  $(pkg-config --libs karnix) -Wl,-rpath,"$prefix/$libdir"

expected='line: a line from a pipe
product: 340282366920938463463374607431768211456
document: let x = (42)
xhtml: <p>a &lt; b</p>'
status=0
for consumer in "$work/cmake-build/consumer" "$work/pkg-config-consumer"; do
  actual=$(printf 'a line from a pipe\n' | "$consumer")
  if [ "$actual" != "$expected" ]; then
    printf '%s printed:\n%s\nexpected:\n%s\n' "$consumer" "$actual" "$expected" >&2
    status=1
  fi
done
expected_c='primes: 13+1*2^64 13+1*2^64 1 0
bytes: [2 1] 1 9 2 2 11 19
modular: 1 445 5'
for consumer in "$work/cmake-build/c_consumer" "$work/pkg-config-c-consumer"; do
  actual=$("$consumer")
  if [ "$actual" != "$expected_c" ]; then
    printf '%s printed:\n%s\nexpected:\n%s\n' "$consumer" "$actual" "$expected_c" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "both consumers built against $prefix and ran"
exit "$status"
