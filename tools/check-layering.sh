#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder it may not depend
# on, or when a folder without Qt includes a Qt header.
#
#   check-layering.sh [source root, by default the src/ beside this script]
#
# The layering is the libraries' own: every library is declared with
# spinewise_library(NAME [QT] SOURCES ... DEPS ... PRIVATE_DEPS ...) in the
# CMakeLists.txt of its folder, under the src/ beside this script. A folder may
# include its own headers and those of the folders of its libraries'
# dependencies, and of theirs; a folder none of whose libraries is QT may not
# include Qt. A folder without a library of its own (windows/calibration)
# belongs to its parent.
set -euo pipefail

here=$(dirname "$0")
layers=$here/../src
root=${1:-$layers}

declare -A folder_of_library=() deps_of_library=() qt_folder=() known_folder=()

# Reads each spinewise_library( ... ) call: its name, QT flag and spinewise_* dependencies.
while IFS= read -r cmake; do
  folder=$(dirname "${cmake#"$layers"/}")
  known_folder[$folder]=1
  words=$(sed -e 's/#.*//' "$cmake" | tr '\n' ' ')
  while [[ $words =~ spinewise_library\(([^\)]*)\) ]]; do
    call=${BASH_REMATCH[1]}
    words=${words#*"${BASH_REMATCH[0]}"}
    read -r -a tokens <<<"$call"
    name=${tokens[0]}
    folder_of_library[$name]=$folder
    deps=""
    in_deps=0
    for token in "${tokens[@]:1}"; do
      case $token in
        QT) qt_folder[$folder]=1 ;;
        DEPS | PRIVATE_DEPS) in_deps=1 ;;
        SOURCES | MODULE) in_deps=0 ;;
        spinewise_*) [ $in_deps = 1 ] && deps+=" $token" ;;
      esac
    done
    deps_of_library[$name]=$deps
  done
done < <(find "$layers" -name CMakeLists.txt | sort)

# The folders a library reaches, through its dependencies and theirs.
reached_folders() {
  local -A seen=()
  local pending=("$1") library
  while [ ${#pending[@]} -gt 0 ]; do
    library=${pending[0]}
    pending=("${pending[@]:1}")
    for dep in ${deps_of_library[$library]:-}; do
      [ -n "${seen[$dep]:-}" ] && continue
      seen[$dep]=1
      pending+=("$dep")
    done
  done
  for dep in "${!seen[@]}"; do echo "${folder_of_library[$dep]:-}"; done
}

declare -A allowed=()
for library in "${!folder_of_library[@]}"; do
  folder=${folder_of_library[$library]}
  allowed[$folder]="${allowed[$folder]:-} $(reached_folders "$library" | tr '\n' ' ')"
done

# The listed folder a file or header path belongs to: the longest known prefix.
folder_of() {
  local path=$1 candidate=""
  for folder in "${!known_folder[@]}"; do
    if [[ $path == "$folder"/* && ${#folder} -gt ${#candidate} ]]; then candidate=$folder; fi
  done
  echo "$candidate"
}

failures=0
while IFS= read -r file; do
  relative=${file#"$root"/}
  folder=$(folder_of "$relative")
  if [ -z "$folder" ]; then
    echo "$relative: its folder has no library" >&2
    failures=$((failures + 1))
    continue
  fi
  line=0
  while IFS= read -r text; do
    line=$((line + 1))
    [[ $text =~ ^#include\ \"([^\"]+)\" ]] || continue
    header=${BASH_REMATCH[1]}
    target=$(folder_of "$header")
    [ -z "$target" ] && continue  # not one of ours (a header beside the file, a generated one)
    [ "$target" = "$folder" ] && continue
    if [[ " ${allowed[$folder]:-} " != *" $target "* ]]; then
      echo "$relative:$line: $folder may not include $header ($target is not among its libraries' dependencies)" >&2
      failures=$((failures + 1))
    fi
  done <"$file"
  if [ -z "${qt_folder[$folder]:-}" ] && grep -qE '^#include <Q' "$file"; then
    echo "$relative: $folder is plain C++ but includes Qt: $(grep -m1 -E '^#include <Q' "$file")" >&2
    failures=$((failures + 1))
  fi
done < <(find "$root" -name '*.hpp' -o -name '*.cpp' | sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layering: $failures include(s) against the layering" >&2
  exit 1
fi
echo "check-layering: every include follows the layering"
