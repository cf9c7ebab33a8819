#!/usr/bin/env bash
# Reads the real window through AT-SPI, as a screen reader does, run by CTest:
#   a11y_test.sh DRIVER
# Starts Xvfb and a private session bus (the accessibility bus comes up on
# it as on a desktop), then runs a11y_test.py there against DRIVER.
# Exits 77 (skipped) when Xvfb, the session bus or pyatspi is missing or
# cannot start.
set -euo pipefail
driver=$1
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "skipped: $*"
  exit 77
}
# Debian's python, which python3-pyatspi is for (not another one on the path).
python=/usr/bin/python3
for tool in Xvfb dbus-run-session "$python"; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
"$python" -c 'import pyatspi' 2>/dev/null || skip "pyatspi (python3-pyatspi) is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"

tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb writes its display number once it takes connections; should it end
# first, the pipe closes and the read comes back empty.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
display=
read -r -t 120 display <"$tmp/display" || true
if [ -z "$display" ]; then
  cat "$tmp/xvfb.log" >&2
  skip "Xvfb did not start"
fi
export DISPLAY=:$display
dbus-run-session -- true 2>"$tmp/bus.log" || {
  cat "$tmp/bus.log" >&2
  skip "no session bus can be started"
}

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
# Leave nothing of the caller's desktop to the test.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- "$python" "$here/a11y_test.py" "$driver" "$tmp"
