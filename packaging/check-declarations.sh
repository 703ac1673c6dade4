#!/usr/bin/env bash
# Checks that every function and variable an installed public header declares, and no
# header defines, is there to link: for each library of the prefix, a program is linked
# against its pkg-config flags that takes the address of each of them. The converse of
# the export check (exports.<name>): what a header promises, the library delivers.
#   check-declarations.sh <prefix> <work dir> <libdir> <c++ compiler> <clang++> [<extra link flags>]
# The prefix is where the built libraries are installed (packaging.install).
# The declarations are read from clang's dump of the headers (declarations.jq); a function
# template that no header defines is reported too, as no program can instantiate it.
set -euo pipefail
prefix=$1 work=$2 libdir=$3 cxx=$4 clang=$5 flags=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig

# The namespaces a header opens at its top level, by the lines that open and close them.
top_namespaces='
/^namespace( [A-Za-z_][A-Za-z0-9_:]*)? *\{/ && !/\}/ {
  if (depth == 0 && $2 != "{") { name = $2; sub(/::.*/, "", name); print name }
  depth++
  next
}
/^\}/ && /namespace/ { if (depth > 0) depth-- }'

status=0
for pc in "$PKG_CONFIG_PATH"/*.pc; do
  lib=$(basename "$pc" .pc)
  mapfile -t headers < <(find "$prefix/include/$lib" -type f \( -name '*.hpp' -o -name '*.h' \) | sort)
  [ "${#headers[@]}" -gt 0 ] || continue

  # One translation unit with every header of the library; the top namespaces they open
  # (a namespace opened inside another is dumped with it), and the platform's, whose
  # public types the library carries.
  tu=$work/$lib.cpp
  printf '#include "%s"\n' "${headers[@]}" >"$tu"
  spaces=$( (for header in "${headers[@]}"; do awk "$top_namespaces" "$header"; done; echo platform) | sort -u)
  read -r -a cflags <<<"$(pkg-config --cflags "$lib")"
  findings=$work/$lib.findings
  : >"$findings"
  for space in $spaces; do
    "$clang" -std=c++20 -fsyntax-only "${cflags[@]}" -Xclang -ast-dump=json -Xclang "-ast-dump-filter=$space" "$tu" |
      jq -r -n --arg space "$space" -f "$here/declarations.jq" >>"$findings"
  done
  # C headers declare at the global scope: the top level of a translation unit of them alone,
  # as far as it lies in them.
  c_headers=()
  for header in "${headers[@]}"; do
    if [[ $header == *.h ]]; then c_headers+=("$header"); fi
  done
  if [ "${#c_headers[@]}" -gt 0 ]; then
    printf '#include "%s"\n' "${c_headers[@]}" >"$work/$lib-c.cpp"
    "$clang" -std=c++20 -fsyntax-only "${cflags[@]}" -Xclang -ast-dump=json "$work/$lib-c.cpp" |
      jq -r -n --arg space "" -f "$here/declarations.jq" --args "${c_headers[@]}" >>"$findings"
  fi

  while read -r _ name; do
    echo "$lib: a public header declares the function template $name, which no installed header defines" >&2
    status=1
  done < <(grep '^undefined ' "$findings" | sort -u)

  # The program, in C so that a mangled name is a plain identifier: the address of each
  # symbol, kept so that the linker must find it. Its type does not matter to the linker.
  program=$work/$lib-uses.c
  mapfile -t symbols < <(sed -n 's/^link //p' "$findings" | sort -u)
  {
    for entry in "${symbols[@]}"; do
      read -r symbol storage <<<"$entry"
      if [ "$storage" = tls ]; then echo "extern _Thread_local char $symbol;"; else echo "extern char $symbol;"; fi
    done
    echo 'int main(void) {'
    echo '  const void* volatile used;'
    for entry in "${symbols[@]}"; do echo "  used = &${entry%% *};"; done
    echo '  (void)used;'
    echo '  return 0;'
    echo '}'
  } >"$program"
  count=${#symbols[@]}
  "$clang" -x c -fPIC -c "$program" -o "$work/$lib-uses.o"
  # shellcheck disable=SC2046,SC2086 # flag lists are split on purpose
  if ! "$cxx" $flags "$work/$lib-uses.o" -o "$work/$lib-uses" $(pkg-config --libs "$lib") \
    -Wl,-rpath,"$prefix/$libdir" 2>"$work/$lib-link.log"; then
    echo "$lib: a program taking the address of the $count functions and variables its headers declare does not link:" >&2
    grep -o "undefined reference to .*" "$work/$lib-link.log" | sort -u | c++filt >&2 || cat "$work/$lib-link.log" >&2
    status=1
  else
    echo "$lib: the $count functions and variables its headers declare link"
  fi
done
exit "$status"
