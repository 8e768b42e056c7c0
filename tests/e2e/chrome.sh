#!/usr/bin/env bash
# The real window moves when its title bar is dragged, resizes from its edges, and a double-click on the
# title bar maximises and restores it. Xvfb runs no window manager, so the maximised state does not change
# the window's size on screen; it shows in what the window itself does: no move by the title bar and no
# resize from the edges while it is maximised.
source "$(dirname "$0")/lib.sh"

"$MAKEPDF" "$E2E_DIR/book.pdf" 3 "The quick brown fox" "jumps over the lazy dog"
e2e_start_x
e2e_start_app "$E2E_DIR/book.pdf"
xdotool windowsize --sync "$WINDOW" 800 600 || true
xdotool windowmove --sync "$WINDOW" 100 100 || true
sleep 0.5
[ "$(e2e_geometry)" = "100 100 800 600 " ] || fail "could not place the window: $(e2e_geometry)"

# Presses button 1 at (x1, y1), moves in two steps to (x2, y2) and releases there.
drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4
    xdotool mousemove "$x1" "$y1"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
    sleep 0.2
    xdotool mousemove "$x2" "$y2"
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
}

double_click() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click --repeat 2 --delay 60 1
    sleep 0.8
}

# the caption in the middle of the title bar, 20 pixels below the window's top
drag 500 120 580 190
[ "$(e2e_geometry)" = "180 170 800 600 " ] || fail "title-bar drag: window at $(e2e_geometry), expected 180 170 800 600"

# the bottom-right corner: 180 + 800 - 2, 170 + 600 - 2
drag 978 768 938 738
[ "$(e2e_geometry)" = "180 170 760 570 " ] || fail "corner drag: window at $(e2e_geometry), expected 180 170 760 570"

double_click 560 190
drag 560 190 620 240
[ "$(e2e_geometry)" = "180 170 760 570 " ] || fail "maximised window moved by its title bar: $(e2e_geometry)"
drag 938 738 900 700
[ "$(e2e_geometry)" = "180 170 760 570 " ] || fail "maximised window resized from its corner: $(e2e_geometry)"

double_click 560 190
drag 560 190 500 160
[ "$(e2e_geometry)" = "120 140 760 570 " ] || fail "restored window did not move: $(e2e_geometry), expected 120 140 760 570"

e2e_shot "$E2E_DIR/shot.png"; [ -n "${E2E_KEEP:-}" ] && cp "$E2E_DIR/shot.png" "$E2E_KEEP"
read -r X Y W H < <(e2e_geometry)
colours=$(e2e_colours "$E2E_DIR/shot.png" "${W}x${H}+${X}+${Y}")
[ "$colours" -gt 2 ] || fail "the window shows one flat colour ($colours colours)"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
echo "e2e chrome: passed"
