#!/usr/bin/env bash
# Prepares this machine and the build folder for both build trees: Debian packages,
# the dependency sources for the cross build, a Chinese locale and the project's own
# 32-bit Wine prefix. Quick when nothing is left to do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/env.sh"

packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine32:i386 xvfb xauth x11-utils imagemagick
  fonts-wine fonts-wqy-microhei locales
  libtinyxml2-dev libcjson-dev dpkg-dev
  googletest libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  python3 curl
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  echo "setup: installing packages: $(echo $missing)"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
}

# The users' machines run a Chinese Windows: Wine takes its locale from LC_ALL.
install_locale() {
  locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$' && return 0
  echo "setup: generating the zh_CN.UTF-8 locale"
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}

# Debian source packages of the libraries the cross build links statically. The deb-src
# entries are derived from this machine's own apt definitions into a private apt state,
# so that no mirror is named here and the system's apt state is left alone.
fetch_sources() {
  local deps="$PELBO_DEPS"
  if [ -f "$deps/cjson/cJSON.c" ] && [ -f "$deps/tinyxml2/tinyxml2.cpp" ]; then return 0; fi
  echo "setup: fetching Debian sources of cjson and tinyxml2"
  local apt="$deps/apt"
  rm -rf "$apt"; mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$apt/sources.list"
  else
    : > "$apt/sources.list"
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    grep -q 'debian' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    grep -q 'debian' "$f" || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$apt/sources.list.d/$(basename "$f")"
  done
  local opts=(-o "Dir::State=$apt" -o "Dir::State::status=/var/lib/dpkg/status"
    -o "Dir::Cache=$apt/cache" -o "Dir::Etc::SourceList=$apt/sources.list"
    -o "Dir::Etc::SourceParts=$apt/sources.list.d" -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update -qq
  local work="$deps/src"
  rm -rf "$work"; mkdir -p "$work"
  (cd "$work" && apt-get "${opts[@]}" source -qq cjson tinyxml2 >/dev/null 2>&1)
  rm -rf "$deps/cjson" "$deps/tinyxml2"
  mv "$(find "$work" -maxdepth 1 -type d -name 'cjson-*' | head -n1)" "$deps/cjson"
  mv "$(find "$work" -maxdepth 1 -type d -name 'tinyxml2-*' | head -n1)" "$deps/tinyxml2"
  test -f "$deps/cjson/cJSON.c" && test -f "$deps/tinyxml2/tinyxml2.cpp"
}

# A 32-bit prefix owned by the build folder, with the virtual desktop (frames are drawn,
# hides are quick, the tray has a home) and the fonts that captions and Chinese need.
# Bump when the prefix's settings below change: existing prefixes then get them again.
prefix_settings=2

make_prefix() {
  if [ "$(cat "$WINEPREFIX/.pelbo-ready" 2>/dev/null)" = "$prefix_settings" ]; then return 0; fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setup: creating the Wine prefix in $WINEPREFIX"
    rm -rf "$WINEPREFIX"; mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
  fi
  echo "setup: configuring the Wine prefix"
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/* "$fonts/"
  cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/"
  local reg; reg=$(mktemp --suffix=.reg)
  cat > "$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1280x1024"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"SimSun"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"d3dx9_30"="native,builtin"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
  wine regedit "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
  rm -f "$reg"
  wineserver -k || true
  wineserver -w || true
  echo "$prefix_settings" > "$WINEPREFIX/.pelbo-ready"
}

# NSIS builds the Windows installer (makensis, with its Simplified Chinese pages).
install_nsis() {
  command -v makensis >/dev/null && return 0
  echo "setup: installing nsis"
  local install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nsis)
  as_root "${install[@]}" >/dev/null 2>&1 || { as_root apt-get update -qq && as_root "${install[@]}" >/dev/null; }
}

install_packages
install_nsis
install_locale
fetch_sources
make_prefix
