#!/usr/bin/env bash
# Framewick as a person meets it: the real program (with a test driver in place of its link to
# Glintar Control) under Xvfb with the openbox window manager and the xcompmgr compositor, driven
# by xdotool and watched with xprop. Checks: start maps nothing; a report maps the overlay's
# windows on the band alone (none over the selection's inside) above another window without
# taking the focus, also after a band click; clicks inside
# the selection reach the window beneath; a drag sends busy, nothing while held, then the exact
# selection (also with Shift held); "Ignore Clicks" lets band clicks through and sends nothing,
# ticked on a shown frame and when it is already on at start, and unticking takes clicks again;
# the overlay is mapped past the window manager; the control window offers close and minimise
# but neither maximise nor full screen, opens at its default place, then at its saved one, keeps
# its size, closing it writes the five keys and ends the program with exit code 0, and it comes
# back to the same place after runs ended by the quit frame or by the lost link; after a report
# that moves the frame, takes it wholly off the screen (also the right half of a 4K source) or
# brings it back, the screen shows what a whole redraw of the frame shows, with the compositor and
# without it; a hold that takes the frame off the screen still ends at the release; every
# replacement of the shown frame on an activation or a deactivation leaves the band on the screen
# throughout, with the compositor and without it (printed: "replacement: N ms, band missing M ms").
# Screenshots of the composited screen go to the folder given, for a person to look at.
#
# Framewick puts a new frame in place of a shown one whenever it becomes or stops being the active
# application, and it stops being it only some time after another window took the focus: after
# focusing the other window the script waits for that (the driver's state tells) and for the frame
# to be mapped before it clicks, instead of sleeping a fixed time.
#
# Usage: run_window_tests.sh <framewick_driven> <screenshot folder>
# Exits 77 (skipped) when a tool is missing, except under CI=true, where that is a failure.
set -u
# A display of our own under openbox, from the one helper that starts them
# (tests/support/run-with-wm): a server that never resets when a short client leaves, and a window
# manager that has announced itself.
if [ "${1:-}" != --inside ]; then
  exec "$(dirname "$0")/../support/run-with-wm" "$0" --inside "$@"
fi
shift
driven=$1
shots=$2
mkdir -p "$shots"

for tool in xcompmgr xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "missing $tool (scripts/install-deps --test installs it)"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 4>&- 2>/dev/null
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
# As wait_for, for a line of the clicker's that came after its first $3 lines.
wait_click() {
  local pattern=$1 seconds=$2 after=$3 tries=$(($2 * 10))
  while [ $tries -gt 0 ]; do
    tail -n +$((after + 1)) "$work/clicker.log" | grep -qE "$pattern" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
send() { echo "$*" >&3; }
# Asks for the state and sets STATE to the answer; waits up to 5 seconds for it.
ask_state() {
  local n tries=50
  n=$(lines)
  send "state"
  while [ $tries -gt 0 ]; do
    STATE=$(tail -n +$((n + 1)) "$work/out.log" | grep -m1 '^state crop') && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  fail "no answer to state"
}
# Waits up to 5 seconds until Framewick is no longer the active application. It stops being it
# some time after another window took the focus, and it then replaces a shown frame with a new
# overlay: a click sent before that may land while neither overlay is mapped.
wait_inactive() {
  for _ in $(seq 50); do
    ask_state
    echo "$STATE" | grep -q ' active 0 ' && return 0
    sleep 0.1
  done
  fail "$1: framewick is still the active application: $STATE"
}
# Waits up to 5 seconds until the frame Framewick holds now is mapped. Its input shape is set
# when its window is made, before the map, so a mapped frame takes presses on its band.
wait_frame_mapped() {
  local window
  for _ in $(seq 50); do
    ask_state
    window=$(echo "$STATE" | sed -n 's/.* window \(0x[0-9a-f]*\)$/\1/p')
    [ -n "$window" ] && [ $((window)) -ne 0 ] &&
      xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
    sleep 0.1
  done
  fail "$1: the frame is not mapped: $STATE"
}
# Waits up to 5 seconds until the command given succeeds.
wait_true() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}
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
# The root's child that holds window $1: the window itself, or the window manager's frame of it.
top_level() {
  local w=$1 parent
  while :; do
    parent=$(xwininfo -children -id "$w" | sed -n 's/.*Parent window id: \(0x[0-9a-fA-F]*\).*/\1/p')
    [ -n "$parent" ] && [ $((parent)) -ne $((root)) ] || break
    w=$parent
  done
  echo "$w"
}
# The root's children, topmost first (xwininfo lists them so).
root_children() { xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-fA-F]*\) .*/\1/p'; }
# Clicks the Ignore Clicks box of the control window.
click_lock() {
  xdotool windowactivate --sync "$control" >/dev/null 2>&1
  sleep 0.3
  geom "$control"
  xdotool mousemove $((X + 20)) $((Y + 33)) click 1
  sleep 0.5
}
wait_control() {
  for _ in $(seq 50); do control=$(visible_id '^Framewick$'); [ -n "$control" ] && break; sleep 0.1; done
  [ -n "$control" ] || fail "$1: no control window"
  sleep 0.5
}

