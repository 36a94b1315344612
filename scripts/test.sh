#!/usr/bin/env bash
# Builds everything and runs every test: the native unit tests (under ASan/UBSan), then
# the Windows tests and end-to-end scenarios under Wine and Xvfb. Exits non-zero when any
# test fails. Extra arguments go to both ctest runs (for example -R ConfigStore).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"

SECONDS=0
"$here/setup.sh"
echo "set-up: ${SECONDS} s"
"$here/build.sh" native
"$here/build.sh" cross
echo "set-up and builds: ${SECONDS} s"

status=0
echo "== native unit tests"
(cd "$PELBO_BUILD/native" && ctest --output-on-failure -j2 "$@") || status=1

trap 'stop_wine; stop_xvfb' EXIT
start_xvfb
start_wine
echo "== Windows tests under Wine"
shots="$PELBO_BUILD/cross/screenshots"
rm -rf "$shots"
# Real input under Wine and Xvfb races the X server now and then (a move reported late, a
# window shown a frame after it reads as shown): a Windows test that fails runs once more,
# and every test that needed the second run is named at the end, so that a fault that
# comes and goes is seen, not hidden.
log="$PELBO_BUILD/cross/last-test-run.log"
(cd "$PELBO_BUILD/cross" && ctest --output-on-failure --repeat until-pass:2 "$@") 2>&1 |
  tee "$log" || status=1
python3 "$here/second-runs.py" "$log"
# What the scenarios showed, for a person to look at.
for bmp in "$shots"/*.bmp; do
  [ -e "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
exit $status
