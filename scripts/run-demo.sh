#!/usr/bin/env bash
# Builds the program folder and starts the client in its demo setting under Wine: on this
# display when there is one, otherwise under Xvfb, where a screenshot is saved.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"

"$here/setup.sh"
"$here/build.sh" cross program_folder e2e_driver updatepkg

# The bundled demo services on loopback: the update web service and its download host
# (serving the stand-in update package), and the web host with the guide page, for as
# long as the client runs.
services_log="$PELBO_BUILD/demo-services"
mkdir -p "$services_log"
python3 "$PELBO_ROOT/tests/services/update_service.py" --port 18081 \
  --packages "$PELBO_BUILD/cross/packages" --log "$services_log/update-requests.log" \
  >"$services_log/update-service.out" 2>&1 &
update_service=$!
python3 "$PELBO_ROOT/tests/services/web_host.py" --port 18080 \
  --log "$services_log/web-requests.log" >"$services_log/web-host.out" 2>&1 &
web_host=$!
stop_services() { kill "$update_service" "$web_host" 2>/dev/null || true; }
echo "demo update service on http://127.0.0.1:18081 (requests: $services_log/update-requests.log)"
echo "demo web host on http://127.0.0.1:18080 (requests: $services_log/web-requests.log)"

# No page engine shows the guide under Wine: the client fetches the page's own script and a
# click on the first live channel from the web host and runs them instead, as a document of
# the web host's origin (PELBO_GUIDE_SCRIPTS= starts it idle).
if [ -z "${PELBO_GUIDE_SCRIPTS+set}" ]; then
  PELBO_GUIDE_SCRIPTS="http://127.0.0.1:18080/guide.js;http://127.0.0.1:18080/demo-click.js"
fi
export PELBO_GUIDE_SCRIPTS
# The stand-in programme-data module hands the player loopback TV-wall addresses that
# follow the guide's page and channel commands (PELBO_VEZIZ_SCRIPT= leaves it silent).
if [ -z "${PELBO_VEZIZ_SCRIPT+set}" ]; then
  PELBO_VEZIZ_SCRIPT="Z:${PELBO_ROOT//\//\\}\\tests\\services\\VEZiz-demo.cfg"
fi
export PELBO_VEZIZ_SCRIPT

program="$PELBO_BUILD/cross/Pelbo-Tamrix/Pelbo-Tamrix.exe"
driver="$PELBO_BUILD/cross/tests/e2e/e2e_driver.exe"
export LC_ALL="$PELBO_LOCALE"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "starting the client on $DISPLAY"
  trap stop_services EXIT
  wine "$program" "$@"
  exit $?
fi

trap 'stop_services; stop_wine; stop_xvfb' EXIT
start_xvfb
start_wine
echo "no display: starting the client under Xvfb ($DISPLAY)"
wine "$program" "$@" &
client=$!
shot="$PELBO_BUILD/screenshots/demo.png"
mkdir -p "$(dirname "$shot")"
if wine "$driver" wait-window "Pelbo-Tamrix客户端" 30; then
  sleep 3
  import -window root "$shot"
  echo "screenshot of the running client: $shot"
  wine "$driver" close-window "Pelbo-Tamrix客户端" || true
else
  echo "the main window did not appear" >&2
  import -window root "$shot" && echo "screenshot of the screen: $shot"
fi
wait "$client" || true
