#!/usr/bin/env bash
# Runs the alone checks' launcher the way the build does, on a sample whose
# second source uses a helper from a header only the first includes:
#  - the batch of both builds; the second source fails alone, and in the step
#    that checks it after its own header (as the build pairs a header with the
#    source of its name), naming it each time, and leaves no object file;
#  - the first passes alone and leaves its object file; once the record keeps
#    it, the same step is done without the compiler, leaving its object and
#    a dependency file that names the header it reads;
#  - a changed header, a changed argument or another toolchain checks the step
#    again; a step whose source is gone leaves the record.
# Arguments: the launcher (alone_check) and the compiler.
set -uo pipefail
launcher="$1"
compiler="$2"
sample="$(cd "$(dirname "$0")" && pwd)/sample"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*"; status=1; }

src="$work/src"
build="$work/src/build"
mkdir -p "$build"
cp "$sample"/* "$src/"
echo "toolchain one" > "$build/stamp"
record="$src/checked.txt"
log="$build/passed.log"
# The compiler as the build names it, counting its runs.
cxx="$work/cxx"
printf '#!/bin/sh\necho run >> "%s/runs"\nexec "%s" "$@"\n' "$work" "$compiler" > "$cxx"
chmod +x "$cxx"
runs() { [ -e "$work/runs" ] && wc -l < "$work/runs" || echo 0; }

# The build's own forced include, which names what it includes by full path,
# as the precompiled header's does.
printf '#pragma once\nconstexpr int kSampleForced = 1;\n' > "$src/Forced.h"
forced() { printf '#include "%s/Forced.h"\n' "$src" > "$build/forced.hxx"; }
forced
step() { # step SOURCE OBJECT [ARGUMENT...]: one step of the check, as the build runs it
  local source="$1" object="$2"
  shift 2
  (cd "$build" && "$launcher" check --record "$record" --log "$log" --stamp "$build/stamp" \
    --source-dir "$src" --build-dir "$build" --compiler "$cxx" -- \
    "$cxx" -I "$src" "$@" -include "$build/forced.hxx" -MD -MT "$object" -MF "$object.d" -o "$object" -c "$source")
}
keep() {
  "$launcher" keep --record "$record" --log "$log" --source-dir "$src" --build-dir "$build"
}

printf '#include "%s/UsesHelper.cpp"\n#include "%s/ForgetsHelper.cpp"\n' "$src" "$src" > "$work/batch.cpp"
if ! out="$("$compiler" -c "$work/batch.cpp" -o "$work/batch.o" 2>&1)"; then
  fail "The batch of both sources failed:"; echo "$out"
fi

printf '#include "ForgetsHelper.h"\n#include "ForgetsHelper.cpp"\n' > "$build/paired.cpp"
for source in "$src/ForgetsHelper.cpp" "$build/paired.cpp"; do
  if out="$(step "$source" forgets.o 2>&1)"; then
    fail "The source that forgot its include passed in $(basename "$source")"
  elif ! grep -q "ForgetsHelper\.cpp:.*sampleHelper" <<<"$out"; then
    fail "The failure in $(basename "$source") does not name the source and the missing helper:"; echo "$out"
  fi
  [ -e "$build/forgets.o" ] && fail "A failed step left an object file"
done

if ! out="$(step "$src/UsesHelper.cpp" uses.o 2>&1)"; then
  fail "The source that includes what it uses failed alone:"; echo "$out"
fi
[ -e "$build/uses.o" ] || fail "A source checked alone left no object file for the build"
grep -q "^UsesHelper.cpp " "$log" || fail "The passed step is not in the log"
grep -q "ForgetsHelper" "$log" && fail "A failed step is in the log"

keep || fail "Keeping the record failed"
grep -q "^UsesHelper.cpp [0-9a-f]\{64\}$" "$record" || fail "The record does not keep the passed step"
grep -q "ForgetsHelper" "$record" && fail "The record keeps a failed step"

# The same step again: done from the record, without the compiler.
rm -f "$build/uses.o" "$build/uses.o.d"
before="$(runs)"
step "$src/UsesHelper.cpp" uses.o || fail "The recorded step failed"
[ "$(runs)" = "$before" ] || fail "The recorded step ran the compiler"
[ -e "$build/uses.o" ] || fail "The recorded step left no object file"
grep -q "$src/Helper.h" "$build/uses.o.d" 2>/dev/null || fail "The recorded step's dependency file does not name the header it reads"

# What changes the key: a header's text, an argument, the toolchain.
checked_again() { # checked_again WHAT [ARGUMENT...]
  local what="$1"
  shift
  local before
  before="$(runs)"
  step "$src/UsesHelper.cpp" uses.o "$@" >/dev/null 2>&1 || fail "The step failed after $what"
  [ "$(runs)" = "$before" ] && fail "The step was not checked again after $what"
}
echo "// changed" >> "$src/Helper.h"
checked_again "a changed header"
keep
checked_again "a changed argument" -DCHANGED
echo "toolchain two" > "$build/stamp"
checked_again "another toolchain"

# A gone source leaves the record.
keep
rm "$src/UsesHelper.cpp"
keep
grep -q "UsesHelper" "$record" && fail "The record keeps the step of a gone source"

# A record in another checkout and build folder serves the same steps.
echo "toolchain one" > "$build/stamp"
cp "$sample/Helper.h" "$src/Helper.h"
cp "$sample/UsesHelper.cpp" "$src/UsesHelper.cpp"
step "$src/UsesHelper.cpp" uses.o >/dev/null 2>&1
keep
other="$work/other"
mkdir -p "$other"
cp -r "$src" "$other/src"
src="$other/src" build="$other/src/build" record="$other/src/checked.txt" log="$other/src/build/passed.log"
forced
before="$(runs)"
step "$src/UsesHelper.cpp" uses.o || fail "The step failed in another checkout"
[ "$(runs)" = "$before" ] || fail "Another checkout did not take the record's answer"
exit $status
