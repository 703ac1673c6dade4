#!/usr/bin/env bash
# Configures a build of one library alone (-DSUITE_LIBRARIES=<library>) and compiles the
# library's own sources: the libraries it builds on must come with it, or their headers
# are missing.
#   check-selection.sh <cmake> <source dir> <scratch build dir> <c++ compiler> <library>
set -euo pipefail
cmake=$1 source=$2 build=$3 cxx=$4 lib=$5
rm -rf "$build"
log=$build.log
if ! "$cmake" -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
  -DSUITE_LIBRARIES="$lib" -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCHMARKS=OFF >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
# The library's object files only: what they include is the question, not linking.
mapfile -t objects < <("$cmake" --build "$build" -- -t targets all | sed -n "s|^\($lib/CMakeFiles/$lib\.dir/[^:]*\.o\):.*|\1|p")
if [ "${#objects[@]}" -eq 0 ]; then
  echo "a build of $lib alone has no object files of $lib" >&2
  exit 1
fi
if ! "$cmake" --build "$build" --target "${objects[@]}" >>"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
echo "$lib builds alone: ${#objects[@]} sources compiled"
