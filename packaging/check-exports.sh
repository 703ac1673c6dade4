#!/usr/bin/env bash
# Checks that a shared library exports what its public headers declare, and nothing else.
#   check-exports.sh [--any-std-instance] [--beside <platform library>] <shared library>
#                    <public include folder>...
# The folders are the library's own and those of the public headers it builds on (the
# libraries it uses, the platform's public types).
#
# The libraries are compiled with hidden visibility; a public header exports what it
# declares by wrapping it in `#pragma GCC visibility push(default)` ... `pop`. So:
#  1. every header of the folders that declares anything carries that pair, the push
#     before its first namespace and the pop as its last line;
#  2. every name in the library's dynamic symbol table (nm -D) outside the standard
#     library and Boost is spelled in a public header that opens the symbol's top
#     namespace: a class, function or namespace of src/, or a platform piece that is
#     not one of its public types, fails the check. Instances of standard templates
#     pass when what they are instantiated with passes; with --any-std-instance first
#     (for clang, which exports the instances the libraries make of standard templates
#     with default visibility whatever their arguments, where GCC narrows them to the
#     arguments' visibility) every instance of a standard template passes: copies no
#     user can name, harmless.
#  3. with --beside <platform library>: the library defines nothing that the shared platform
#     library exports, so that the process holds one copy of the platform's state (a
#     thread-local, a slab, a handle) rather than one per library that the dynamic linker
#     reconciles, and links that library when it uses it.
set -euo pipefail
any_std_instance=0
beside=
while [ $# -gt 0 ]; do
  case $1 in
    --any-std-instance) any_std_instance=1 ;;
    --beside) beside=$2; shift ;;
    *) break ;;
  esac
  shift
done
library=$1
shift
status=0

if [ -n "$beside" ]; then
  soname=$(objdump -p "$beside" | awk '$1 == "SONAME" { print $2 }')
  platform_symbols=$(nm -D --defined-only "$beside" | awk '{ print $NF }' | sort -u)
  used=$(comm -12 <(printf '%s\n' "$platform_symbols") <(nm -D --undefined-only "$library" | awk '{ print $NF }' | sort -u))
  if [ -n "$used" ] && ! objdump -p "$library" | awk '$1 == "NEEDED" { print $2 }' | grep -qxF "$soname"; then
    echo "$library uses $(printf '%s\n' "$used" | wc -l) symbols of $soname but does not link it" >&2
    status=1
  fi
  # Of the platform's names (not the standard library's own vague-linkage objects, which
  # the dynamic linker makes one of as for any C++ library), the constant tables of a type
  # whose virtual functions are all inline (its vtable, name and type information) may be
  # made beside it, as for any such type; nothing else may: no function, no variable.
  doubles=$(comm -12 <(printf '%s\n' "$platform_symbols") \
                     <(nm -D --defined-only "$library" | awk '{ print $NF }' | sort -u) |
            grep -v -E '^_ZT[VIS]|^_Z(NK?|TH|TW|GV)?St' | grep '8platform' || true)
  if [ -n "$doubles" ]; then
    printf '%s\n' "$doubles" | c++filt | sed "s|^|$library defines, beside $soname, |" >&2
    status=1
  fi
fi

mapfile -t headers < <(find "$@" -type f \( -name '*.hpp' -o -name '*.h' \) | sort)