xcompmgr >"$work/xcompmgr.log" 2>&1 &
xcompmgr_pid=$!
pids+=($xcompmgr_pid)

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
prefs=$XDG_CONFIG_HOME/com.vorlo.framewick
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-fA-F]*\).*/\1/p')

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

# --- A first run that Glintar Control ends with the quit frame ----------------------------
# The control window is saved by its outer rectangle, measured only once the window manager has
# framed it: the next run opens it at the same place, not one title bar lower.
start_framewick
send "settings 00A0FF 0"
wait_control "quit-frame run"
geom "$control"
[ "$X" -eq 776 ] && [ "$Y" -eq 838 ] || fail "quit-frame run: control window at $X,$Y, expected 776,838"
send "quit"
wait_exit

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
  fail "control window at $X,$Y ${WIDTH}x$HEIGHT, expected 776,838 724x62 (after a run ended by the quit frame)"
pass "control window opens at its default place, also after a run ended by the quit frame"

actions=$(xprop -id "$control" -notype _NET_WM_ALLOWED_ACTIONS)
for action in CLOSE MINIMIZE MOVE; do
  echo "$actions" | grep -q "_NET_WM_ACTION_$action\b" || fail "the control window cannot $action: $actions"
done
for action in MAXIMIZE_HORZ MAXIMIZE_VERT FULLSCREEN RESIZE; do
  echo "$actions" | grep -q "_NET_WM_ACTION_$action\b" && fail "the control window allows $action: $actions"
done
pass "the control window can be closed, minimised and moved, not maximised, resized or shown full screen"

xdotool windowactivate --sync "$clicker" >/dev/null 2>&1
wait_inactive "first report" # else the frame the report shows may be replaced under the clicks
before=$(active)
send "report 300 1100 200 700 1 1600 1000 0 5"
for _ in $(seq 50); do overlay=$(visible_id '^Framewick overlay$'); [ -n "$overlay" ] && break; sleep 0.1; done
[ -n "$overlay" ] || fail "the report did not map the overlay"
sleep 0.5
# The overlay's windows lie on the band around 300..1100 x 200..700 (its lines, handles and
# rings reach about 21 px out and 5 px in): none over the selection's inside or the screen around.
clicker_top=$(top_level "$clicker")
overlays=$(xdotool search --onlyvisible --name '^Framewick overlay$' 2>/dev/null)
[ "$(echo "$overlays" | wc -l)" -ge 4 ] || fail "the overlay is not made of a window per side: $overlays"
for overlay in $overlays; do
  geom "$overlay"
  [ "$X" -ge 270 ] && [ "$Y" -ge 170 ] && [ $((X + WIDTH)) -le 1130 ] && [ $((Y + HEIGHT)) -le 730 ] ||
    fail "an overlay window at $X,$Y ${WIDTH}x$HEIGHT reaches off the band"
  [ "$X" -ge 1094 ] || [ $((X + WIDTH)) -le 306 ] || [ "$Y" -ge 694 ] || [ $((Y + HEIGHT)) -le 206 ] ||
    fail "an overlay window at $X,$Y ${WIDTH}x$HEIGHT lies over the selection's inside"
  # Unmanaged: no frame of the window manager's around it, so its own input shape is what counts.
  xwininfo -id "$overlay" | grep -q "Override Redirect State: yes" || fail "the overlay is managed by the window manager"
  [ $(($(top_level "$overlay"))) -eq $((overlay)) ] || fail "the overlay sits in a frame of the window manager's"
  pos_clicker=-1; pos_overlay=-1; i=0
  for w in $(root_children); do
    [ $((w)) -eq $((clicker_top)) ] && pos_clicker=$i
    [ $((w)) -eq $((overlay)) ] && pos_overlay=$i
    i=$((i + 1))
  done
  [ $pos_overlay -ge 0 ] && [ $pos_clicker -ge 0 ] && [ $pos_overlay -lt $pos_clicker ] ||
    fail "overlay ($pos_overlay) is not above the other window ($pos_clicker): $(xwininfo -root -children)"
