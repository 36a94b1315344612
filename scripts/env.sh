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

# The Linux process that runs the Windows program EXE. More than one command line can name
# the program: the wine wrapper script and Wine's loader while they start it, and other
# developers' runs in their own prefixes. Wine names the process that becomes the Windows
# program after its executable (the comm name, cut to 15 characters), and the program
# inherits this script's WINEPREFIX: the newest process with both is the one.
program_pid() {
  local exe=$1 pid found=""
  for pid in $(pgrep -f "$exe" || true); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "${exe:0:15}" ] || continue
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    found=$pid
  done
  [ -n "$found" ] && echo "$found"
}
