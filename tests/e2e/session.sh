#!/usr/bin/env bash
# The real binary, closed with Ctrl+Q after paging, writes settings.ini; started again it reopens
# the same tabs at the same pages in the same place; two windows that close one after the other both keep
# what they added. Under a window manager, leaving the maximised state gives back that place, and a place
# from a larger screen is brought into reach. Under icewm, openbox and fluxbox.
source "$(dirname "$0")/lib.sh"

SETTINGS="$E2E_DIR/bin/settings.ini"
"$MAKEPDF" "$E2E_DIR/a.pdf" 5 "Alpha book"
"$MAKEPDF" "$E2E_DIR/b.pdf" 4 "Beta book"
e2e_start_x

tabs_line() {
    grep '^lastOpenTabs=' "$SETTINGS" || fail "settings.ini holds no tabs: $(cat "$SETTINGS")"
}

window_shot() {
    local shot="$E2E_DIR/full.png"
    e2e_shot "$shot"
    read -r X Y W H < <(e2e_geometry)
    convert "$shot" -crop "${W}x${H}+${X}+${Y}" +repage "$1"
}

# First run: one book, two pages on, the window moved and resized.
e2e_start_app "$E2E_DIR/a.pdf"
xdotool windowsize "$WINDOW" 700 520
xdotool windowmove "$WINDOW" 40 60
sleep 0.5
e2e_key Right
e2e_key Right
e2e_key ctrl+q
e2e_wait_exit || fail "the first run exited with $?"
[ -f "$SETTINGS" ] || fail "no settings.ini after the first run"
grep -q '^size=@Size(700 520)$' "$SETTINGS" || fail "size not stored: $(cat "$SETTINGS")"
grep -q '^position=@Point(40 60)$' "$SETTINGS" || fail "position not stored: $(cat "$SETTINGS")"
grep -q '^isMaximized=false$' "$SETTINGS" || fail "maximised flag not stored"
first_tabs=$(tabs_line)

# Second run: another book on the command line; the stored one follows it, one more page on.
e2e_start_app "$E2E_DIR/b.pdf"
sleep 1
read -r X Y W H < <(e2e_geometry)
[ "$X $Y $W $H" = "40 60 700 520" ] || fail "second run geometry is $X $Y $W $H"
e2e_key Right
sleep 0.5
window_shot "$E2E_DIR/before.png"
e2e_key ctrl+q
e2e_wait_exit || fail "the second run exited with $?"
second_tabs=$(tabs_line)
[ "$first_tabs" != "$second_tabs" ] || fail "the second run stored the same tabs as the first"

# Third run: nothing on the command line; both tabs come back where they were.
e2e_start_app
sleep 1
read -r X Y W H < <(e2e_geometry)
[ "$X $Y $W $H" = "40 60 700 520" ] || fail "third run geometry is $X $Y $W $H"
window_shot "$E2E_DIR/after.png"
[ -n "${E2E_KEEP:-}" ] && cp "$E2E_DIR/before.png" "$E2E_KEEP.before.png" && cp "$E2E_DIR/after.png" "$E2E_KEEP.after.png"
differing=$(compare -metric AE "$E2E_DIR/before.png" "$E2E_DIR/after.png" null: 2>&1 || true)
[ "${differing%% *}" -lt 50 ] || fail "the restored window looks different ($differing pixels)"
e2e_key ctrl+q
e2e_wait_exit || fail "the third run exited with $?"
[ "$(tabs_line)" = "$second_tabs" ] || fail "the restored tabs or pages differ from the stored ones"

# Two windows at once: A adds its book to the favourites (main menu, &Favorites, its first entry) and closes,
# then B closes. The file keeps A's favourite, and the recent files of both, B's first.
rm -f "$SETTINGS"
e2e_start_app "$E2E_DIR/a.pdf"
QT_QPA_PLATFORM=xcb "$TINDREL" "$E2E_DIR/b.pdf" >"$E2E_DIR/app_b.log" 2>&1 &
B_PID=$!
b_window() { B_WINDOW=$(xdotool search --all --onlyvisible --pid "$B_PID" --class tindrel 2>/dev/null | head -n1); }
e2e_wait_for 15 "the second window" b_window
# out of the way of A's main menu button
xdotool windowmove "$B_WINDOW" 600 400
sleep 0.5
e2e_focus
read -r X Y W H < <(e2e_geometry)
xdotool mousemove $((X + 20)) $((Y + 5 + 16)) click 1
sleep 0.5
e2e_key f
e2e_key Return
e2e_key ctrl+q
e2e_wait_exit || fail "window A exited with $?"
grep -qx "favoriteFiles=$E2E_DIR/a.pdf" "$SETTINGS" || fail "window A stored no favourite: $(cat "$SETTINGS")"
APP_PID=$B_PID WINDOW=$B_WINDOW
e2e_focus
e2e_key ctrl+q
e2e_wait_exit || fail "window B exited with $?"
grep -qx "favoriteFiles=$E2E_DIR/a.pdf" "$SETTINGS" || fail "window B dropped A's favourite: $(cat "$SETTINGS")"
grep -qx "recentFiles=$E2E_DIR/b.pdf, $E2E_DIR/a.pdf" "$SETTINGS" || fail "window B dropped A's recent file: $(cat "$SETTINGS")"