done
[ "$(active)" = "$before" ] || fail "mapping the overlay changed the active window ($before -> $(active))"
pass "a report maps the overlay unmanaged on the band alone, above the other window, without taking the focus"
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
# The heartbeat has followed the pointer to its last place: whatever the hold sends, it sent by then.
followed() { ask_state; echo "$STATE" | grep -q '^state crop 400 1200 250 750 aspect 1 frame shown status 1 '; }
wait_true followed || fail "the drag did not follow the pointer: $STATE"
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

# A hold that takes the frame off the screen: the control page puts the edges off the screen
# (nothing is redrawn yet), a press on the band as drawn grabs the top-left corner, and the first
# tick of the hold redraws the frame where no pixel of it shows. The release still arrives: the
# selection goes out, the hold ends, and the next report is drawn again. Once released, the
# overlay with nothing to show is off the screen.
port=$(sed -n 's/^http port //p' "$work/out.log" | tail -1)
[ -n "$port" ] || fail "the control page did not start"
curl -fsS "http://127.0.0.1:$port/oculet?left=2400&right=2800&top=1300&bottom=1600" >/dev/null ||
  fail "the control page did not take the edges off the screen"
wait_for "^sent $(sel 2400 2800 1300 1600 1)" 3 || fail "the control page sent no selection"
n=$(lines)
xdotool mousemove 492 350 mousedown 1
sleep 0.2
xdotool mousemove 500 360
off_and_held() { ask_state; echo "$STATE" | grep -q '^state crop 2408 2800 1310 1600 aspect 1 frame shown status 1 '; }
wait_true off_and_held || { xdotool mouseup 1; fail "the hold did not follow the pointer off the screen: $STATE"; }
xdotool mouseup 1
expected=$(sel 2408 2800 1310 1600 1)
wait_for "^sent $expected" 3 || fail "a hold that took the frame off the screen never ended: $(tail -n +$((n + 1)) "$work/out.log" | grep '^sent')"
ask_state
echo "$STATE" | grep -q ' status 0 ' || fail "the hold is still on after the release: $STATE"
unmapped() { ask_state; echo "$STATE" | grep -q ' mapped 0 '; }
wait_true unmapped || fail "released off the screen, the overlay is still mapped"
send "report 500 1300 250 750 1 1600 1000 0 5"
redrawn() { ask_state; echo "$STATE" | grep -q '^state crop 500 1300 250 750 aspect 1 frame shown status 0 '; }
wait_true redrawn || fail "after the hold, a report was not applied: $STATE"
wait_frame_mapped "after the hold off the screen"
pass "a hold that takes the frame off the screen ends at the release, and the frame comes back with the next report"

# Ignore Clicks ticked on the shown frame: band clicks pass through and nothing is sent.
click_lock
wait_true grep -qx "selectFrameLock" "$prefs" || fail "ticking Ignore Clicks stored nothing"
ask_state
echo "$STATE" | grep -q "ignore 1" || fail "the frame does not ignore clicks: $STATE"
n=$(lines)
c=$(lines "$work/clicker.log")
xdotool mousemove 292 620 click 1
wait_click "^clicked 292 620" 3 "$c" || fail "with Ignore Clicks a band click did not reach the window beneath"
sleep 0.3
[ "$(tail -n +$((n + 1)) "$work/out.log" | grep -c '^sent')" -eq 0 ] || fail "with Ignore Clicks a band click sent a frame"
pass "ticking Ignore Clicks on a shown frame passes band clicks through and sends nothing"
send "shot $shots/overlay-locked.png"
wait_for "^shot saved" 5 || fail "no screenshot of the locked overlay"
# It stays ticked: the second run starts with "locked".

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
xdotool windowactivate --sync "$control" >/dev/null 2>&1 # above the other window, for the picture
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

