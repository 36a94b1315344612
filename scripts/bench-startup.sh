#!/usr/bin/env bash
# How long the client takes from start to its first visible window under Wine, beside
# Wine's own Notepad, a plain Win32 program started the same way. Medians of RUNS starts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"
runs=${1:-15}

"$here/setup.sh"
"$here/build.sh" cross program_folder e2e_driver

trap 'stop_wine; stop_xvfb' EXIT
start_xvfb
start_wine
export LC_ALL="$PELBO_LOCALE"
driver="$PELBO_BUILD/cross/tests/e2e/e2e_driver.exe"
program=$(winepath -w "$PELBO_BUILD/cross/Pelbo-Tamrix/Pelbo-Tamrix.exe")
echo "== Pelbo-Tamrix.exe"
wine "$driver" startup-time "$program" "$runs" | tail -n 1
echo "== notepad.exe (comparison)"
wine "$driver" startup-time 'C:\windows\system32\notepad.exe' "$runs" | tail -n 1
