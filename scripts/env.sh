# Shared settings of the scripts: where things live and how Wine runs. Sourced, not run.
PELBO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PELBO_BUILD="${PELBO_BUILD:-$PELBO_ROOT/build}"
export PELBO_DEPS="$PELBO_BUILD/deps"
export WINEPREFIX="$PELBO_BUILD/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The users' machines run Windows with a Chinese user language and ANSI code page 936.
export PELBO_LOCALE=zh_CN.UTF-8
