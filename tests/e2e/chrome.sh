#!/usr/bin/env bash
# The real window moves when its title bar is dragged, resizes from the bands along its edges (also where
# the status bar or a dock covers them, and only there), and a double-click on the title bar maximises
# and restores it. Xvfb runs no window manager, so the maximised state does not change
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

# the caption in the middle of the title bar, 20 pixels below the window's top
e2e_drag 500 120 580 190
[ "$(e2e_geometry)" = "180 170 800 600 " ] || fail "title-bar drag: window at $(e2e_geometry), expected 180 170 800 600"

# the bottom-right corner: 180 + 800 - 2, 170 + 600 - 2
e2e_drag 978 768 938 738
[ "$(e2e_geometry)" = "180 170 760 570 " ] || fail "corner drag: window at $(e2e_geometry), expected 180 170 760 570"

e2e_double_click 560 190
e2e_drag 560 190 620 240
[ "$(e2e_geometry)" = "180 170 760 570 " ] || fail "maximised window moved by its title bar: $(e2e_geometry)"
e2e_drag 938 738 900 700
[ "$(e2e_geometry)" = "180 170 760 570 " ] || fail "maximised window resized from its corner: $(e2e_geometry)"

e2e_double_click 560 190
e2e_drag 560 190 500 160
[ "$(e2e_geometry)" = "120 140 760 570 " ] || fail "restored window did not move: $(e2e_geometry), expected 120 140 760 570"

e2e_shot "$E2E_DIR/shot.png"; [ -n "${E2E_KEEP:-}" ] && cp "$E2E_DIR/shot.png" "$E2E_KEEP"
read -r X Y W H < <(e2e_geometry)
colours=$(e2e_colours "$E2E_DIR/shot.png" "${W}x${H}+${X}+${Y}")
[ "$colours" -gt 2 ] || fail "the window shows one flat colour ($colours colours)"

# The bands belong to the window's rectangle, not to the last hover that reached it. The grey area beside
# the page takes no hover moves of its own; crossing the left band on the way into it leaves neither the
# resize cursor nor a resize behind. The server draws the pointer into its screen file, so a photograph
# of the pointer's surroundings shows its shape.
read -r l t r b < <(e2e_find_page "$E2E_DIR/shot.png" "${W}x${H}+${X}+${Y}")
[ "$l" -gt 20 ] || fail "no grey area left of the page: the page is at $l $t $r $b in the window"
PX=$((X + l / 2)) PY=$((Y + H / 2))
pointer_shot() {
    cp "$E2E_FRAMEBUFFER" "$E2E_DIR/screen.xwd"
    convert "$E2E_DIR/screen.xwd" -crop 40x40+$((PX - 20))+$((PY - 20)) +repage "$E2E_DIR/$1.png"
}
same() { [ "$(compare -metric AE "$E2E_DIR/$1.png" "$E2E_DIR/$2.png" null: 2>&1 || true)" = 0 ]; }
xdotool mousemove $((X + W + 40)) "$PY"
sleep 0.3
pointer_shot empty
# from the page into the grey area: the arrow
xdotool mousemove $((X + W / 2)) "$PY"
sleep 0.2
xdotool mousemove "$PX" "$PY"
sleep 0.3
pointer_shot arrow
same empty arrow && fail "the photograph shows no pointer"
xdotool mousemove $((X - 30)) "$PY"
sleep 0.2
xdotool mousemove $((X + 2)) "$PY"
sleep 0.2
xdotool mousemove "$PX" "$PY"
sleep 0.3
pointer_shot crossed
same arrow crossed || fail "the resize cursor stays beside the page after the pointer crossed the left band"
e2e_drag "$PX" "$PY" $((PX + 60)) "$PY"
[ "$(e2e_geometry)" = "$X $Y $W $H " ] || fail "a drag beside the page after crossing the left band: $(e2e_geometry)"
# the tab bar's row, crossing the right band on the way in
xdotool mousemove $((X + W + 30)) $((Y + 50))
sleep 0.2
xdotool mousemove $((X + W - 2)) $((Y + 50))
sleep 0.2
e2e_drag $((X + W - 100)) $((Y + 50)) $((X + W - 160)) $((Y + 50))
[ "$(e2e_geometry)" = "$X $Y $W $H " ] || fail "a drag on the tab bar after crossing the right band: $(e2e_geometry)"