# --- Second run: the saved place, "locked" from the start ---------------------------------
start_framewick
send "settings 00A0FF 0"
wait_control "second run"
geom "$control"
[ "$X" -eq "$moved_x" ] && [ "$Y" -eq "$moved_y" ] ||
  fail "second run: control window at $X,$Y, expected the saved $moved_x,$moved_y"
pass "the control window opens at its saved place"

xdotool windowactivate --sync "$clicker" >/dev/null 2>&1
wait_inactive "second run"
send "report 300 1100 200 700 1 1600 1000 0 5"
for _ in $(seq 50); do overlay=$(visible_id '^Framewick overlay$'); [ -n "$overlay" ] && break; sleep 0.1; done
[ -n "$overlay" ] || fail "second run: the report did not map the overlay"
sleep 0.5
ask_state
echo "$STATE" | grep -q "ignore 1" || fail "\"locked\" at start: the frame takes clicks: $STATE"
n=$(lines)
c=$(lines "$work/clicker.log")
xdotool mousemove 292 620 click 1
wait_click "^clicked 292 620" 3 "$c" || fail "\"locked\" at start: a band click did not reach the window beneath"
sleep 0.3
[ "$(tail -n +$((n + 1)) "$work/out.log" | grep -c '^sent')" -eq 0 ] || fail "\"locked\" at start: a band click sent a frame"
pass "\"locked\" at start passes band clicks through and sends nothing"

# Unticked: a new frame that takes band clicks again.
click_lock
stored_unlocked() { grep -A1 -x "selectFrameLock" "$prefs" | grep -qx "unlocked"; }
wait_true stored_unlocked || fail "unticking Ignore Clicks did not store \"unlocked\""
# Framewick loses the focus some time after the other window takes it and then puts a new frame in
# place of the shown one: the click waits for that frame to be mapped.
xdotool windowactivate --sync "$clicker" >/dev/null 2>&1
wait_inactive "after unticking"
wait_frame_mapped "after unticking"
echo "$STATE" | grep -q "ignore 0" || fail "after unticking, the frame ignores clicks: $STATE"
n=$(lines)
xdotool mousemove 292 300 click 1
wait_for "^sent 0E010100" 3 || fail "after unticking, a band click sent no selection"
tail -n +$((n + 1)) "$work/out.log" | grep '^sent' | head -1 | grep -q '^sent 050101F207' ||
  fail "after unticking, the band click did not send busy first"
pass "unticking Ignore Clicks makes the frame take band clicks again"
send "quit"
wait_exit
pass "the quit frame ends the program with exit code 0"

# --- Third and fourth runs: the place survives the lost link and the quit frame -----------
for ending in lost quit; do
  start_framewick
  send "settings 00A0FF 0"
  wait_control "run before one ended by $ending"
  geom "$control"
  [ "$X" -eq "$moved_x" ] && [ "$Y" -eq "$moved_y" ] ||
    fail "control window at $X,$Y after a run ended by the quit frame or the lost link, expected $moved_x,$moved_y"
  send "$ending"
  wait_exit
done
pass "the control window keeps its place over runs ended by the quit frame and by the lost link"

