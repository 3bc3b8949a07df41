#!/usr/bin/env bash
# Framewick as a person meets it: the real program (with a test driver in place of its link to
# Glintar Control) under Xvfb with the openbox window manager and the xcompmgr compositor, driven
# by xdotool and watched with xprop. Checks: start maps nothing; a report maps the overlay over
# screen 0 above another window without taking the focus, also after a band click; clicks inside
# the selection reach the window beneath; a drag sends busy, nothing while held, then the exact
# selection (also with Shift held); "Ignore Clicks" lets band clicks through and sends nothing;
# the control window opens at its default place, then at its saved one, keeps its size, and
# closing it writes the five keys and ends the program with exit code 0. Screenshots of the
# composited screen go to the folder given, for a person to look at.
#
# Usage: run_window_tests.sh <framewick_driven> <screenshot folder>
# Exits 77 (skipped) when a tool is missing, except under CI=true, where that is a failure.
set -u
driven=$1
shots=$2
mkdir -p "$shots"

for tool in Xvfb openbox xcompmgr xdotool xprop xdpyinfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "missing $tool (scripts/install-deps --test installs it)"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- framewick output:"; cat "$work/out.log" 2>/dev/null
  echo "--- clicker output:"; cat "$work/clicker.log" 2>/dev/null
  exit 1
}
pass() { echo "PASS: $*"; }

# Waits up to $2 seconds (default 5) for a line matching $1 in file $3 (default framewick's).
wait_for() {
  local pattern=$1 seconds=${2:-5} file=${3:-$work/out.log}
  local tries=$((seconds * 10))
  while [ $tries -gt 0 ]; do
    grep -qE "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
lines() { wc -l < "${1:-$work/out.log}"; }
send() { echo "$*" >&3; }
active() { xprop -root -notype _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-fA-F]*'; }
# X Y WIDTH HEIGHT of a window's content, from xwininfo (xdotool's Position adds the frame offset).
geom() {
  local info
  info=$(xwininfo -id "$1")
  X=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
  Y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
  WIDTH=$(echo "$info" | sed -n 's/.*Width: *//p')
  HEIGHT=$(echo "$info" | sed -n 's/.*Height: *//p')
}
visible_id() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }

# A display of our own: Xvfb picks a free number and tells it (no race with other servers).
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not answer on $DISPLAY"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
pids+=($openbox_pid)
wm_ready() { xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '0x'; }
for _ in $(seq 200); do wm_ready && break; sleep 0.1; done
sleep 0.5
wm_ready && kill -0 $openbox_pid 2>/dev/null ||
  fail "openbox did not start (alive: $(kill -0 $openbox_pid 2>/dev/null && echo yes || echo no)): $(cat "$work/openbox.log")"
xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
prefs=$XDG_CONFIG_HOME/com.vorlo.framewick

"$driven" --clicker >"$work/clicker.log" 2>&1 &
pids+=($!)
wait_for "clicker ready" 10 "$work/clicker.log" || fail "the clicker window did not start"
for _ in $(seq 50); do clicker=$(visible_id '^Clicker$'); [ -n "$clicker" ] && break; sleep 0.1; done
[ -n "$clicker" ] || fail "the clicker window is not mapped: $(xdotool search --name Clicker 2>&1) $(xwininfo -root -tree 2>&1 | grep -i click)"
xdotool windowactivate --sync "$clicker" >/dev/null 2>&1
sleep 0.3

start_framewick() {
  rm -f "$work/in"; mkfifo "$work/in"
  : >"$work/out.log"
  "$driven" <"$work/in" >"$work/out.log" 2>&1 &
  fw=$!
  pids+=($fw)
  exec 3>"$work/in"
  wait_for "^started" 10 || fail "framewick did not start"
}

# Waits for the program to end and checks its exit code.
wait_exit() {
  local tries=50
  while kill -0 "$fw" 2>/dev/null && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
  kill -0 "$fw" 2>/dev/null && fail "framewick did not end"
  wait "$fw"
  local code=$?
  [ "$code" -eq 0 ] || fail "framewick ended with exit code $code"
}

# --- First run ---------------------------------------------------------------------------
start_framewick
sleep 0.5
[ -z "$(visible_id '^Framewick')" ] || fail "start-up mapped a window"
pass "start maps nothing"

