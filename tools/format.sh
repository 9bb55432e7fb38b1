#!/usr/bin/env bash
# Formats the project's C++ sources as .clang-format says, with Debian's
# clang-format 14 (tools/deps.sh installs it):
#   tools/format.sh           formats every source in place
#   tools/format.sh --check   lists the sources it would change and fails
#                             when there are any; changes nothing
# The sources are the repository's *.cpp and *.h files but the fuzz corpora's
# (git ls-files: a file not yet added is left out). Jobs: ORVALEN_JOBS or the
# machine's cores.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/tools/deps.sh"

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac

formatter="$(command -v clang-format-14 || true)"
if [ -z "$formatter" ]; then
  echo "tools/format.sh: clang-format-14 is missing (tools/deps.sh installs it: ./test or ./play)" >&2
  exit 2
fi

cd "$here"
jobs="$(orvalen_jobs)"
sources() { git ls-files -z -- '*.cpp' '*.h' ':(exclude)tests/fuzz/corpus/*'; }
if [ "$check" = 0 ]; then
  sources | xargs -0 -r -n 32 -P "$jobs" "$formatter" -i
  exit 0
fi

# Each source whose formatted text differs from the file, one a line: the
# formatter's dry run names the first place of each that it would change.
status=0
report="$(sources | xargs -0 -r -n 32 -P "$jobs" "$formatter" --dry-run --Werror --ferror-limit=1 2>&1)" || status=$?
changed="$(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)"
if [ "$status" != 0 ] && [ -z "$changed" ]; then
  printf '%s\n' "$report" >&2
  echo "tools/format.sh: clang-format failed" >&2
  exit 2
fi
if [ -n "$changed" ]; then
  count="$(printf '%s\n' "$changed" | wc -l)"
  printf '%s\n' "$changed"
  echo "tools/format.sh: $count source(s) above are not formatted as .clang-format says;" \
    "tools/format.sh formats them (or clang-format-14 -i FILE)" >&2
  exit 1
fi
