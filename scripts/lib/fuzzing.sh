# Sourced by scripts/fuzz and scripts/test: how a build that makes the fuzz targets is
# configured, and how the targets are run.

# The CMake options of a build with the libFuzzer targets: clang, every object compiled
# with the coverage that guides libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
# The build may make the tests too: the coverage hooks do nothing in a program without
# libFuzzer.
fuzz_cmake_options=(
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -fsized-deallocation"
  -DSUITE_SANITIZE=address,undefined -DSUITE_FUZZ=ON
)

# The names of the targets, as under fuzz/targets without .cpp.
fuzz_target_names() {
  (cd "$1/fuzz/targets" && ls ./*.cpp | sed 's|^\./||; s|\.cpp$||')
}

# fuzz_run <source root> <build> <seconds> [runs] <targets...>: runs each target for at
# most <seconds>, or <runs> inputs when given (empty: no bound on the count). Seeds come
# from fuzz/corpus/<target>, which stays as it is; new inputs go to <build>/corpus/<target>,
# a failing one to <build>/artifacts/<target>/, and the first failure stops the run.
fuzz_run() {
  local root=$1 build=$2 seconds=$3 runs=$4
  shift 4
  local t
  for t in "$@"; do
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    echo "fuzz: $t for ${seconds}s${runs:+ or $runs inputs}"
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
      UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
      "$build/fuzz/fuzz_$t" -max_total_time="$seconds" ${runs:+-runs=$runs} -timeout=25 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
      "$build/corpus/$t" "$root/fuzz/corpus/$t"
  done
}
