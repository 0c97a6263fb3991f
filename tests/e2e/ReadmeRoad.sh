#!/usr/bin/env bash
# Runs the README's step-by-step road as a new administrator types it, twice in a row, and finds each
# run's log where the README says; then once more with the settings of the first and another TEMP.
# Arguments: the README and the build folder.
set -euo pipefail
readme=$1
build=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/readme-road.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The road's commands name build/ in the clone: the scratch folder stands in for the clone.
ln -s "$build" "$scratch/build"
awk '/^The same road step by step/ {found = 1} found && /^```sh/ {inside = 1; next}
     inside && /^```/ {exit} inside' "$readme" >"$scratch/road.sh"
grep -q 'build/src/ambrellis /G /X' "$scratch/road.sh" || { echo "no road found in $readme"; exit 1; }
cat >>"$scratch/road.sh" <<'END'
build/tools/dmsim check >/dev/null || { echo "dmsim check found breaches in $work"; exit 1; }
echo "$work"
END
unset AMBRELLIS_DM AMBRELLIS_SETTINGS_DIR TEMP
# The road's own scratch folders (mktemp -d) go into this test's, and its station claim into a
# folder of its own, apart from other tests' runs on this machine.
export TMPDIR=$scratch AMBRELLIS_CLAIM_DIR=$scratch/claims
mkdir "$AMBRELLIS_CLAIM_DIR"

# Runs the road in a fresh shell; prints the road's scratch folder ($work) last.
run_road() {
  (cd "$scratch" && bash -e road.sh) >"$scratch/road.out" 2>&1 || { cat "$scratch/road.out" >&2; return 1; }
  tail -1 "$scratch/road.out"
}

# The log of a run started today (or yesterday, when the run crossed midnight).
dated_log() {
  local base=$1
  for day in "$(date +%Y%m%d)" "$(date -d yesterday +%Y%m%d)"; do
    [ -s "${base}_${day}.LOG" ] && { echo "${base}_${day}.LOG"; return 0; }
  done
  return 1
}

failures=0
for pass in 1 2; do
  work=$(run_road)
  log=$(dated_log "$work/Ambrellis_Maintenance") ||
    { echo "pass $pass: no log in $work"; ls -l "$work"; failures=$((failures + 1)); continue; }
  grep -aq 'document(s) and .* folder(s) added with' "$log" ||
    { echo "pass $pass: $log holds no run summary"; failures=$((failures + 1)); }
  [ $pass = 1 ] && first_work=$work && first_lines=$(wc -l <"$log")
done

# The settings keep the log's path from the first start: a later start with another TEMP writes on
# into the first folder's log, as the README says.
other=$(mktemp -d "$scratch/other.XXXXXX")
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$first_work/runtime
AMBRELLIS_DM=$first_work/lib/session.ini AMBRELLIS_SETTINGS_DIR=$first_work/settings TEMP=$other \
  "$build/src/ambrellis" /G /X /V >"$scratch/again.out" 2>&1 || { cat "$scratch/again.out"; failures=$((failures + 1)); }
log=$(dated_log "$first_work/Ambrellis_Maintenance")
[ "$(wc -l <"$log")" -gt "$first_lines" ] || { echo "the later start did not write on into $log"; failures=$((failures + 1)); }
if ls "$other"/Ambrellis_Maintenance_* >/dev/null 2>&1; then
  echo "the later start wrote a log into its TEMP ($other) though the settings name another"
  failures=$((failures + 1))
fi
AMBRELLIS_DM=$first_work/lib/session.ini "$build/tools/dmsim" check >/dev/null || { echo "dmsim check found breaches"; failures=$((failures + 1)); }
exit $((failures > 0))
