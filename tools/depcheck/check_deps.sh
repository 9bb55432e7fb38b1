#!/usr/bin/env bash
# Holds every include of the project's own libraries against the declared
# library table and the subsystem order.
#
#   check_deps.sh TABLE ROOT [ALLOWED]
#
# TABLE has one line per library: its name, its folder relative to ROOT and the
# project libraries it declares. ALLOWED (default: allowed_cycles.txt beside
# this script) lists pairs "lower higher  # reason" that may call each other
# both ways. Prints one line per fault, naming the file and the include, and
# exits 1 when there is any.
set -euo pipefail

table="$1"
root="$2"
allowed="${3:-$(dirname "$0")/allowed_cycles.txt}"

# The subsystem order, lowest first.
order=(QOR platform game_core game_design game_present game_terrain game_entity
       game_work game_building game_content game_animal VelGui game_play game_ui game_tool game_app)

declare -A rank dir_of deps_of lib_of_dir allow
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

while read -r name dir rest; do
  [ -z "${name:-}" ] && continue
  dir_of[$name]="$dir"
  deps_of[$name]=" ${rest:-} "
  lib_of_dir[$dir]="$name"
done < "$table"

if [ -f "$allowed" ]; then
  while read -r a b _; do
    case "${a:-#}" in \#*) continue ;; esac
    allow["$a $b"]=1
    allow["$b $a"]=1
  done < "$allowed"
fi

faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

runs_up() {  # runs_up LIB DEP: DEP lies above LIB and the pair is not allowed
  local lib="$1" dep="$2"
  [ -n "${allow["$lib $dep"]:-}" ] && return 1
  if [ -z "${rank[$lib]:-}" ] || [ -z "${rank[$dep]:-}" ]; then
    return 1
  fi
  [ "${rank[$dep]}" -gt "${rank[$lib]}" ]
}

for lib in "${!dir_of[@]}"; do
  if [ -z "${rank[$lib]:-}" ]; then
    fault "$lib: not in the subsystem order"
  fi
  for dep in ${deps_of[$lib]}; do
    if runs_up "$lib" "$dep"; then
      fault "$lib: declares $dep, which lies above it in the subsystem order"
    fi
  done
done

shopt -s nullglob
for lib in "${!dir_of[@]}"; do
  dir="${dir_of[$lib]}"
  files=("$root/$dir"/*.h "$root/$dir"/*.cpp)
  [ ${#files[@]} -eq 0 ] && continue
  # One line per include of the folder's files: the file, a tab, the include.
  while IFS=$'\t' read -r file include; do
    rel="${file#"$root"/}"
    # The include's folder, as dirname gives it, without starting a process
    # per include.
    if [[ "$include" == */* ]]; then target_dir="${include%/*}"; else target_dir=.; fi
    dep="${lib_of_dir[$target_dir]:-}"
    [ -z "$dep" ] && continue
    [ "$dep" = "$lib" ] && continue
    if [[ "${deps_of[$lib]}" != *" $dep "* ]]; then
      fault "$rel: includes \"$include\" but $lib does not declare $dep"
    elif runs_up "$lib" "$dep"; then
      fault "$rel: includes \"$include\", which runs up the subsystem order ($lib below $dep)"
    fi
  done < <(awk 'match($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"/) {
                  s = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", s); sub(/"$/, "", s)
                  print FILENAME "\t" s
                }' "${files[@]}")
done

if [ "$faults" -gt 0 ]; then
  echo "$faults dependency fault(s)"
  exit 1
fi
echo "Library dependencies: ${#dir_of[@]} libraries, all includes declared and pointing down"
