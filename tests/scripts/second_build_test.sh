#!/usr/bin/env bash
# A build with nothing changed does nothing, in a folder whose path holds blanks, a quote, an ampersand, a per cent
# sign, brackets and letters beyond ASCII, whether the build folder is inside the project or elsewhere and wherever
# the clone whose cmake/ it builds with sits; a changed header still builds again what includes it.
# Usage: second_build_test.sh SOURCE_DIR (the clone, whose cmake/ the small project below builds with)
set -euo pipefail
clone=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/second-build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
project="$scratch/my files/it's & 50% [x]/Ünï"
mkdir -p "$project/src"
cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(second_build LANGUAGES CXX)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Core)
include([==[$clone/cmake/RelativeDepfiles.cmake]==])
ambrellis_relative_depfiles()
add_library(probe STATIC src/probe.cpp src/probe.h)
target_link_libraries(probe PRIVATE Qt6::Core)
CMAKE
printf '#include <QObject>\nclass Probe : public QObject {\n  Q_OBJECT\n};\n' >"$project/src/probe.h"
printf '#include "probe.h"\n' >"$project/src/probe.cpp"

fail() {
  echo "FAILED: $1" >&2
  exit 1
}

# Builds, builds again, changes a header and builds twice more, in the given build folder.
builds_once() {
  local build=$1 left
  steps_left() { ninja -C "$build" -n -d explain 2>&1; }
  env -u TMPDIR cmake -S "$project" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" >/dev/null
  left=$(steps_left)
  grep -q "no work to do" <<<"$left" || fail "the second build in $build has work to do: $left"

  touch "$project/src/probe.h"
  grep -q "probe.cpp.o" <<<"$(steps_left)" || fail "a changed header builds nothing again in $build"
  cmake --build "$build" >/dev/null
  left=$(steps_left)
  grep -q "no work to do" <<<"$left" || fail "the build after a changed header has work to do in $build: $left"
}

# The build inside the project, as scripts/build makes it, and a build folder elsewhere whose path holds a quote.
builds_once "$project/build"
builds_once "$scratch/other's & build [2]"
echo "A second build does nothing, a changed header builds what includes it"
