#!/usr/bin/env bash
# Fuzzes the game's readers of outside data with libFuzzer.
#
#   tools/fuzz/run.sh <target[,target...]|all> <seconds> [jobs]
#
# Builds the fuzz targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz (installing clang and its runtime
# when missing), then runs each target for the given time on a working copy
# of its seed corpus (tests/fuzz/corpus/<target>/), at most `jobs` targets
# at a time (default 3). New inputs land in build/fuzz/corpus/<target>/,
# findings as crash-*, timeout-* or oom-* files in build/fuzz/findings/<target>/,
# each run's log in build/fuzz/logs/<target>.log (ORVALEN_FUZZ_BUILD names another
# build folder, for runs side by side). Exits 1 when any target
# found something. Copy a finding into the seed corpus once it is mended, so
# that ./test replays it.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/tools/deps.sh"

if [ $# -lt 2 ]; then
  echo "usage: $0 <target[,target...]|all> <seconds> [jobs]; the targets are listed in tests/fuzz/CMakeLists.txt" >&2
  exit 2
fi
what="$1"
seconds="$2"
jobs="${3:-3}"

orvalen_install_packages "${ORVALEN_BUILD_PACKAGES[@]}" clang libclang-rt-dev

build="${ORVALEN_FUZZ_BUILD:-$here/build/fuzz}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DORVALEN_FUZZ=ON -DORVALEN_TESTS=OFF -DORVALEN_BENCH=OFF -DORVALEN_SANITIZE=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# The build's own list of its targets (the saved farm's needs the tests' support and is not among them).
mapfile -t targets_all <"$build/tests/fuzz/targets.txt"
if [ "$what" = all ]; then
  targets=("${targets_all[@]}")
else
  IFS=, read -ra targets <<<"$what"
  for target in "${targets[@]}"; do
    if [[ " ${targets_all[*]} " != *" $target "* ]]; then
      echo "no fuzz target $target in this build; targets: ${targets_all[*]}" >&2
      exit 2
    fi
  done
fi
# Half the cores: the fuzzing runs and other builds share the machine.
jobs_build=$(( $(orvalen_jobs) / 2 )); [ "$jobs_build" -ge 1 ] || jobs_build=1
cmake --build "$build" -j "$jobs_build" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/logs"
run_one() {
  local target="$1"
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  # Each target gets a scratch folder of its own for the files it writes.
  local scratch
  scratch="$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo /tmp)")"
  local rc=0
  # The deep-nesting seeds are the largest inputs worth keeping whole.
  TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$here/tests/lsan.supp" \
    "$build/tests/fuzz/fuzz_$target" "$corpus" "$here/tests/fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=131072 \
      -artifact_prefix="$findings/" -print_final_stats=1 >"$build/logs/$target.log" 2>&1 || rc=$?
  rm -rf "$scratch"
  return $rc
}

failed=0
pids=()
names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  echo "fuzzing $target for $seconds s"
  run_one "$target" &
  pids+=($!)
  names+=("$target")
done
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    result="no finding"
  else
    result="FINDING (see $build/logs/${names[$i]}.log)"
    failed=1
  fi
  stats="$(grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/logs/${names[$i]}.log" | tr '\n' ' ')"
  cov="$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$build/logs/${names[$i]}.log" | tail -1)"
  echo "${names[$i]}: $result; $cov $stats"
done
exit $failed