# The status bar lies over the bottom band and the bottom-left corner: both still resize.
e2e_drag $((X + W / 2)) $((Y + H - 2)) $((X + W / 2)) $((Y + H - 32))
[ "$(e2e_geometry)" = "$X $Y $W $((H - 30)) " ] || fail "bottom edge over the status bar: $(e2e_geometry)"
H=$((H - 30))
e2e_drag $((X + 2)) $((Y + H - 2)) $((X - 28)) $((Y + H + 18))
[ "$(e2e_geometry)" = "$((X - 30)) $Y $((W + 30)) $((H + 20)) " ] || fail "bottom-left corner: $(e2e_geometry)"
read -r X Y W H < <(e2e_geometry)
# so does an open dock over its side's band
e2e_key ctrl+f
e2e_drag $((X + W - 2)) $((Y + H / 2)) $((X + W - 42)) $((Y + H / 2))
[ "$(e2e_geometry)" = "$X $Y $((W - 40)) $H " ] || fail "right edge over the search panel: $(e2e_geometry)"
# the release ended the resize: the pointer moves on and the window stays
xdotool mousemove $((X + W / 2)) $((Y + H / 2))
sleep 0.3
[ "$(e2e_geometry)" = "$X $Y $((W - 40)) $H " ] || fail "the window changed after the release: $(e2e_geometry)"

# A drag whose release never reaches the window: the Open dialog, opened with the button still down,
# takes it. The window sees the button up at the next thing it hears, and the drag is over: moving
# the pointer without a button changes nothing, the next click goes where it is aimed, and the bands
# resize again.
open_dialog_gone() { ! xdotool search --onlyvisible --name '^Open Document$' >/dev/null 2>&1; }
go_to_page_gone() { ! xdotool search --onlyvisible --name '^Go to Page$' >/dev/null 2>&1; }
# Presses at ($1, $2), moves 17 pixels left, opens the Open dialog with Ctrl+O, releases over it and
# closes it with Escape; the window must then be at "$3" and stay there while the pointer wanders.
lost_release() {
    local x=$1 y=$2 expected=$3 what=$4
    xdotool mousemove "$x" "$y"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove $((x - 9)) "$y"
    sleep 0.2
    xdotool mousemove $((x - 17)) "$y"
    sleep 0.3
    [ "$(e2e_geometry)" = "$expected" ] || fail "$what: the drag put the window at $(e2e_geometry), expected $expected"
    # no --clearmodifiers: it would lift the held button too
    xdotool key ctrl+o
    e2e_wait_dialog "Open Document"
    xdotool mouseup 1
    sleep 0.3
    xdotool key Escape
    e2e_wait_for 10 "the Open dialog to close after the $what" open_dialog_gone
    e2e_focus
    local px
    for px in 900 700 500 300; do
        xdotool mousemove "$px" 400
        sleep 0.2
    done
    [ "$(e2e_geometry)" = "$expected" ] || fail "$what: moving with no button held changed the window to $(e2e_geometry)"
    read -r X Y W H < <(e2e_geometry)
    # a click on the page label opens Go to Page: the click reached it
    xdotool mousemove $((X + 30)) $((Y + H - 14))
    sleep 0.3
    xdotool click 1
    e2e_wait_dialog "Go to Page"
    xdotool key Escape
    e2e_wait_for 10 "Go to Page to close after the $what" go_to_page_gone
    e2e_focus
    [ "$(e2e_geometry)" = "$expected" ] || fail "$what: the click on the page label changed the window to $(e2e_geometry)"
    # the left band, clear of the docks, still resizes rather than moves
    e2e_drag $((X + 2)) $((Y + H / 2)) $((X + 42)) $((Y + H / 2))
    [ "$(e2e_geometry)" = "$((X + 40)) $Y $((W - 40)) $H " ] ||
        fail "$what: a drag on the left band afterwards gave $(e2e_geometry), expected $((X + 40)) $Y $((W - 40)) $H"
}
e2e_place 100 100 1000 700
lost_release 1097 400 "100 100 983 700 " "resize from the right band"
e2e_place 100 100 1000 700
lost_release 600 120 "83 100 1000 700 " "move by the title bar"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
echo "e2e chrome: passed"
