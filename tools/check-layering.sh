#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder it may not depend
# on, or when a folder without Qt includes a Qt header.
#
#   check-layering.sh [source root, by default the src/ beside this script]
#
# Each folder (a subfolder counts as its own where it is listed, as
# platform/x11; else it belongs to its parent, as windows/calibration) may
# include its own headers and those of the folders listed after it.
set -euo pipefail

root=${1:-"$(dirname "$0")/../src"}

declare -A allowed=(
  # The core: plain C++, no Qt.
  [foundation]=""
  [posture]="foundation"
  [detection]="posture foundation"
  [settings]="posture foundation"
  [monitoring]="settings posture foundation"
  [statistics]="monitoring settings posture foundation"
  [camera]="settings posture foundation"
  [engine]="monitoring camera detection settings posture foundation"
  # The platform: its interfaces and their implementations.
  [platform/posix]="posture foundation"
  [platform]="platform/posix settings posture foundation"
  [platform/x11]="platform platform/posix settings posture foundation"
  [platform/wayland]="platform platform/posix settings posture foundation"
  # The desktop shell and the programs.
  [windows]="platform platform/posix statistics camera detection settings posture foundation"
  [shell]="windows platform platform/x11 platform/posix engine statistics monitoring camera detection settings posture foundation"
  [app]="shell windows platform platform/x11 platform/wayland platform/posix engine statistics monitoring camera detection settings posture foundation"
  [launcher]="platform/posix posture foundation"
)
without_qt="foundation posture detection settings monitoring statistics camera engine platform/posix launcher"

# The listed folder a file or header path belongs to: the longest listed prefix.
folder_of() {
  local path=$1 candidate=""
  for folder in "${!allowed[@]}"; do
    if [[ $path == "$folder"/* && ${#folder} -gt ${#candidate} ]]; then candidate=$folder; fi
  done
  echo "$candidate"
}

failures=0
while IFS= read -r file; do
  relative=${file#"$root"/}
  folder=$(folder_of "$relative")
  if [ -z "$folder" ]; then
    echo "$relative: its folder is not in the layering table" >&2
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
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "$relative:$line: $folder may not include $header ($target is not below it)" >&2
      failures=$((failures + 1))
    fi
  done <"$file"
  if [[ " $without_qt " == *" $folder "* ]] && grep -qE '^#include <Q' "$file"; then
    echo "$relative: $folder is plain C++ but includes Qt: $(grep -m1 -E '^#include <Q' "$file")" >&2
    failures=$((failures + 1))
  fi
done < <(find "$root" -name '*.hpp' -o -name '*.cpp' | sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layering: $failures include(s) against the layering" >&2
  exit 1
fi
echo "check-layering: every include follows the layering"
