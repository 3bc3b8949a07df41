#!/bin/sh
# Stand-in for the bootloader tool in tests. Every run appends its arguments as one JSON array
# line to $BLHOST_LOG. $BLHOST_PLAN holds one line per sub-command (the third argument):
#   <sub-command> <exit code> <delay in seconds> <output text...>
# A sub-command without a line exits 0 after printing "Response status = 0 (0x0) Success.".
# "reset" touches $BLHOST_RESET_FILE when it is set, so the test can bring the module back.
json="["
sep=""
for arg in "$@"; do
    escaped=$(printf '%s' "$arg" | sed 's/\\/\\\\/g; s/"/\\"/g')
    json="$json$sep\"$escaped\""
    sep=","
done
printf '%s]\n' "$json" >> "${BLHOST_LOG:-/dev/null}"

sub="$3"
line=$(printf '%s\n' "${BLHOST_PLAN:-}" | awk -v s="$sub" '$1 == s { print; exit }')
code=0
delay=0
out="Response status = 0 (0x0) Success."
if [ -n "$line" ]; then
    read -r _ code delay out <<EOF2
$line
EOF2
fi
[ "$delay" != "0" ] && sleep "$delay"
if [ "$sub" = "reset" ] && [ -n "${BLHOST_RESET_FILE:-}" ]; then
    : > "$BLHOST_RESET_FILE"
fi
printf '%s\n' "$out"
exit "$code"
