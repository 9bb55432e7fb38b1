#!/usr/bin/env bash
# The link-map: which of the game's own functions the running game never
# reaches.
#
#   tools/linkmap.sh [BUILD [NAMING]]      (BUILD defaults to build/linkmap)
#
# Builds the game unoptimised with every function and object in a section of
# its own, links it once more with the project's libraries taken whole (so
# that a source nothing calls is seen too), with the headers of the libraries
# compiled keeping each function they define inline (so that a getter or
# setter of a header that nothing calls is seen too), and
# with the linker dropping the sections nothing reaches. It lists the dropped
# functions of the project's classes and namespaces (not the standard
# library's or the engine's code made for them, nor destructors, of which a
# class has several), demangled, each with the sources of the tests,
# benchmarks and tools whose compiled code calls or makes that very function
# (its class and parameters, not only its name):
#
#   Game::Worker::someHelper()    named in: tests/game/work/WorkerTest.cpp
#   Game::Shed::unusedThing()     named in: -
#
# A function only tests name is a dead helper or a getter the tests read (one
# a benchmark or a tool names is theirs to keep); one nothing names is plain
# dead code. A function the tests reach only through a base class (a virtual
# override, say) counts as named by nothing. A function that stays although
# the game never runs it is listed in tools/linkmap-kept.txt with the reason,
# which its line then gives. The tests and benchmarks are
# compiled in BUILD for this, or, to save that, read from NAMING: another
# unoptimised build of the same sources with the tests and the benchmarks
# (build/dev, say), whose test and benchmark objects are brought up to date.
# The list goes to BUILD/linkmap.txt and to the standard output.
# ORVALEN_JOBS sets the build's jobs (default 3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$root/build/linkmap}" && cd "${1:-$root/build/linkmap}" && pwd)
naming=${2:-$build}
jobs=${ORVALEN_JOBS:-3}

# Unoptimised, so that a function the optimiser would have copied into every
# caller of its source is not taken for one nobody calls; without the
# assertions' checks, as the game ships. The tests and the benchmarks are
# compiled too, for the functions their code names, unless another build
# names them.
withTests=$([ "$naming" = "$build" ] && echo ON || echo OFF)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DORVALEN_TESTS=$withTests -DORVALEN_BENCH=$withTests -DORVALEN_LINKER=bfd \
  "-DCMAKE_CXX_FLAGS=-O0 -DNDEBUG -ffunction-sections -fdata-sections" >/dev/null
ninja -C "$build" -j"$jobs" orvalen >"$build/build.log" 2>&1 || {
  tail -n 40 "$build/build.log" >&2; exit 1; }
namers=$(ninja -C "$naming" -t targets all |
  sed -nE 's/^((test_[a-z_]+_objects|fuzz_corpora_objects|orvalen_(test|fuzz)_support|bench_[A-Za-z_]+)): .*/\1/p' | sort -u)
[ -n "$namers" ] || { echo "$naming has no tests or benchmarks to read the names from" >&2; exit 1; }
# shellcheck disable=SC2086
ninja -C "$naming" -j"$jobs" $namers >"$build/naming.log" 2>&1 || {
  tail -n 40 "$build/naming.log" >&2; exit 1; }

# The headers of each folder of the libraries in a source of their own,
# compiled as the folder's sources are (without the precompiled header) and
# keeping every inline function they define.
headers=$build/linkmap-headers
mkdir -p "$headers"
folders=$(cd "$root" && find game gui qor platform -name '*.h' -printf '%h\n' | sort -u)
{
  echo "rule cxx"
  echo "  command = \$flags -fkeep-inline-functions -MD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  for folder in $folders; do
    flags=$(jq -r --arg folder "$root/$folder/" \
      'first(.[] | select(.file | startswith($folder)) | .command)' "$build/compile_commands.json" |
      sed -E -e 's# -Winvalid-pch##' -e 's# -include [^ ]*cmake_pch[^ ]*##' -e 's# -o [^ ]*##' -e 's# -c [^ ]*##')
    source=$headers/$folder/headers.cpp
    mkdir -p "$(dirname "$source")"
    (cd "$root" && find "$folder" -maxdepth 1 -name '*.h' | sort | sed 's/.*/#include "&"/') >"$source.new"
    if cmp -s "$source.new" "$source"; then rm "$source.new"; else mv "$source.new" "$source"; fi
    echo "build $folder/headers.o: cxx $source"
    echo "  flags = $flags"
  done
} >"$headers/build.ninja"
ninja -C "$headers" -f build.ninja -j"$jobs" >/dev/null
headerObjects=$(for folder in $folders; do echo "$headers/$folder/headers.o"; done)