# Under icewm, which keeps its own record of a window's normal size and takes a new one from the size that
# comes with new size hints: the window's minimum width changes while it is maximised (the status bar hides
# its size grip). Leaving maximised, by the title bar or by F11 twice, still gives back the geometry from
# before, and Ctrl+Q stores that one.
e2e_start_wm icewm
rm -f "$SETTINGS"
e2e_start_app "$E2E_DIR/a.pdf"
normal=$(e2e_geometry)
read -r X Y W H <<<"$normal"
# Waits for the window to be at "$1"; fails naming $2 and where it is instead.
wait_at() {
    local end=$((SECONDS + 10))
    until [ "$(e2e_geometry)" = "$1" ]; do
        [ "$SECONDS" -lt "$end" ] || fail "$2: the window is at $(e2e_geometry), expected $1"
        sleep 0.1
    done
}
maximised() { [[ "$(e2e_geometry)" == "0 0 "* ]] && [ "$(e2e_geometry)" != "0 0 1280 1024 " ]; }
# Ctrl+Q, and the run named "$1" stores the normal geometry "$2" ("X Y W H").
quit_storing() {
    local x y w h
    read -r x y w h <<<"$2"
    e2e_key ctrl+q
    e2e_wait_exit || fail "the run $1 exited with $?"
    grep -q "^size=@Size($w $h)$" "$SETTINGS" || fail "$1 the stored size is not $w $h: $(cat "$SETTINGS")"
    grep -q "^position=@Point($x $y)$" "$SETTINGS" || fail "$1 the stored position is not $x $y: $(cat "$SETTINGS")"
}
# the caption in the middle of the title bar of a window at $1,$2 that is $3 wide
double_click_title() { e2e_double_click $(($1 + $3 / 2)) $(($2 + 16)); }
# "[]", the second button from the right end of the title bar of a window at $1,$2 that is $3 wide
maximise_button() {
    xdotool mousemove $(($1 + $3 - 53)) $(($2 + 16))
    sleep 0.3
    xdotool click 1
}
double_click_title "$X" "$Y" "$W"
e2e_wait_for 10 "the window to maximise" maximised
read -r _ _ AW _ < <(e2e_geometry)
double_click_title 0 0 "$AW"
wait_at "$normal" "restored by a double-click"
double_click_title "$X" "$Y" "$W"
e2e_wait_for 10 "the window to maximise again" maximised
e2e_key F11
wait_at "0 0 1280 1024 " "full screen"
e2e_key F11
wait_at "$normal" "back from full screen by F11"
# icewm's own maximise resizes and moves the window before it says so; its own restore, and the title bar's,
# still give back the normal geometry
e2e_key alt+F10
e2e_wait_for 10 "icewm's own maximise" maximised
e2e_key alt+F5
wait_at "$normal" "restored by icewm after its own maximise"
e2e_key alt+F10
e2e_wait_for 10 "icewm's own maximise again" maximised
double_click_title 0 0 "$AW"
wait_at "$normal" "restored by a double-click after icewm's own maximise"
# full screen after icewm's own maximise, left by F11, or by "[]" to maximised and "[]" again
e2e_key alt+F10
e2e_wait_for 10 "icewm's own maximise before F11" maximised
e2e_key F11
wait_at "0 0 1280 1024 " "full screen after icewm's own maximise"
e2e_key F11
wait_at "$normal" "back by F11 from full screen after icewm's own maximise"
e2e_key alt+F10
e2e_wait_for 10 "icewm's own maximise before F11 and the button" maximised
e2e_key F11
wait_at "0 0 1280 1024 " "full screen again after icewm's own maximise"
maximise_button 0 0 1280
e2e_wait_for 10 "the button to maximise from full screen" maximised
maximise_button 0 0 "$AW"
wait_at "$normal" "restored by the button from full screen after icewm's own maximise"
quit_storing "under icewm" "$normal"

# A maximised start from a settings file of a larger screen: restored, the window lies within the work area.
printf '[Window]\nisMaximized=true\nposition=@Point(1700 1100)\nsize=@Size(600 400)\n' >"$SETTINGS"
e2e_start_app
e2e_wait_for 10 "the maximised start" maximised
read -r _ _ AW AH < <(e2e_geometry)
double_click_title 0 0 "$AW"
wait_at "$((AW - 600)) $((AH - 400)) 600 400 " "restored from a maximised start with a position beyond the screen"
e2e_key ctrl+q
e2e_wait_exit || fail "the maximised start under icewm exited with $?"

