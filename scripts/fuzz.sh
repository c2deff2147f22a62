#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# Builds the fuzz targets (in build-asan, see configure-asan.sh) and runs each for SECONDS
# (default 60), or only the named ones (request_framing, fias_framing, date_time, profile_file,
# doorlock_handler, member_handler, police_handler). Each starts from a scratch copy of its seeds
# in fuzz/corpus/, so the repository's corpus does not grow. FUZZ_RUNS=N also ends a target after
# N inputs. A target stops at its first finding, whose input is kept in fuzz/findings/; the others
# still run, and the script then ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(request_framing fias_framing date_time profile_file doorlock_handler member_handler
    police_handler)
fi

bash scripts/install-deps.sh
bash scripts/configure-asan.sh >/dev/null
cmake --build build-asan -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p fuzz/findings
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

found=()
for target in "${targets[@]}"; do
  mkdir "$scratch/$target"
  cp fuzz/corpus/"$target"/* "$scratch/$target/"
  log="$scratch/$target.log"
  start=$SECONDS
  if ! build-asan/bin/fuzz_"$target" -max_total_time="$seconds" -runs="${FUZZ_RUNS:--1}" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="fuzz/findings/$target-" "$scratch/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$target: finding kept in fuzz/findings/"
    found+=("$target")
    continue
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  echo "fuzz_$target: $runs inputs in $((SECONDS - start)) s, $rate a second, no finding"
done
if [ ${#found[@]} -gt 0 ]; then
  echo "findings: ${found[*]}" >&2
  exit 1
fi
