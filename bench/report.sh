#!/usr/bin/env bash
# Measures the benchmark build in $1 (see bench/bench.py) and prints one table.
# Settings: BENCH_RUNS (start-up runs, default 7), BENCH_IDLE_SECONDS (default 60),
#           BENCH_IDLE_RUNS (default 3), BENCH_IDLE_ONLY=1 (only the idle cost: CPU, wakeups, repaints).
set -euo pipefail
build=${1:?usage: bench/report.sh <bench build folder>}
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 -B "$here/bench.py" --build "$build" \
  --runs "${BENCH_RUNS:-7}" --idle-seconds "${BENCH_IDLE_SECONDS:-60}" --idle-runs "${BENCH_IDLE_RUNS:-3}" \
  ${BENCH_IDLE_ONLY:+--idle-only}

# Engine and window figures: answer marking latency, clock polling, noughts games.
if [ -x "$build/bench/kvadrik_bench_engine" ]; then
  echo
  QT_QPA_PLATFORM=offscreen "$build/bench/kvadrik_bench_engine" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null
fi
if [ -x "$build/bench/kvadrik_bench_puzzle" ]; then echo; QT_QPA_PLATFORM=offscreen "$build/bench/kvadrik_bench_puzzle" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null; fi
if [ -x "$build/bench/kvadrik_bench_blocks" ]; then echo; QT_QPA_PLATFORM=offscreen "$build/bench/kvadrik_bench_blocks" 2>/dev/null; fi
if [ -x "$build/bench/kvadrik_bench_maze" ]; then echo; QT_QPA_PLATFORM=offscreen "$build/bench/kvadrik_bench_maze" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null; fi
if [ -x "$build/bench/kvadrik_bench_football_ai" ]; then echo; "$build/bench/kvadrik_bench_football_ai" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null; fi
if [ -x "$build/bench/kvadrik_bench_piano" ]; then echo; QT_QPA_PLATFORM=offscreen "$build/bench/kvadrik_bench_piano" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null; fi
if [ -x "$build/bench/kvadrik_bench_football" ]; then echo; QT_QPA_PLATFORM=offscreen "$build/bench/kvadrik_bench_football" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null; fi
if [ -x "$build/bench/kvadrik_bench_big_files" ]; then echo; if command -v xvfb-run >/dev/null; then QT_QPA_PLATFORM=xcb QT_XCB_NO_MITSHM=1 xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench/kvadrik_bench_big_files" 2>/dev/null; else QT_QPA_PLATFORM=offscreen "$build/bench/kvadrik_bench_big_files" 2>/dev/null; fi; fi
if [ -x "$build/bench/kvadrik_bench_sound_engine" ]; then echo; "$build/bench/kvadrik_bench_sound_engine" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null; fi
if [ -x "$build/bin/kvadrik" ] && command -v pulseaudio >/dev/null; then echo; /usr/bin/python3 -B "$here/sound_bench.py" --binary "$build/bin/kvadrik" 2>/dev/null; fi