# Under openbox, which places a window that brings no position of its own, and takes a new window into its
# frame before it places the frame. The program knows where its window is from the first show: the main
# menu opens under its button, 10,31 into the window.
e2e_stop_wm
e2e_start_wm openbox
rm -f "$SETTINGS"
e2e_start_app
read -r X Y W H < <(e2e_geometry)
[ "$X" -gt 0 ] && [ "$Y" -gt 0 ] || fail "under openbox the first window is not placed centred: $X $Y $W $H"
xdotool mousemove $((X + 12)) $((Y + 16))
sleep 0.3
xdotool click 1
menu_at() {
    local id
    for id in $(xdotool search --onlyvisible --class tindrel 2>/dev/null); do
        [ "$id" = "$WINDOW" ] || { xdotool getwindowgeometry --shell "$id" | awk -F= '/^(X|Y)=/{printf "%s ", $2} END{print ""}'; return; }
    done
    return 1
}
e2e_wait_for 5 "the main menu to open" menu_at
read -r MX MY < <(menu_at)
[ "$((MX - X)) $((MY - Y))" = "10 31" ] || fail "under openbox the main menu opens at $MX,$MY for a window at $X,$Y"
e2e_key Escape
e2e_key ctrl+q
e2e_wait_exit || fail "the first run under openbox exited with $?"

# a stored 0,0 that fits is the window's own, not left to openbox to centre
printf '[Window]\nisMaximized=false\nposition=@Point(0 0)\nsize=@Size(600 400)\n' >"$SETTINGS"
e2e_start_app
wait_at "0 0 600 400 " "under openbox with a stored 0,0"
e2e_key ctrl+q
e2e_wait_exit || fail "the run under openbox with a stored 0,0 exited with $?"
grep -q '^position=@Point(0 0)$' "$SETTINGS" || fail "under openbox a stored 0,0 became $(cat "$SETTINGS")"

# On its way between full screen and maximised openbox reports the window normal for a moment: F11 then
# "[]" ends maximised and "[]" then F11 full screen, and each way back gives the normal geometry.
printf '[Window]\nisMaximized=false\nposition=@Point(100 80)\nsize=@Size(800 560)\n' >"$SETTINGS"
e2e_start_app "$E2E_DIR/a.pdf"
normal="100 80 800 560 "
wait_at "$normal" "under openbox with a stored geometry"
in_state() { [[ "$(e2e_wm_state)" == *"$1"* ]]; }
# Waits for the window to reach the state $1 and checks, a moment later, that it stayed there.
stays_in_state() {
    e2e_wait_for 10 "the window to become $1" in_state "$1"
    sleep 1
    in_state "$1" || fail "$2: the window left $1 for '$(e2e_wm_state)' at $(e2e_geometry)"
}
e2e_key F11
stays_in_state FULLSCREEN "F11"
maximise_button 0 0 1280
stays_in_state MAXIMIZED_HORZ "F11, then the maximise button"
in_state FULLSCREEN && fail "F11, then the maximise button: still full screen"
maximise_button 0 0 1280
wait_at "$normal" "restored by the button after full screen and maximised"
maximise_button 100 80 800
stays_in_state MAXIMIZED_HORZ "the maximise button"
e2e_key F11
stays_in_state FULLSCREEN "the maximise button, then F11"
e2e_key F11
wait_at "$normal" "back from full screen by F11 after maximised"
quit_storing "under openbox" "100 80 800 560"

# Under fluxbox, which maximises one axis at a time and may report the window maximised after the first: its
# own maximise and restore, and its maximise then F11 twice, give back the normal geometry, and Ctrl+Q stores it.
e2e_stop_wm
e2e_start_wm fluxbox
printf '[Window]\nisMaximized=false\nposition=@Point(100 80)\nsize=@Size(800 560)\n' >"$SETTINGS"
e2e_start_app "$E2E_DIR/a.pdf"
wait_at "$normal" "under fluxbox with a stored geometry"
# Waits for the window to be at "$1" and checks, a moment later, that it stayed there.
stays_at() {
    wait_at "$1" "$2"
    sleep 0.5
    [ "$(e2e_geometry)" = "$1" ] || fail "$2: the window left $1 for $(e2e_geometry)"
}
for round in 1 2; do
    wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
    e2e_wait_for 10 "fluxbox's own maximise, round $round" maximised
    wmctrl -i -r "$WINDOW" -b remove,maximized_vert,maximized_horz
    stays_at "$normal" "restored by fluxbox after its own maximise, round $round"
done
wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
e2e_wait_for 10 "fluxbox's own maximise before F11" maximised
e2e_key F11
wait_at "0 0 1280 1024 " "full screen after fluxbox's own maximise"
e2e_key F11
stays_at "$normal" "back by F11 from full screen after fluxbox's own maximise"
quit_storing "under fluxbox" "100 80 800 560"

echo "e2e session: passed"
