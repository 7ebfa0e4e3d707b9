#!/usr/bin/env bash
# Installs the dependencies, then runs every check the project has, each stage in its own build folder:
#   plain   Release build of everything (plug-in formats, tests, benchmarks) and the whole CTest suite,
#           with the VST3 host tests and the LV2 render check
#   asan    clang with AddressSanitizer and UndefinedBehaviorSanitizer: the unit, stress and threading
#           suites, the framework's own juce_core unit tests against the patched copy the build
#           compiles, the VST3 with the host tests that load it (the sanitizer's runtime preloaded, as
#           into any host), and the two libFuzzer targets (built in the same folder, sharing its
#           framework build)
#   tsan    clang with ThreadSanitizer: the threading suite
#   fuzz    each fuzz target for ZAN_FUZZ_SECONDS (default 60), from the seed corpora in fuzz/corpus
# The sanitizer builds skip the benchmarks, and the LV2 and Standalone formats, which the plain
# stage checks: they add nothing there but build time. Every stage runs even after one failed; the
# script fails at the end if any did.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${ZAN_FUZZ_SECONDS:-60}

bash "$root/scripts/install-deps.sh" || exit 1

# Sanitizer builds: light optimisation and line tables only, which keeps the framework's build short
# and the reports readable.
sanitizer_flags=(
  -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
  -DZAN_BUILD_BENCH=OFF
)

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
report=()

stage() {
  local name=$1; shift
  local start=$SECONDS
  echo
  echo "=== $name ==="
  if "$@"; then
    report+=("$(printf '%-6s passed in %4d s' "$name" $((SECONDS - start)))")
  else
    report+=("$(printf '%-6s FAILED in %4d s' "$name" $((SECONDS - start)))")
    failed+=("$name")
  fi
}

plain() {
  local build="$root/build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$build" -j "$jobs" &&
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

asan() {
  local build="$root/build-asan"
  cmake -S "$root" -B "$build" "${sanitizer_flags[@]}" \
      -DZAN_SANITIZERS=address,undefined -DZAN_BUILD_FUZZERS=ON &&
    cmake --build "$build" -j "$jobs" --target zan_tests zan_stress_tests zan_threading_tests \
      zanOrvo_Yub_VST3 zan_host_tests zan_fuzz_state zan_fuzz_preset zan_juce_core_unit_tests &&
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

tsan() {
  local build="$root/build-tsan"
  # Without address-space randomisation: some kernels map memory where ThreadSanitizer cannot work.
  local norandom=(setarch "$(uname -m)" -R)
  cmake -S "$root" -B "$build" "${sanitizer_flags[@]}" -DZAN_SANITIZERS=thread &&
    "${norandom[@]}" cmake --build "$build" -j "$jobs" --target zan_threading_tests &&
    "${norandom[@]}" ctest --test-dir "$build" --output-on-failure -R '^threading\.'
}

fuzz_one() {
  local target=$1 work="$root/build-asan/fuzz-runs/$1"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  # New inputs go to the first folder; the checked-in seeds are only read.
  if ! (cd "$work" && "$root/build-asan/fuzz/zan_fuzz_$target" "$work/corpus" "$root/fuzz/corpus/$target" \
          -dict="$root/fuzz/xml.dict" -max_total_time="$fuzz_seconds" -timeout=25 -rss_limit_mb=4096 \
          -print_final_stats=1 -artifact_prefix="$work/artifacts/" > "$work/log.txt" 2>&1); then
    tail -n 60 "$work/log.txt"
    echo "zan_fuzz_$target found a failing input: $(ls "$work/artifacts")"
    return 1
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$work/log.txt" | sed "s/^/$target: /"
}

fuzz() {
  [ -x "$root/build-asan/fuzz/zan_fuzz_state" ] && [ -x "$root/build-asan/fuzz/zan_fuzz_preset" ] || {
    echo "the fuzz targets were not built (see the asan stage)"
    return 1
  }
  # Side by side when there are cores for both.
  if [ "$jobs" -ge 2 ]; then
    fuzz_one state & local state_pid=$!
    fuzz_one preset; local preset_status=$?
    wait "$state_pid" && [ "$preset_status" -eq 0 ]
  else
    fuzz_one state && fuzz_one preset
  fi
}

stage plain plain
stage asan asan
stage tsan tsan
stage fuzz fuzz

echo
echo "=== summary ==="
printf '%s\n' "${report[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