# --- Fifth run: the screen shows what the overlay holds after every step ------------------
# Sends $1 and waits up to 10 seconds for its answer, the first line after it that matches $2;
# sets ANSWER.
ask() {
  local n tries=100
  n=$(lines)
  send "$1"
  while [ $tries -gt 0 ]; do
    ANSWER=$(tail -n +$((n + 1)) "$work/out.log" | grep -m1 -E "$2") && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
# The report $3 after the report $2 must leave the screen as a whole redraw of the frame at $3
# draws it (the driver's reference), by itself: no probe, no other window, nothing else drawn.
# $4 "off" says the frame at $2 has nothing on the screen, so no window of it is mapped.
screen_follows() {
  local name=$1 from=$2 to=$3 off=${4:-}
  send "report $to"
  ask reference '^reference (taken|failed)' && [ "$ANSWER" = "reference taken" ] ||
    fail "$name: no reference picture: ${ANSWER:-no answer}"
  send "report $from"
  # As a user meets it: the frame the program puts up when it becomes and stops being the active
  # application, not the one the reference redrew.
  xdotool windowactivate --sync "$control" >/dev/null 2>&1
  xdotool windowactivate --sync "$clicker" >/dev/null 2>&1
  wait_inactive "$name"
  [ "$off" = off ] || wait_frame_mapped "$name"
  send "report $to"
  ask "expect $shots/$name.png" '^expect' || fail "$name: no answer to expect"
  [ "$ANSWER" = "expect same" ] ||
    fail "$name: $ANSWER: the screen does not show what the overlay holds (pictures in $shots/$name*.png)"
}
shown="300 1100 200 700 1 1600 1000 0 5"
follows_every_step() {
  local how=$1
  screen_follows "$how-moved" "$shown" "500 1300 250 750 1 1600 1000 0 5"
  screen_follows "$how-right-of-the-screen" "$shown" "1900 2500 200 700 1 1600 1000 0 5"
  screen_follows "$how-above-left-of-the-screen" "$shown" "-900 -300 -700 -200 1 1600 1000 0 5"
  screen_follows "$how-4k-right-half" "$shown" "1920 3840 0 2160 2 3840 2160 0 5"
  screen_follows "$how-back-on-the-screen" "1900 2500 200 700 1 1600 1000 0 5" "$shown" off
}
# Each activation and deactivation puts a new frame in place of the shown one: the screen shows
# the band throughout (a watcher polls a piece of it, at most 2 ms apart while the machine allows),
# and the driver times each replacement.
watch_band() {
  rm -f "$work/watch-in"; mkfifo "$work/watch-in"
  : >"$work/watch.log"
  "$driven" --watch 288 400 6 6 305070 <"$work/watch-in" >"$work/watch.log" 2>&1 &
  pids+=($!)
  exec 4>"$work/watch-in"
  wait_for "^watcher ready" 10 "$work/watch.log" || fail "the watcher did not start"
}
# Waits up to $2 seconds for a line matching $1 in file $4 after its first $3 lines; sets LINE.
wait_line() {
  local pattern=$1 tries=$(($2 * 10)) after=$3 file=$4
  while [ $tries -gt 0 ]; do
    LINE=$(tail -n +$((after + 1)) "$file" | grep -m1 -E "$pattern") && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
replacements_keep_the_band() {
  local how=$1 target name w n replaced missing
  wait_frame_mapped "$how replacements"
  for target in control clicker control clicker control clicker; do
    [ "$target" = control ] && w=$control || w=$clicker
    w_lines=$(lines "$work/watch.log")
    echo begin >&4
    wait_line '^watching' 5 "$w_lines" "$work/watch.log" || fail "$how: the watcher did not begin"
    n=$(lines)
    xdotool windowactivate --sync "$w" >/dev/null 2>&1
    wait_line '^replace' 20 "$n" "$work/out.log" || fail "$how: activating the $target window replaced no frame"
    replaced=$LINE
    w_lines=$(lines "$work/watch.log")
    echo end >&4
    wait_line '^missing' 10 "$w_lines" "$work/watch.log" || fail "$how: the watcher did not end"
    missing=$LINE
    [ "${replaced%% *}" = replaced ] || fail "$how: $replaced"
    echo "replacement: ${replaced#replaced } ms, band missing $(echo "$missing" | cut -d' ' -f2) ms ($how, the $target window activated; $(echo "$missing" | cut -d' ' -f3-) ms)"
    [ "$(echo "$missing" | cut -d' ' -f2)" -eq 0 ] || fail "$how: the band left the screen during a replacement"
  done
  pass "$how: the band stays on the screen through every replacement"
}

start_framewick
send "settings 00A0FF 0"
wait_control "fifth run"
watch_band
xdotool mousemove 1590 10 # still, and away from every frame drawn below
xdotool windowactivate --sync "$clicker" >/dev/null 2>&1
wait_inactive "fifth run"
send "report $shown"
overlay_shown() { [ -n "$(visible_id '^Framewick overlay$')" ]; }
wait_true overlay_shown || fail "fifth run: the report did not map the overlay"
follows_every_step composited
pass "under a compositor the screen shows what the overlay holds after every step, also with the frame off the screen"
replacements_keep_the_band composited
kill "$xcompmgr_pid"
wait "$xcompmgr_pid" 2>/dev/null
follows_every_step plain
pass "without a compositor the screen shows what the overlay holds after every step"
replacements_keep_the_band plain
send "quit"
wait_exit
echo "screenshots in $shots"
exit 0
