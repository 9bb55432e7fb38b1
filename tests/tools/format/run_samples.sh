#!/usr/bin/env bash
# Runs tools/format.sh on a sample repository with the project's
# .clang-format: the check must name the source that is not formatted and
# only that one, formatting must mend it, and the check must pass then.
set -uo pipefail
source_dir="$1"
sample="$(mktemp -d)"
trap 'rm -rf "$sample"' EXIT
status=0

mkdir -p "$sample/tools" "$sample/src"
cp "$source_dir/tools/format.sh" "$source_dir/tools/deps.sh" "$sample/tools/"
cp "$source_dir/.clang-format" "$sample/"
printf 'int answer()\n{\n    return 42;\n}\n' >"$sample/src/Kept.cpp"
printf 'int  answer( ) { if(true) return 42; return 0; }\n' >"$sample/src/Crooked.cpp"
git -C "$sample" init -q && git -C "$sample" add -A

if out="$(bash "$sample/tools/format.sh" --check 2>&1)"; then
  echo "The check passed a source that is not formatted:"; echo "$out"; status=1
fi
if ! grep -qx 'src/Crooked.cpp' <<<"$out" || grep -q 'Kept.cpp' <<<"$out"; then
  echo "The check should name src/Crooked.cpp alone:"; echo "$out"; status=1
fi
if ! grep -q 'tools/format.sh formats them' <<<"$out"; then
  echo "The check does not say how to mend it:"; echo "$out"; status=1
fi

bash "$sample/tools/format.sh" || { echo "Formatting the sample failed"; status=1; }
if ! out="$(bash "$sample/tools/format.sh" --check 2>&1)"; then
  echo "The check failed after formatting:"; echo "$out"; status=1
fi
if ! diff -q <(printf 'int answer()\n{\n    return 42;\n}\n') "$sample/src/Kept.cpp" >/dev/null; then
  echo "Formatting changed a formatted source:"; cat "$sample/src/Kept.cpp"; status=1
fi

[ "$status" = 0 ] && echo "The format check's samples passed"
exit "$status"
