#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang 14), replays every kept regression case,
# then runs each target for a while from a scratch copy of its seed corpus.
#
#   scripts/fuzz.sh          30 seconds per target
#   scripts/fuzz.sh 300      five minutes per target
#
# Exits non-zero when a regression case fails again or a fuzzer finds a crash, a leak, undefined
# behaviour or a hang. What a fuzzer finds is copied to fuzz/regressions/<target>/, so that every
# later run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build=build/fuzz
bin=$build/fuzz

# The longest input each target is given: a number's text, a record case, key bursts for a few
# lines of up to 255 characters, the typed lines of a run with a handful of edits, and a few
# dozen lines of JSON for apply.
declare -A max_len=(
  [fuzz_numeric]=512
  [fuzz_record]=258
  [fuzz_line_editor]=1024
  [fuzz_session]=768
  [fuzz_apply]=4096
)
targets=(fuzz_numeric fuzz_record fuzz_line_editor fuzz_session fuzz_apply)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
"$bin/make_seeds" fuzz/seeds

failed=()

for target in "${targets[@]}"; do
  regressions=(fuzz/regressions/"$target"/*)
  [ -e "${regressions[0]}" ] || continue
  echo "== $target: replaying ${#regressions[@]} regression case(s)"
  if ! "$bin/$target" "${regressions[@]}" >"$build/$target.replay.log" 2>&1; then
    tail -n 30 "$build/$target.replay.log"
    failed+=("$target (regression)")
  fi
done

for target in "${targets[@]}"; do
  echo "== $target: fuzzing for $seconds s"
  scratch=$(mktemp -d "$build/$target.XXXXXX")
  mkdir "$scratch/corpus" "$scratch/found"
  cp fuzz/seeds/"$target"/* "$scratch/corpus/"
  status=0
  "$bin/$target" "$scratch/corpus" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/found/" -print_final_stats=1 \
    >"$build/$target.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$build/$target.log" || true
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/found")" ]; then
    tail -n 40 "$build/$target.log"
    mkdir -p fuzz/regressions/"$target"
    cp "$scratch"/found/* fuzz/regressions/"$target"/ 2>/dev/null || true
    echo "$target: kept what it found in fuzz/regressions/$target/"
    failed+=("$target")
  fi
  rm -rf "$scratch"
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing: no findings"
