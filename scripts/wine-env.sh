# shellcheck shell=bash
# Sourced by the Windows scripts: finds Wine's loader (WINE) and, unless the
# caller chose one, makes a fresh Wine prefix for this run.
if [ -z "${WINE:-}" ]; then
  for candidate in "$(command -v wine || true)" /usr/bin/wine /usr/lib/wine/wine; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      WINE=$candidate
      break
    fi
  done
fi
if [ -z "${WINE:-}" ]; then
  echo "Wine's loader not found (install wine and wine32)" >&2
  exit 1
fi
export WINE
WINE_ENV_OWN_PREFIX=
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d)
  WINE_ENV_OWN_PREFIX=yes
fi
export WINEPREFIX
export WINEDEBUG=-all

# One wineserver for the whole run, started with its output detached: a
# server started by a program whose output is being captured would hold that
# pipe open (and the capture waiting) until it exits.
if [ -z "${WINESERVER:-}" ]; then
  for candidate in "$(command -v wineserver || true)" /usr/lib/wine/wineserver \
                   /usr/lib/wine/wineserver32; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      WINESERVER=$candidate
      break
    fi
  done
fi
export WINESERVER
if [ -n "${WINESERVER:-}" ]; then
  "$WINESERVER" -p < /dev/null > /dev/null 2>&1 || true
fi
# Setting up the prefix starts Wine's background services, which keep the
# output they were given; so they get none.
"$WINE" wineboot -i < /dev/null > /dev/null 2>&1 || true

# Ends the wineserver and removes the prefix when they were made here for
# this script alone; a prefix the caller chose is left to the caller.
wine_env_stop() {
  if [ -n "$WINE_ENV_OWN_PREFIX" ]; then
    if [ -n "${WINESERVER:-}" ]; then
      "$WINESERVER" -k < /dev/null > /dev/null 2>&1 || true
      "$WINESERVER" -w < /dev/null > /dev/null 2>&1 || true
    fi
    rm -rf "$WINEPREFIX"
  fi
}
