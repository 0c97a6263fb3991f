#!/usr/bin/env bash
# A build with nothing changed does nothing, in a folder whose path holds blanks, a quote, an ampersand, a per cent
# sign, brackets and letters beyond ASCII; a changed header still builds again what includes it.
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
steps_left() { ninja -C "$project/build" -n -d explain 2>&1; }

env -u TMPDIR cmake -S "$project" -B "$project/build" -G Ninja >/dev/null
cmake --build "$project/build" >/dev/null
left=$(steps_left)
grep -q "no work to do" <<<"$left" || fail "the second build has work to do: $left"

touch "$project/src/probe.h"
grep -q "probe.cpp.o" <<<"$(steps_left)" || fail "a changed header builds nothing again"
cmake --build "$project/build" >/dev/null
left=$(steps_left)
grep -q "no work to do" <<<"$left" || fail "the build after a changed header has work to do: $left"
echo "A second build does nothing, a changed header builds what includes it"
