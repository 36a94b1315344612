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
  libtinyxml2-dev libcjson-dev libsodium-dev dpkg-dev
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
source_packages=(cjson tinyxml2 libsodium)
source_marker() {
  case "$1" in
    cjson) echo cJSON.c ;;
    tinyxml2) echo tinyxml2.cpp ;;
    libsodium) echo src/libsodium/crypto_sign/ed25519/ref10/open.c ;;
  esac
}

fetch_sources() {
  local deps="$PELBO_DEPS" p missing=()
  for p in "${source_packages[@]}"; do
    [ -f "$deps/$p/$(source_marker "$p")" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: fetching Debian sources of ${missing[*]}"
  local apt="$deps/apt"
  local opts=(-o "Dir::State=$apt" -o "Dir::State::status=/var/lib/dpkg/status"
    -o "Dir::Cache=$apt/cache" -o "Dir::Etc::SourceList=$apt/sources.list"
    -o "Dir::Etc::SourceParts=$apt/sources.list.d" -o "APT::Sandbox::User=root")
  # The private apt state of an earlier run is used again when it has its lists.
  if ! ls "$apt/lists/"*Sources* >/dev/null 2>&1; then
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
    apt-get "${opts[@]}" update -qq
  fi
  local work="$deps/src"
  mkdir -p "$work"
  for p in "${missing[@]}"; do
    rm -rf "$work/$p"-[0-9]* "$deps/$p"
    # dpkg-source applies Debian's patches while it unpacks.
    (cd "$work" && apt-get "${opts[@]}" source -qq "$p" >/dev/null 2>&1)
    mv "$(find "$work" -maxdepth 1 -type d -name "$p-[0-9]*" | head -n1)" "$deps/$p"
    test -f "$deps/$p/$(source_marker "$p")"
  done
}

# The signing tool of update packages, built from the client's own signature code, and the
# demo key pair the development build trusts and the demo update service signs with. The
# pair lives in the build folder only; a release is signed with its own key (README).
signing_tool_sources=(tools/sign/PelboSign.cpp src/update/PackageSignature.cpp
  src/update/ReleaseVersion.cpp src/update/Sha256.cpp src/platform/Text.cpp)

make_demo_keys() {
  local signing="$PELBO_BUILD/signing" tool="$PELBO_BUILD/signing/pelbo-sign" f stale=
  mkdir -p "$signing"
  for f in "${signing_tool_sources[@]}" src/update/PackageSignature.h; do
    [ "$PELBO_ROOT/$f" -nt "$tool" ] && stale=1
  done
  if [ -n "$stale" ] || [ ! -x "$tool" ]; then
    echo "setup: building the signing tool"
    (cd "$PELBO_ROOT" && g++ -std=c++17 -O2 -Isrc "${signing_tool_sources[@]}" \
      $(pkg-config --cflags --libs libsodium) -o "$tool")
  fi
  if [ ! -f "$signing/demo.key" ]; then
    echo "setup: making the demo signing key pair"
    "$tool" keygen "$signing/demo.key" "$signing/demo.pub"
  fi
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
make_demo_keys
make_prefix
