#!/usr/bin/env bash
# Runs a command inside a throwaway desktop session that a screen reader could read: an Xvfb
# display, a private D-Bus session bus, an unlocked throwaway keyring and the accessibility bus
# (at-spi2-core), with home, data and runtime folders in a temporary folder. Everything is
# stopped and removed when the command ends. Exits 77 (skip) when a daemon is not installed, or
# fails then under VESK_REQUIRE_PEERS=1 (CI), as the C++ tests do.
set -euo pipefail

launcher=/usr/libexec/at-spi-bus-launcher
. "$(dirname "${BASH_SOURCE[0]}")/require-tools.sh"
require_tools Xvfb dbus-daemon dbus-send gnome-keyring-daemon xdotool "$launcher"

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-a11y.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SYSTEM_BUS_ADDRESS WAYLAND_DISPLAY

# A free display number, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "the display did not start"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")

export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/bus" ] || { echo "the session bus did not start"; exit 1; }

owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

printf %s throwaway | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do owned org.freedesktop.secrets && break; sleep 0.05; done
owned org.freedesktop.secrets || { echo "the keyring did not start"; exit 1; }

"$launcher" --launch-immediately >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do owned org.a11y.Bus && break; sleep 0.05; done
owned org.a11y.Bus || { echo "the accessibility bus did not start"; exit 1; }

status=0
VESK_ACCESSIBILITY_SESSION=1 "$@" || status=$?
exit $status
