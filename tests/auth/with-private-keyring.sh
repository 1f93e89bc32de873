#!/usr/bin/env bash
# Runs a command against a throwaway Secret Service: a private D-Bus session bus (no service
# activation) and an unlocked gnome-keyring, with home, data and runtime folders in a temporary
# folder. Both daemons are stopped and the folder removed when the command ends, whatever
# happens; the user's own bus and keyring are never reached. Exits 77 (skip) when the daemons
# are not installed, or fails then under VESK_REQUIRE_PEERS=1 (CI), as the C++ tests do.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../support/require-tools.sh"
require_tools dbus-daemon dbus-send gnome-keyring-daemon

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-keyring.XXXXXX")
bus_pid=""
keyring_pid=""
cleanup() {
  for pid in $keyring_pid $bus_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
unset DBUS_SYSTEM_BUS_ADDRESS

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$DBUS_SESSION_BUS_ADDRESS</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >/dev/null 2>&1 &
bus_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/bus" ] || { echo "the private bus did not start"; exit 1; }

printf %s throwaway | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
owned=""
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    owned=yes
    break
  fi
  sleep 0.05
done
[ -n "$owned" ] || { echo "the keyring did not start"; exit 1; }

status=0
VESK_PRIVATE_KEYRING=1 "$@" || status=$?
exit $status
