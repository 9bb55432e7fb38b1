#!/usr/bin/env bash
# The link-map: which of the game's own functions the running game never
# reaches.
#
#   tools/linkmap.sh [BUILD]      (BUILD defaults to build/linkmap)
#
# Builds the game unoptimised with every function and object in a section of
# its own, links it once more with the project's libraries taken whole (so
# that a source nothing calls is seen too) and with the linker dropping the
# sections nothing reaches, then lists the dropped functions that the
# project's sources define (not the inline and template functions of
# headers, the standard library's code made for them, nor destructors, of
# which a class has several), demangled, each with the sources of the tests,
# benchmarks and tools that name it:
#
#   Game::Worker::someHelper()    named in: tests/game/work/WorkerTest.cpp
#   Game::Shed::unusedThing()     named in: -
#
# A function only tests name is a dead helper or a getter the tests read (one
# a benchmark or a tool names is theirs to keep); one nothing names is plain
# dead code. The list goes to BUILD/linkmap.txt and to
# the standard output. ORVALEN_JOBS sets the build's jobs (default 3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/linkmap}
jobs=${ORVALEN_JOBS:-3}

# Unoptimised, so that a function the optimiser would have copied into every
# caller of its source is not taken for one nobody calls; without the
# assertions' checks, as the game ships.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DORVALEN_TESTS=OFF -DORVALEN_LINKER=bfd \
  "-DCMAKE_CXX_FLAGS=-O0 -DNDEBUG -ffunction-sections -fdata-sections" >/dev/null
ninja -C "$build" -j"$jobs" orvalen >/dev/null

# The game's own link command, its project libraries taken whole.
link=$(ninja -C "$build" -t commands orvalen | tail -n 1)
link=$(sed -E \
  -e 's#( -o )([^ ]*/)?orvalen( |$)#\1'"$build"'/orvalen.linkmap -Wl,--gc-sections -Wl,--print-gc-sections\3#' \
  -e 's#(^| )((game|gui|qor|platform)/[^ ]*\.a)#\1-Wl,--whole-archive \2 -Wl,--no-whole-archive#g' \
  <<<"$link")
(cd "$build" && eval "$link") 2>"$build/gc.log" || {
  cat "$build/gc.log" >&2; exit 1; }

# The functions the project's sources define out of line (not the inline
# and template functions of headers, which every source that uses one makes
# a copy of).
libraries=$(cd "$build" && ls game/*.a gui/*.a qor/*.a platform/*.a)
(cd "$build" && nm --defined-only $libraries 2>/dev/null) | awk '$2 == "T" || $2 == "t" { print $3 }' |
  sort -u >"$build/defined.txt"
# "removing unused section '.text.<symbol>' in file '<library>(<object>)'"
sed -nE "s/.*removing unused section '\.text\.([^']+)' in file '([^']*\/)?(game|gui|qor|platform)\/.*/\1/p" \
  "$build/gc.log" | sort -u | comm -12 - "$build/defined.txt" | c++filt |
  grep -vE '^([^(]* )?(std|__gnu_cxx)::|::~|\[clone ' | sort -u >"$build/dropped.txt" || true

# Each function's own name: the last part of its qualified name, without
# its parameters, template arguments and thunk prefix.
sed -E -e 's/^(non-virtual |virtual )?thunk to //' -e 's/\[abi:[^]]*\]//g' -e 's/\(.*$//' -e 's/<.*$//' -e 's/.*:://' -e 's/.* //' \
  "$build/dropped.txt" | paste - "$build/dropped.txt" >"$build/named.txt"
# Every word of the tests', benchmarks' and tools' sources, with the source it is in.
(cd "$root" && grep -roE --include='*.cpp' --include='*.h' '[A-Za-z_][A-Za-z0-9_]*' tests bench tools) | sort -u |
  awk -F: 'NR == FNR { files[$2] = files[$2] $1 " "; next }
           { split($0, f, "\t"); print f[2] "\tnamed in: " (f[1] in files ? files[f[1]] : "-") }' \
    - "$build/named.txt" >"$build/linkmap.txt"
cat "$build/linkmap.txt"
