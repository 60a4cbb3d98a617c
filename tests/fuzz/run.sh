#!/usr/bin/env bash
# Runs the four libFuzzer binaries of BUILD (default build-fuzz) side by side for SECONDS each
# (default 45), from the seed corpus and the regression inputs in the tree. New inputs go to
# BUILD/fuzz-corpus/, crashes to BUILD/fuzz-crashes/; fails if any target crashes, leaks, hangs
# or runs out of memory. A crash found belongs in tests/fuzz/regressions/<target>/ once fixed.
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-45}
build=${2:-build-fuzz}
targets=(content script store score)
mkdir -p "$build/fuzz-crashes"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/fuzz-corpus/$t"
  # A target with no regression input yet has no folder for them in a checkout.
  seeds=("tests/fuzz/corpus/$t")
  [ -d "tests/fuzz/regressions/$t" ] && seeds+=("tests/fuzz/regressions/$t")
  "$build/tests/fuzz/fuzz_$t" -dict="tests/fuzz/$t.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-crashes/$t-" "$build/fuzz-corpus/$t" "${seeds[@]}" >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$')
    echo "fuzz $t: ${runs:-?} inputs in ${seconds} s, no crash"
  else
    echo "fuzz $t: FAILED (see $build/fuzz-$t.log and $build/fuzz-crashes/)"
    grep -E 'ERROR|SUMMARY|Test unit written' "$build/fuzz-$t.log" | head -5
    failed=1
  fi
done
exit $failed
