#!/usr/bin/env bash
# Runs the dependency check on a sample that must pass and on one that must
# fail with the expected lines.
set -uo pipefail
check="$1"
here="$(cd "$(dirname "$0")" && pwd)"
none="$here/no_allowed_pairs.txt"
status=0

if ! out="$(bash "$check" "$here/pass/table.txt" "$here/pass" "$none")"; then
  echo "The passing sample failed:"; echo "$out"; status=1
fi

if out="$(bash "$check" "$here/fail/table.txt" "$here/fail" "$none")"; then
  echo "The failing sample passed:"; echo "$out"; status=1
fi
expected=(
  'low/A.cpp: includes "high/B.h" but game_core does not declare game_design'
  'mid/C.cpp: includes "high/B.h" but game_app does not declare game_design'
  'game_terrain: declares game_app, which lies above it in the subsystem order'
)
for line in "${expected[@]}"; do
  if ! grep -qxF "$line" <<<"$out"; then
    echo "Missing from the failing sample's report: $line"; status=1
  fi
done

# An allowed pair may call both ways.
allowed="$(mktemp)"
echo "game_terrain game_app  # sample" > "$allowed"
if grep -q "game_terrain: declares" <<<"$(bash "$check" "$here/fail/table.txt" "$here/fail" "$allowed")"; then
  echo "An allowed pair was reported"; status=1
fi
rm -f "$allowed"

# Up the order, though declared.
up="$(mktemp -d)"
mkdir -p "$up/low" "$up/high"
printf 'game_core low game_design\ngame_design high\n' > "$up/table.txt"
printf '#include "high/B.h"\n' > "$up/low/A.cpp"
printf '#pragma once\n' > "$up/high/B.h"
out="$(bash "$check" "$up/table.txt" "$up" "$none")"
for line in 'low/A.cpp: includes "high/B.h", which runs up the subsystem order (game_core below game_design)' \
            'game_core: declares game_design, which lies above it in the subsystem order'; do
  if ! grep -qxF "$line" <<<"$out"; then
    echo "Missing from the upward sample's report: $line"; echo "$out"; status=1
  fi
done
rm -rf "$up"

# Work lies below the buildings: the farmhouse may use a workplace, never the other way round.
up="$(mktemp -d)"
mkdir -p "$up/work" "$up/building"
printf 'game_work work\ngame_building building game_work\n' > "$up/table.txt"
printf '#include "building/Kitchen.h"\n' > "$up/work/WorkManager.cpp"
printf '#include "work/Workplace.h"\n' > "$up/building/Kitchen.cpp"
printf '#pragma once\n' > "$up/building/Kitchen.h"
printf '#pragma once\n' > "$up/work/Workplace.h"
out="$(bash "$check" "$up/table.txt" "$up" "$none")"
line='work/WorkManager.cpp: includes "building/Kitchen.h" but game_work does not declare game_building'
if ! grep -qxF "$line" <<<"$out"; then
  echo "Missing from the work and building sample's report: $line"; echo "$out"; status=1
fi
if [ "$(grep -c . <<<"$out")" -ne 2 ]; then
  echo "The work and building sample reported more than its one fault:"; echo "$out"; status=1
fi
rm -rf "$up"
exit $status