send "settings 00A0FF 0"
for _ in $(seq 50); do control=$(visible_id '^Framewick$'); [ -n "$control" ] && break; sleep 0.1; done
[ -n "$control" ] || fail "the settings frame did not show the control window"
[ -z "$(visible_id '^Framewick overlay$')" ] || fail "the settings frame alone showed the overlay"
sleep 0.5
kill -0 "$fw" 2>/dev/null || fail "the settings frame alone ended framewick"
pass "settings frame first: control window shown, overlay hidden, still running"

# The control window at its default place: content 100 px in from the screen's bottom-right.
geom "$control"
[ "$X" -eq 776 ] && [ "$Y" -eq 838 ] && [ "$WIDTH" -eq 724 ] && [ "$HEIGHT" -eq 62 ] ||
  fail "control window at $X,$Y ${WIDTH}x$HEIGHT, expected 776,838 724x62"
pass "control window opens at its default place"

xdotool windowactivate --sync "$clicker" >/dev/null 2>&1
sleep 0.3
before=$(active)
send "report 300 1100 200 700 1 1600 1000 0 5"
for _ in $(seq 50); do overlay=$(visible_id '^Framewick overlay$'); [ -n "$overlay" ] && break; sleep 0.1; done
[ -n "$overlay" ] || fail "the report did not map the overlay"
sleep 0.5
geom "$overlay"
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 1600 ] && [ "$HEIGHT" -eq 1000 ] ||
  fail "overlay at $X,$Y ${WIDTH}x$HEIGHT, expected screen 0"
stacking=$(xprop -root -notype _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-fA-F]*')
pos_clicker=-1; pos_overlay=-1; i=0
for w in $stacking; do
  [ $((w)) -eq $((clicker)) ] && pos_clicker=$i
  [ $((w)) -eq $((overlay)) ] && pos_overlay=$i
  i=$((i + 1))
done
[ $pos_overlay -gt $pos_clicker ] ||
  fail "overlay ($pos_overlay) is not above the other window ($pos_clicker): $(xprop -root _NET_CLIENT_LIST_STACKING)"
[ "$(active)" = "$before" ] || fail "mapping the overlay changed the active window ($before -> $(active))"
pass "a report maps the overlay over screen 0, above the other window, without taking the focus"
send "shot $shots/overlay.png"
wait_for "^shot saved" 5 || fail "no screenshot of the overlay"

# A click inside the selection goes to the window beneath.
xdotool mousemove 700 450 click 1
wait_for "^clicked 700 450" 3 "$work/clicker.log" || fail "a click inside the selection did not reach the window beneath"
pass "a click inside the selection reaches the window beneath"

# A band click: busy, then the unchanged selection; the focus stays where it was.
xdotool windowactivate --sync "$clicker" >/dev/null 2>&1
sleep 0.3
before=$(active)
n=$(lines)
xdotool mousemove 292 300 click 1
wait_for "^sent 0E010100" 3 || fail "a band click sent no selection"
tail -n +$((n + 1)) "$work/out.log" | grep '^sent' | head -1 | grep -q '^sent 050101F207' ||
  fail "the band click did not send busy first"
grep -q "^clicked 292 300" "$work/clicker.log" && fail "the band click went through to the window beneath"
[ "$(active)" = "$before" ] || fail "a band click changed the active window"
pass "a band click sends busy then the selection and leaves the focus alone"

# A drag: busy, nothing while held, then exactly the moved selection.
sel() { # the selection frame for edges l r t b and aspect a, as the wire carries it
  local bytes=(14 1 1 0) v sum=0
  for v in "$1" "$2" "$3" "$4"; do
    v=$((v & 0xFFFF))
    bytes+=($((v >> 8)) $((v & 255)))
  done
  bytes+=($(($5 & 255)))
  for v in "${bytes[@]}"; do sum=$((sum + v)); done
  bytes+=($(((256 - sum % 256) % 256)))
  printf '%02X' "${bytes[@]}"
}
send "state"
wait_for "^state crop" 3 || fail "no state"
n=$(lines)
xdotool mousemove 292 300 mousedown 1
sleep 0.2
xdotool mousemove 342 330
sleep 0.2
xdotool mousemove 392 350
sleep 0.6 # several 25 ms heartbeat ticks, also on a loaded machine
held=$(tail -n +$((n + 1)) "$work/out.log" | grep -c '^sent')
[ "$held" -eq 1 ] || fail "while held, $held frames went out (expected the busy frame alone)"
xdotool mouseup 1
expected=$(sel 400 1200 250 750 1)
wait_for "^sent $expected" 3 || fail "the drag did not send $expected"
pass "a drag sends busy, nothing while held, then the exact selection"

