#!/usr/bin/env bash
# Screenshots of the guide page and the local error page as a person sees them, drawn by
# headless Chromium (no page renders under Wine): the guide at the strip's sizes, in its
# playing, reservation and gray states, and the error page. Into $PELBO_BUILD/screenshots/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
if ! command -v chromium >/dev/null; then
  echo "page-screenshots: installing chromium"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends \
    chromium fonts-wqy-microhei >/dev/null
fi

out="$PELBO_BUILD/screenshots"
work=$(mktemp -d)
host=""
cleanup() {
  [ -n "$host" ] && kill "$host" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out" "$work/pages"

# The states the client puts the page in, as pages that end by calling the page's own
# functions the way the client does.
cp -a "$PELBO_ROOT/tests/services/pages/." "$work/pages/"
variant() {
  sed "s|</body>|<script>$2</script></body>|" "$work/pages/sports.html" > "$work/pages/$1.html"
}
variant playing 'setStatus("",2,"play");'
variant tvwall 'setStatus("wall-3",3,"tvwall");'
variant reserve 'PelboGuide.reserve({rid:"101203502",rchannel:"足球频道",rtitle:"西甲 皇马—巴萨",rstarttime:"12月12日 23:00",rmediaid:"pelbo://live/2"});PelboGuide.chooseTab("reserve");'
# Inside the client: its external object answers (a reservation title with markup in it
# must show as text), and the page opens on the tab kept in its cookie.
client='var x=window.external;x.GetPelboVersion=function(){return "1.0.0.1";};'
client+='x.FireEvent2=function(){return 0;};x.setCookie=function(){return 1;};'
client+='x.getCookie=function(n){return n==="sports_tab"?"reserve":"";};'
client+='x.GetAllReservation=function(){return "{\\"sports_reserve\\":[{\\"rid\\":\\"1\\",'
client+='\\"rchannel\\":\\"足球频道\\",\\"rtitle\\":\\"<b>加粗<\\/b>不是标记\\",'
client+='\\"rstarttime\\":\\"23:00\\",\\"rmediaid\\":\\"pelbo://live/2\\"}]}";};'
sed "s|<script src=\"guide.js\">|<script>$client</script>&|" "$work/pages/sports.html" \
  > "$work/pages/client.html"
variant lookback 'PelboGuide.chooseTab("lback");'
variant vod 'setStatus("",302,"play");PelboGuide.chooseTab("vod");'
variant gray 'setStatus("",1,"play");gray();'

python3 "$PELBO_ROOT/tests/services/web_host.py" --port 0 --pages "$work/pages" \
  --ready-file "$work/port" --log "$work/requests.log" >"$work/host.out" 2>&1 &
host=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

shoot() {  # name size url
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars=false --window-size="$2" \
    --screenshot="$out/$1.png" "$3" >/dev/null 2>&1
  echo "$out/$1.png"
}
base="http://127.0.0.1:$port"
shoot guide-300x480 300,480 "$base/sports.html"
shoot guide-300x700 300,700 "$base/sports.html"
shoot guide-playing-300x480 300,480 "$base/playing.html"
shoot guide-tvwall-300x480 300,480 "$base/tvwall.html"
shoot guide-reserve-300x480 300,480 "$base/reserve.html"
shoot guide-lookback-300x480 300,480 "$base/lookback.html"
shoot guide-vod-300x480 300,480 "$base/vod.html"
shoot guide-client-300x480 300,480 "$base/client.html"
shoot guide-gray-300x480 300,480 "$base/gray.html"
shoot err404-300x480 300,480 "file://$PELBO_ROOT/src/res/Info/err404.html"
