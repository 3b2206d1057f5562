#!/usr/bin/env bash
# Runs a Windows program of the wine tests in the build folder's own prefix.
#   run-wine.sh prepare              create the prefix if it is not complete
#   run-wine.sh run <program> [...]  prepare, then run the program, then wait for
#                                    the prefix's Wine processes to end
# Environment: WINE64 (the wine64 program), WINEPREFIX (the prefix folder),
# PHOTOUTIL_WINE_HOME (the home folder Wine sees, so nothing is written to the
# real one).
set -euo pipefail

: "${WINE64:?}" "${WINEPREFIX:?}" "${PHOTOUTIL_WINE_HOME:?}"
wineserver="$(dirname "$WINE64")/wineserver"
if [ ! -x "$wineserver" ]; then
  wineserver="$(command -v wineserver)"
fi

export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, no menu entries or file associations, and
# no debugger: a program that crashes ends at once with its exception instead of
# hanging in a debugger nobody will attach to.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"
export HOME="$PHOTOUTIL_WINE_HOME"
# Wine's null display driver: its clipboard lives in the Wine server alone, so no
# X server is needed and a developer's own X clipboard is never touched.
unset DISPLAY WAYLAND_DISPLAY

# Names the settings below: a prefix made with other settings is made again.
ready="$WINEPREFIX/.photoutil-ready-3"

prepare() {
  mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ -e "$ready" ]; then
    return
  fi
  # An earlier creation that did not finish is started again from nothing.
  rm -rf "$WINEPREFIX"
  local start=$SECONDS
  "$WINE64" wineboot -i >/dev/null 2>&1 9>&-
  "$WINE64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 9>&-
  "$wineserver" -w
  touch "$ready"
  echo "created the Wine prefix $WINEPREFIX in $((SECONDS - start)) s"
}

case "${1:-}" in
prepare)
  prepare
  ;;
run)
  shift
  prepare
  status=0
  "$WINE64" "$@" 9>&- || status=$?
  # Leaves no Wine process behind: Wine's own background programs take a
  # couple of seconds to end after the last program has.
  "$wineserver" -w
  exit $status
  ;;
*)
  echo "usage: $0 prepare | run <program> [arguments]" >&2
  exit 2
  ;;
esac
