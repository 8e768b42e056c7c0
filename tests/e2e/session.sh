#!/usr/bin/env bash
# The real binary, closed with Ctrl+Q after paging, writes settings.ini; started again it reopens
# the same tabs at the same pages in the same place. Under a window manager, leaving the maximised state
# gives back that place, and a place from a larger screen is brought into reach.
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
# the caption in the middle of the title bar of a window at $1,$2 that is $3 wide
double_click_title() { e2e_double_click $(($1 + $3 / 2)) $(($2 + 16)); }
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
e2e_key ctrl+q
e2e_wait_exit || fail "the run under icewm exited with $?"
grep -q "^size=@Size($W $H)$" "$SETTINGS" || fail "under icewm the stored size is not $W $H: $(cat "$SETTINGS")"
grep -q "^position=@Point($X $Y)$" "$SETTINGS" || fail "under icewm the stored position is not $X $Y: $(cat "$SETTINGS")"

# A maximised start from a settings file of a larger screen: restored, the window lies within the work area.
printf '[Window]\nisMaximized=true\nposition=@Point(1700 1100)\nsize=@Size(600 400)\n' >"$SETTINGS"
e2e_start_app
e2e_wait_for 10 "the maximised start" maximised
read -r _ _ AW AH < <(e2e_geometry)
double_click_title 0 0 "$AW"
wait_at "$((AW - 600)) $((AH - 400)) 600 400 " "restored from a maximised start with a position beyond the screen"
e2e_key ctrl+q
e2e_wait_exit || fail "the maximised start under icewm exited with $?"

echo "e2e session: passed"
