#!/usr/bin/env bash
# Run on an X server of its own (with-own-xvfb): the server stays as it is while clients come
# and go. An X server resets when its last client leaves, unless it is told not to, and a client
# whose connection it accepted just before drops out of the reset unanswered ("unable to open
# display"): that is how a readiness probe leaving could make openbox fail to start. A reset
# also clears the root window's properties, which shows it after every client that leaves last.
set -u
if ! command -v xprop >/dev/null 2>&1; then
  exec "$(dirname "$0")/cannot-run" "xprop (scripts/install-deps --test)"
fi
for round in 1 2 3; do
  xprop -root -f _GLINTAR_KEPT 8s -set _GLINTAR_KEPT "round $round" ||
    { echo "FAIL: xprop could not reach the display $DISPLAY"; exit 1; }
  kept=$(xprop -root _GLINTAR_KEPT 2>&1)
  case "$kept" in
    *"\"round $round\""*) ;;
    *) echo "FAIL: the server reset when its last client left (round $round: $kept)"; exit 1 ;;
  esac
done
echo "PASS: the server kept its state while its clients came and went"
