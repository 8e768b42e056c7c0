#!/usr/bin/env bash
# The real binary, closed with Ctrl+Q after paging, writes settings.ini; started again it reopens
# the same tabs at the same pages in the same place.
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

echo "e2e session: passed"
