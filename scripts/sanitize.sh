#!/usr/bin/env bash
# Builds Ostrel with clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/,
# runs the whole test suite on that build, then every fuzz target over its corpus (the seeds and
# every input that ever crashed it) and for OSTREL_FUZZ_SECONDS (60) more seconds of new inputs.
# CI runs it after test.sh. A crash leaves its input in build-sanitize/fuzz-crashes/; once mended,
# keep the input under fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
here="$(pwd)"
source ./scripts/deps.sh
ensure_packages "${OSTREL_PACKAGES[@]}" "${OSTREL_TEST_PACKAGES[@]}" "${OSTREL_SANITIZE_PACKAGES[@]}"

build=build-sanitize
fuzz_seconds="${OSTREL_FUZZ_SECONDS:-60}"
started=$(date +%s)
stage() { echo "== $1 ($(( $(date +%s) - started )) s so far)"; }

stage "Configuring and building with clang and the sanitizers"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_BUILD_TESTS=ON -DOSTREL_BUILD_BENCHMARKS=OFF -DOSTREL_SANITIZE=ON -DOSTREL_BUILD_FUZZERS=ON
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"

stage "Running the tests"
ctest --test-dir "$build" --output-on-failure -j2

# fuzz TARGET SEED_DIR...: the seeds once, then new inputs for a while; the last lines of its log
# say how many inputs it ran and how much of the code they reached.
fuzz() {
  local target=$1
  shift
  local log="$build/fuzz-$target.log" work="$build/fuzz-corpus/$target"
  local crashes="$build/fuzz-crashes/$target-"
  mkdir -p "$work" "$build/fuzz-crashes"
  local seeds=()
  for dir in "$@"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  local options=(-rss_limit_mb=4096 -timeout=60 -artifact_prefix="$crashes" -print_final_stats=1)
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  {
    "$build/fuzz_$target" "${options[@]}" -runs=0 "${seeds[@]}" &&
      "$build/fuzz_$target" "${options[@]}" -max_total_time="$fuzz_seconds" "$work" "${seeds[@]}"
  } >"$log" 2>&1
}

report() {
  local target=$1 log="$build/fuzz-$1.log"
  local done_line runs
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | tail -1 | awk '{print $2}' || true)
  echo "fuzz_$target: ${runs:-?} inputs in the last run; ${done_line:-no summary}"
}

stage "Fuzzing for $fuzz_seconds seconds per target, all at once"
fuzz project fuzz/corpus/project fuzz/regressions/project examples tests/fixtures &
project=$!
fuzz settings fuzz/corpus/settings fuzz/regressions/settings &
settings=$!
fuzz import fuzz/corpus/import fuzz/regressions/import &
import=$!
failed=0
wait $project || { failed=1; echo "fuzz_project failed:"; tail -60 "$build/fuzz-project.log"; }
wait $settings || { failed=1; echo "fuzz_settings failed:"; tail -60 "$build/fuzz-settings.log"; }
wait $import || { failed=1; echo "fuzz_import failed:"; tail -60 "$build/fuzz-import.log"; }
report project
report settings
report import
stage "Done"
exit $failed
