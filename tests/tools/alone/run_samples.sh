#!/usr/bin/env bash
# Runs the sources-alone check's launcher the way the build does, on a
# sample whose second source uses a helper from a header only the first
# includes: the batch of both builds; the second source fails alone, and in
# the step that checks it after its own header (as the build pairs a header
# with the source of its name), naming it each time; the first alone passes
# and leaves its object file.
set -uo pipefail
launcher="$1"
compiler="$2"
here="$(cd "$(dirname "$0")" && pwd)/sample"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

printf '#include "%s/UsesHelper.cpp"\n#include "%s/ForgetsHelper.cpp"\n' "$here" "$here" > "$work/batch.cpp"
if ! out="$("$compiler" -c "$work/batch.cpp" -o "$work/batch.o" 2>&1)"; then
  echo "The batch of both sources failed:"; echo "$out"; status=1
fi

printf '#include "ForgetsHelper.h"\n#include "ForgetsHelper.cpp"\n' > "$work/paired.cpp"
for step in "$here/ForgetsHelper.cpp" "$work/paired.cpp"; do
  rm -f "$work/forgets.o"
  if out="$(sh "$launcher" "$compiler" -I "$here" -c "$step" -o "$work/forgets.o" 2>&1)"; then
    echo "The source that forgot its include passed in $(basename "$step")"; status=1
  elif ! grep -q "ForgetsHelper\.cpp:.*sampleHelper" <<<"$out"; then
    echo "The failure in $(basename "$step") does not name the source and the missing helper:"; echo "$out"; status=1
  fi
  if [ -e "$work/forgets.o" ]; then
    echo "A failed step left an object file"; status=1
  fi
done

if ! out="$(sh "$launcher" "$compiler" -c "$here/UsesHelper.cpp" -o "$work/uses.o" 2>&1)"; then
  echo "The source that includes what it uses failed alone:"; echo "$out"; status=1
elif [ ! -e "$work/uses.o" ]; then
  echo "A source checked alone left no object file for the build"; status=1
fi
exit $status
