#!/usr/bin/env bash
# Quality gates, run by `make test` after the ordinary tests:
#   asan    the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer, leaks checked) and
#           all its tests, end-to-end included; any report fails
#   monkey  random but seeded real X events at the sanitizer build of the program
#   fuzz    every libFuzzer target in tests/fuzz/<name>/ for a short time from its seed corpus
# With no argument all three run; with arguments only those named. Settings (environment):
#   ASAN_BUILD=build-asan FUZZ_BUILD=build-fuzz JOBS=<cores>
#   MONKEY_SECONDS=60 MONKEY_SEED=<n> FUZZ_SECONDS=30
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

ASAN_BUILD=${ASAN_BUILD:-build-asan}
FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
MONKEY_SECONDS=${MONKEY_SECONDS:-60}
MONKEY_SEED=${MONKEY_SEED:-}
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
PYTHON=/usr/bin/python3   # Debian's: it has pyatspi for the accessibility checks

# One set of sanitizer settings for the tests, the monkey and the fuzzers: stop at the first report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:strict_init_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/quality/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

say() { printf '\n=== %s\n' "$*"; }

gate_asan() {
  say "sanitizer build in $ASAN_BUILD"
  cmake -S . -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVADRIK_SANITIZE=ON >/dev/null
  cmake --build "$ASAN_BUILD" -j "$JOBS"
  say "tests under the sanitizers"
  (cd "$ASAN_BUILD" && ctest --output-on-failure -j "$JOBS")
}

gate_monkey() {
  local binary=$ASAN_BUILD/bin/kvadrik
  if [ ! -f "$ASAN_BUILD/build.ninja" ]; then
    cmake -S . -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVADRIK_SANITIZE=ON >/dev/null
  fi
  # The program and the data files it reads beside itself.
  cmake --build "$ASAN_BUILD" -j "$JOBS" --target all
  say "monkey test for ${MONKEY_SECONDS} s"
  local seed_args=()
  [ -n "$MONKEY_SEED" ] && seed_args=(--seed "$MONKEY_SEED")
  KVADRIK_E2E_ARTIFACTS=$root/$ASAN_BUILD/monkey-artifacts \
    "$PYTHON" -B tests/quality/monkey.py --binary "$binary" --seconds "$MONKEY_SECONDS" "${seed_args[@]}"
}

gate_fuzz() {
  say "fuzz targets in $FUZZ_BUILD (clang)"
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKVADRIK_FUZZ=ON >/dev/null
  local targets=() names=() dir name
  local known
  known=$(ninja -C "$FUZZ_BUILD" -t targets all 2>/dev/null | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p')
  for dir in tests/fuzz/*/; do
    name=$(basename "$dir")
    if grep -qx "fuzz_$name" <<<"$known"; then
      targets+=("fuzz_$name")
      names+=("$name")
    else
      echo "tests/fuzz/$name has no target fuzz_$name" >&2
      return 1
    fi
  done
  [ ${#targets[@]} -gt 0 ] || return 0
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target "${targets[@]}"
  local failed=0 scratch art log
  for name in "${names[@]}"; do
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/kvadrik-fuzz-$name.XXXXXX")
    art=$root/$FUZZ_BUILD/fuzz-artifacts/$name
    log=$art/fuzz.log
    mkdir -p "$art"
    say "fuzz_$name for ${FUZZ_SECONDS} s"
    # New inputs go to a scratch folder: the seed corpus in the repository stays as it is.
    if "$FUZZ_BUILD/fuzz/fuzz_$name" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
         -print_final_stats=1 -artifact_prefix="$art/" "$scratch" "tests/fuzz/$name/corpus" >"$log" 2>&1; then
      grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$log" || true
    else
      failed=1
      tail -60 "$log"
      echo "fuzz_$name FAILED: the input is in $art/ (log $log)" >&2
    fi
    rm -rf "$scratch"
  done
  return $failed
}

# One gate per process: errexit holds inside it (bash ignores it in functions called under if/||).
if [ "${1:-}" = --gate ]; then
  "gate_$2"
  exit
fi

gates=("$@")
[ ${#gates[@]} -gt 0 ] || gates=(asan monkey fuzz)
status=0 passed=0 failed=0
for gate in "${gates[@]}"; do
  case $gate in
    asan|monkey|fuzz) start=$SECONDS
                      if bash "$0" --gate "$gate"; then
                        passed=$((passed + 1))
                      else
                        status=1 failed=$((failed + 1)); echo "quality gate '$gate' FAILED" >&2
                      fi
                      echo "(gate $gate took $((SECONDS - start)) s)" ;;
    *) echo "unknown gate '$gate' (asan, monkey, fuzz)" >&2; exit 2 ;;
  esac
done
echo
echo "gates: $passed passed, $failed failed"
exit $status
