#!/bin/sh
# Runs a command with the desktop's accessibility bus on the session bus (at-spi-bus-launcher, as a
# desktop starts it for a screen reader), and Qt's accessibility bridge on whether or not a screen
# reader asked for it: what Qt tells assistive technology is told, as under a real one. Chain it
# after with-private-buses.sh and with-xvfb.sh: the bridge runs on X.
set -eu

launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ]; then
  echo "with-accessibility-bus.sh: $launcher is missing (at-spi2-core)" >&2
  exit 1
fi
"$launcher" --launch-immediately >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
trap 'exit 143' INT TERM

# The bridge asks the session bus where the accessibility bus is as it starts.
for _ in $(seq 50); do
  if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    break
  fi
  sleep 0.1
done

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
status=0
"$@" || status=$?
exit "$status"