# The same with Shift held: the move keeps to the leading axis.
n=$(lines)
xdotool mousemove 392 350
sleep 0.2
xdotool keydown shift
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove 492 370
sleep 0.6
xdotool mouseup 1
sleep 0.2
xdotool keyup shift
expected=$(sel 500 1300 250 750 1)
wait_for "^sent $expected" 3 || { send state; sleep 0.3; fail "the Shift drag did not send $expected"; }
pass "a drag with Shift held keeps to the leading axis"

# Ignore Clicks: band clicks pass through and nothing is sent.
xdotool windowactivate --sync "$control" >/dev/null 2>&1
sleep 0.3
geom "$control"
xdotool mousemove $((X + 20)) $((Y + 33)) click 1
sleep 0.5
grep -qx "selectFrameLock" "$prefs" || fail "ticking Ignore Clicks stored nothing"
send "state"
sleep 0.3
tail -1 "$work/out.log" | grep -q "ignore 1" || fail "the frame does not ignore clicks: $(tail -1 "$work/out.log")"
n=$(lines)
xdotool mousemove 292 620 click 1
wait_for "^clicked 292 620" 3 "$work/clicker.log" || fail "with Ignore Clicks a band click did not reach the window beneath"
sleep 0.3
[ "$(tail -n +$((n + 1)) "$work/out.log" | grep -c '^sent')" -eq 0 ] || fail "with Ignore Clicks a band click sent a frame"
pass "\"locked\" passes band clicks through and sends nothing"
send "shot $shots/overlay-locked.png"
wait_for "^shot saved" 5 || fail "no screenshot of the locked overlay"
# Untick again, so the next run starts taking clicks.
xdotool windowactivate --sync "$control" >/dev/null 2>&1
sleep 0.3
xdotool mousemove $((X + 20)) $((Y + 33)) click 1
sleep 0.5

# The resolution warning, for a person to look at.
send "report 300 1100 200 700 1 1280 720 0 5"
sleep 0.5
send "shot $shots/overlay-warning.png"
wait_for "^shot saved" 5 || fail "no screenshot of the warning"

# The control window keeps its size; moving it writes its place; closing it ends the program.
xdotool windowsize "$control" 900 200
sleep 0.5
geom "$control"
[ "$WIDTH" -eq 724 ] && [ "$HEIGHT" -eq 62 ] || fail "the control window took another size: ${WIDTH}x$HEIGHT"
pass "the control window resists xdotool windowsize"
xdotool windowmove "$control" 200 300
sleep 0.5
send "shot $shots/control-window.png"
wait_for "^shot saved" 5 || fail "no screenshot of the control window"
geom "$control"
moved_x=$X moved_y=$Y
xdotool windowactivate --sync "$control" >/dev/null 2>&1
xdotool key alt+F4 # the window manager closes the active window
wait_exit
for key in top left width height screen; do
  grep -qx "Framewick-win-$key" "$prefs" || fail "closing did not write Framewick-win-$key"
done
pass "closing the control window writes the five keys and exits 0"

# --- Second run: the saved place ---------------------------------------------------------
start_framewick
send "settings 00A0FF 0"
for _ in $(seq 50); do control=$(visible_id '^Framewick$'); [ -n "$control" ] && break; sleep 0.1; done
[ -n "$control" ] || fail "second run: no control window"
sleep 0.5
geom "$control"
[ "$X" -eq "$moved_x" ] && [ "$Y" -eq "$moved_y" ] ||
  fail "second run: control window at $X,$Y, expected the saved $moved_x,$moved_y"
pass "the control window opens at its saved place"
send "quit"
wait_exit
pass "the quit frame ends the program with exit code 0"
echo "screenshots in $shots"
exit 0
