#!/usr/bin/env bash
# Builds the program folder and starts the client in its demo setting under Wine: on this
# display when there is one, otherwise under Xvfb, where a screenshot is saved.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"

"$here/setup.sh"
"$here/build.sh" cross program_folder e2e_driver

program="$PELBO_BUILD/cross/Pelbo-Tamrix/Pelbo-Tamrix.exe"
driver="$PELBO_BUILD/cross/tests/e2e/e2e_driver.exe"
export LC_ALL="$PELBO_LOCALE"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "starting the client on $DISPLAY"
  exec wine "$program" "$@"
fi

trap 'stop_wine; stop_xvfb' EXIT
start_xvfb
start_wine
echo "no display: starting the client under Xvfb ($DISPLAY)"
wine "$program" "$@" &
client=$!
shot="$PELBO_BUILD/screenshots/demo.png"
mkdir -p "$(dirname "$shot")"
if wine "$driver" wait-window "Pelbo-Tamrix客户端" 30; then
  sleep 1
  import -window root "$shot"
  echo "screenshot of the running client: $shot"
  wine "$driver" close-window "Pelbo-Tamrix客户端" || true
else
  echo "the main window did not appear" >&2
  import -window root "$shot" && echo "screenshot of the screen: $shot"
fi
wait "$client" || true
