#!/bin/sh
# The compiler launcher of the sources-alone check (ORVALEN_SOURCES_ALONE):
# runs the compile command it is given (the build's own launcher, ccache,
# first when there is one: it keeps the answers of -fsyntax-only too) with
# -fsyntax-only added, so the source is parsed and checked but no code is
# made, then leaves an empty object file where the command names one, so
# that the build sees the source done until it or a header it reads changes.
out=""
previous=""
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then
    out="$argument"
  fi
  previous="$argument"
done
"$@" -fsyntax-only || exit $?
if [ -n "$out" ]; then
  : > "$out"
fi