# The game's own link command, its project libraries taken whole, and the
# headers' objects beside them.
link=$(ninja -C "$build" -t commands orvalen | tail -n 1)
link=$(sed -E \
  -e 's#( -o )([^ ]*/)?orvalen( |$)#\1'"$build"'/orvalen.linkmap -Wl,--gc-sections -Wl,--print-gc-sections\3#' \
  -e 's#(^| )((game|gui|qor|platform)/[^ ]*\.a)#\1-Wl,--whole-archive \2 -Wl,--no-whole-archive#g' \
  <<<"$link")
link="$link $(tr '\n' ' ' <<<"$headerObjects")"
(cd "$build" && eval "$link") 2>"$build/gc.log" || {
  cat "$build/gc.log" >&2; exit 1; }

# Which dropped functions are the project's own: those its sources define
# out of line, and those its headers define inline in the project's own
# namespaces (the headers' objects hold the engine's and the standard
# library's inline functions too).
libraries=$(cd "$build" && ls game/*.a gui/*.a qor/*.a platform/*.a)
namespaces=$(cd "$root" && grep -rhoE --include='*.h' '^namespace [A-Za-z_]+$' game gui qor platform |
  awk '{ print $2 }' | grep -vxE 'Ogre|OIS|boost|std|pugi' | sort -u | paste -sd '|')
# shellcheck disable=SC2086
nm --defined-only $headerObjects 2>/dev/null | awk '$2 == "W" { print $3 }' | sort -u >"$build/inline.mangled"
{
  (cd "$build" && nm --defined-only $libraries 2>/dev/null) | awk '$2 == "T" || $2 == "t" { print $3 }'
  paste "$build/inline.mangled" <(c++filt <"$build/inline.mangled") |
    grep -E $'\t'"(([^(<]* )?|(non-virtual |virtual )?thunk to )($namespaces)::" | cut -f1
} | sort -u >"$build/defined.txt"
# "removing unused section '.text.<symbol>' in file '<library>(<object>)'" or
# "... in file '<header object>'"
sed -nE "s/.*removing unused section '\.text\.([^']+)' in file '([^']*\/)?(game|gui|qor|platform)\/.*/\1/p" \
  "$build/gc.log" | sort -u | comm -12 - "$build/defined.txt" >"$build/dropped.mangled"
paste "$build/dropped.mangled" <(c++filt <"$build/dropped.mangled") |
  grep -vE $'\t''([^(]* )?(std|__gnu_cxx)::|::~|\[clone ' >"$build/dropped.txt" || true

# Which sources of the tests, benchmarks and tools call or make each
# function: the symbols their objects refer to or define, by the source each
# object was compiled from (the fuzz targets share one object).
(cd "$naming" && find tests bench data tools -name "*.o" 2>/dev/null | sort || true) | while read -r object; do
  source=$(sed -E -e 's#CMakeFiles/[^/]*\.dir/##' -e 's#[^/]*/__/##g' -e 's#\.o$##' \
    -e 's#^tests/fuzz/FuzzCorpora\.cpp$#tests/fuzz/#' <<<"$object")
  nm "$naming/$object" 2>/dev/null | awk -v source="$source" '{ print $NF "\t" source }'
done | sort -u >"$build/named.txt"
# The functions kept on purpose (tools/linkmap-kept.txt) say why after their
# line.
awk -F'\t' 'FILENAME == ARGV[1] { if ($0 !~ /^(#|$)/) { kept[$1] = $2 }; next }
            FILENAME == ARGV[2] { files[$1] = files[$1] $2 " "; next }
            { if (!($2 in names)) names[$2] = ""
              n = split(files[$1], f, " ")
              for (i = 1; i <= n; ++i)
                if (!(($2, f[i]) in seen)) { seen[$2, f[i]] = 1; names[$2] = names[$2] f[i] " " } }
            END { for (name in names) {
                    why = ""
                    for (start in kept) if (index(name, start) == 1) why = "\tkept: " kept[start]
                    print name "\tnamed in: " (names[name] == "" ? "-" : names[name]) why } }' \
  "$root/tools/linkmap-kept.txt" "$build/named.txt" "$build/dropped.txt" | sort >"$build/linkmap.txt"
cat "$build/linkmap.txt"
