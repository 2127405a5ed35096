#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails, naming the file, on a copy with an
# include from a lower layer to a higher one.
# Usage: check_layers_test.sh SOURCE_DIR CMAKE
set -euo pipefail
root="$1"
cmake="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$cmake" -DROOT="$root" -DSTAMP="$work/stamp" -P "$root/cmake/CheckLayers.cmake"
test -f "$work/stamp"

check_rejects() {  # FOLDER FILE INCLUDE: copy the tree, add the include, expect a failure naming it
  local copy="$work/tree-$1"
  mkdir -p "$copy"
  cp -r "$root/src" "$root/sim" "$root/cli" "$copy/"
  echo "#include \"$3\"" >>"$copy/$1/$2"
  if "$cmake" -DROOT="$copy" -DSTAMP="$work/stamp2" -P "$root/cmake/CheckLayers.cmake" >"$work/out" 2>&1; then
    echo "an include of $3 from $1/$2 passed the check"
    exit 1
  fi
  grep -q "$1/$2" "$work/out" || { cat "$work/out"; exit 1; }
}

check_rejects src/link ReportChannel.cpp params/Families.h       # upward
check_rejects src/crypto Aes.cpp link/ReportChannel.h            # sideways
check_rejects src/firmware ServoUpdate.cpp params/ParameterFlows.h
check_rejects src/core Types.cpp program/Programmer.h
check_rejects sim SimCard.cpp program/Programmer.h
echo "layer check: passes as it is, refuses includes across the layers"
