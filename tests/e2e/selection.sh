#!/usr/bin/env bash
# A mouse drag over the first line of the page, then Ctrl+C, leaves that line on the X clipboard.
source "$(dirname "$0")/lib.sh"

LINE="The quick brown fox"
# makepdf sets each line in 24-point Helvetica on a 612 × 792 page, the first baseline 72 points
# below the top edge, starting 72 points from the left
"$MAKEPDF" "$E2E_DIR/book.pdf" 1 "$LINE"
e2e_start_x
e2e_start_app "$E2E_DIR/book.pdf"
xdotool windowmove --sync "$WINDOW" 0 0 2>/dev/null || xdotool windowmove "$WINDOW" 0 0
xdotool windowsize --sync "$WINDOW" 1000 1000 2>/dev/null || xdotool windowsize "$WINDOW" 1000 1000
sleep 1

e2e_shot "$E2E_DIR/shot.png"; [ -n "${E2E_KEEP:-}" ] && cp "$E2E_DIR/shot.png" "$E2E_KEEP"
read -r X Y W H < <(e2e_geometry)
read -r LEFT TOP RIGHT BOTTOM < <(e2e_find_page "$E2E_DIR/shot.png" "${W}x${H}+${X}+${Y}")
[ "$TOP" -ge 0 ] || fail "no page found on the screen"
PAGE_W=$((RIGHT - LEFT + 1))
PAGE_H=$((BOTTOM - TOP + 1))
ZOOM=$(awk -v w="$PAGE_W" 'BEGIN { printf "%.4f", w / 612 }')
awk -v w="$PAGE_W" -v h="$PAGE_H" 'BEGIN { r = h / w; exit !(r > 1.27 && r < 1.32) }' \
    || fail "the white area ${PAGE_W}x${PAGE_H} is not the page"

# Screen point of a page point.
at() {
    awk -v z="$ZOOM" -v ox=$((X + LEFT)) -v oy=$((Y + TOP)) -v px="$1" -v py="$2" \
        'BEGIN { printf "%d %d\n", ox + px * z + 0.5, oy + py * z + 0.5 }'
}
# The line's characters stand about 26 points above the baseline: the drag runs along y 62, from
# inside its first letter to a little past its end (the line is about 215 points wide).
read -r X1 Y1 < <(at 78 62)
read -r X2 Y2 < <(at 180 62)
read -r X3 Y3 < <(at 300 62)
xdotool mousemove --sync "$X1" "$Y1"
xdotool mousedown 1
sleep 0.2
xdotool mousemove --sync "$X2" "$Y2"
sleep 0.2
xdotool mousemove --sync "$X3" "$Y3"
sleep 0.2
xdotool mouseup 1
sleep 0.3

e2e_key ctrl+c
copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
[ "$copied" = "$LINE" ] || fail "the clipboard holds '$copied' instead of '$LINE' (page at $LEFT,$TOP zoom $ZOOM)"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
echo "e2e selection: passed"
