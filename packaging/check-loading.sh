#!/usr/bin/env bash
# Checks that every installed library of the suite loads at run time the way plugin hosts,
# language bindings and scripting hosts load libraries: with dlopen(RTLD_NOW | RTLD_LOCAL)
# into a process that linked none of them. Each library alone, all of them in the order
# they build on each other and in the reverse order, from a plain C host and from Python's
# ctypes; and once more with no static TLS to spare for libraries opened late. Every
# library reaches one copy of the platform's state: the cells' allocator, a thunk's
# thread-local and the error category are found at one address through every library.
#   check-loading.sh <prefix> <libdir> <C host> <python3> <library>...
# The prefix is where the libraries are installed (packaging.install), outside the
# loader's path: each library finds those it links through its run path.
set -euo pipefail
prefix=$1 libdir=$2 host=$3 python=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
status=0

paths=()
for lib in "$@"; do
  paths+=("$prefix/$libdir/lib$lib.so")
done
reversed=()
for ((i = ${#paths[@]} - 1; i >= 0; i--)); do reversed+=("${paths[i]}"); done

# A library with an initial-exec access to a thread-local is marked STATIC_TLS: all of its
# thread-local block must then fit in the little room glibc keeps for such libraries.
for file in "$prefix/$libdir"/lib*.so; do
  if readelf -dW "$file" | grep -q 'FLAGS.*STATIC_TLS'; then
    echo "$file needs static TLS (an initial-exec thread-local): dlopen may not find room for it" >&2
    status=1
  fi
done

# platform::detail::cellAllocate(std::size_t), platform::detail::pureDepth,
# platform::ioErrorCategory()
one=(--one _ZN8platform6detail12cellAllocateEm --one _ZN8platform6detail9pureDepthE
     --one _ZN8platform15ioErrorCategoryEv)

# run <what> <command...>: the command's output is shown when it fails.
run() {
  local what=$1 out
  shift
  if out=$("$@" 2>&1); then
    echo "ok: $what"
  else
    printf 'FAILED: %s\n%s\n' "$what" "$out" >&2
    status=1
  fi
}

for path in "${paths[@]}"; do
  name=$(basename "$path")
  run "dlopen $name alone" "$host" "$path"
  run "ctypes.CDLL $name alone" "$python" "$here/loading/load_libraries.py" "$path"
done
run "dlopen all, in dependency order" "$host" "${one[@]}" "${paths[@]}"
run "dlopen all, in reverse order" "$host" "${one[@]}" "${reversed[@]}"
run "ctypes.CDLL all, in dependency order" "$python" "$here/loading/load_libraries.py" "${one[@]}" "${paths[@]}"
run "ctypes.CDLL all, in reverse order" "$python" "$here/loading/load_libraries.py" "${one[@]}" "${reversed[@]}"
# No room at all for static TLS of libraries opened late.
run "dlopen all, with no static TLS to spare" \
  env GLIBC_TUNABLES=glibc.rtld.optional_static_tls=0 "$host" "${one[@]}" "${paths[@]}"

if [ "$status" = 0 ]; then
  echo "the $# libraries load with dlopen(RTLD_NOW | RTLD_LOCAL) and from ctypes, alone and together, and share one platform"
fi
exit "$status"
