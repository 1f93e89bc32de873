# Sourced by the test scripts that start their own daemons: `require_tools WHAT...` ends the script
# as a skip (77) when one is missing, or as a failure where every peer must run (VESK_REQUIRE_PEERS=1).
require_tools() {
  missing=""
  for tool in "$@"; do
    case "$tool" in
      /*) [ -x "$tool" ] || missing="$missing $(basename "$tool")" ;;
      *) command -v "$tool" >/dev/null || missing="$missing $tool" ;;
    esac
  done
  [ -z "$missing" ] && return 0
  if [ "${VESK_REQUIRE_PEERS:-}" = 1 ]; then
    echo "FAIL: missing prerequisite (VESK_REQUIRE_PEERS=1):$missing"
    exit 1
  fi
  echo "SKIP: missing prerequisite:$missing"
  exit 77
}