for header in "${headers[@]}"; do
  awk -v header="$header" '
    /^(namespace[ {]|extern "C")/ && !first { first = FNR }
    $0 == "#pragma GCC visibility push(default)" && !push { push = FNR }
    NF { last = $0 }
    END {
      if (!first) exit 0
      if (!push || push > first || last != "#pragma GCC visibility pop") {
        printf "%s: declarations must sit between \"#pragma GCC visibility push(default)\" " \
               "(before the first namespace) and \"#pragma GCC visibility pop\" (the last line)\n", header
        exit 1
      }
    }' "$header" || status=1
done

# "<top namespace> <name>" for every name a public header spells, outside comments; the
# top namespaces of a header are those it opens. Names of the global scope go under "::".
words=$(mktemp)
trap 'rm -f "$words"' EXIT
for header in "${headers[@]}"; do
  spaces=$(sed -n 's/^namespace \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' "$header" | sort -u)
  names=$(sed 's://.*$::' "$header" | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | sort -u)
  for space in $spaces ::; do
    printf '%s\n' "$names" | sed "s/^/$space /"
  done
done | sort -u >"$words"

# Local symbols that a linker leaves in the dynamic table (gold keeps _TLS_MODULE_BASE_
# there, local and hidden) bind nothing outside the library: they are not exports.
symbols=$(nm -D --defined-only "$library" | awk '$2 !~ /^[bdrt]$/ { print $NF }')
if [ -z "$symbols" ]; then
  echo "$library exports nothing" >&2
  exit 1
fi

# Each symbol as "<mangled> <demangled>"; ASan's indicators of exported globals are
# judged by the global they stand for.
printf '%s\n' "$symbols" | sed 's/^__odr_asan[._]//' | sort -u | while IFS= read -r symbol; do
  printf '%s %s\n' "$symbol" "$(printf '%s\n' "$symbol" | c++filt)"
done | awk -v library="$library" -v words="$words" -v anyStdInstance="$any_std_instance" '
  BEGIN {
    while ((getline line < words) > 0) {
      split(line, pair, " ")
      known[pair[1], pair[2]] = 1
    }
    foreign["std"] = foreign["__gnu_cxx"] = foreign["__cxxabiv1"] = foreign["boost"] = 1
    linker["_init"] = linker["_fini"] = linker["_edata"] = linker["_end"] = linker["__bss_start"] = 1
  }
  function leak(symbol, why) {
    printf "%s exports %s, %s\n", library, symbol, why
    failed = 1
  }
  {
    mangled = $1
    name = substr($0, length(mangled) + 2)
    if (mangled !~ /^_Z/) {
      if (!(mangled in linker) && !(("::", mangled) in known))
        leak(name, "which no public header declares")
      next
    }
    s = name
    while (sub(/^(typeinfo name for|typeinfo for|vtable for|VTT for|construction vtable for|guard variable for|TLS init function for|TLS wrapper function for|non-virtual thunk to|virtual thunk to|covariant return thunk to|transaction clone for|reference temporary #[0-9]+ for) /, "", s))
      ;
    # A function template instance leads with its return type.
    sub(/^decltype\([a-z]+\)[&*]* /, "", s)
    if (anyStdInstance && s ~ /^(std|__gnu_cxx)::/)
      next
    if (s ~ /anonymous namespace/) {
      leak(name, "of an anonymous namespace")
      next
    }
    # Instances of members of these standard classes are exported whatever they are
    # instantiated with (GCC does not narrow them to the visibility of their arguments): copies
    # that no user can name, harmless.
    if (s ~ /^std::(any::_Manager_(internal|external)<|once_flag::_Prepare_execution::)/)
      next
    # Every qualified name in the symbol, and a name of the global scope that leads it. A
    # name that goes on after the arguments of a template ("A<T>::B") belongs to the namespace
    # that began it, at the same depth of template arguments.
    rest = s
    offset = 0
    depth = 0
    while (match(rest, /~?[A-Za-z_][A-Za-z0-9_]*(::~?[A-Za-z_][A-Za-z0-9_]*)*/)) {
      before = substr(rest, 1, RSTART - 1)
      depth += gsub(/</, "<", before) - gsub(/>/, ">", before)
      sequence = substr(rest, RSTART, RLENGTH)
      leading = offset + RSTART == 1
      continued = before ~ /::$/
      after = substr(rest, RSTART + RLENGTH, 1)
      offset += RSTART + RLENGTH - 1
      rest = substr(rest, RSTART + RLENGTH)
      n = split(sequence, parts, "::")
      if (continued) {
        space = spaceAt[depth]
        first = 1
      } else if (n == 1) {
        if (!leading || (after != "" && after != "(" && after != "<" && after != "["))
          continue
        space = "::"
        first = 1
      } else {
        space = parts[1]
        spaceAt[depth] = space
        first = 2
      }
      if (space == "" || space in foreign)
        continue
      for (i = first; i <= n; i++) {
        part = parts[i]
        sub(/^~/, "", part)
        if (!((space, part) in known)) {
          leak(name, "and no public header of " space " declares " part)
          next
        }
      }
    }
    delete spaceAt
  }
  END { exit failed }' || status=1

exit "$status"
