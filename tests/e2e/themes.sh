#!/usr/bin/env bash
# Photographs of the real window show the title bar in the theme's colour, switched through the
# main menu, and the chosen theme comes back at the next start.
source "$(dirname "$0")/lib.sh"

SETTINGS="$E2E_DIR/bin/settings.ini"
"$MAKEPDF" "$E2E_DIR/book.pdf" 2 "Themed page"
e2e_start_x

# The colour of the title bar, right of its caption and left of its buttons.
title_bar_colour() {
    local shot="$E2E_DIR/$1.png"
    e2e_shot "$shot"
    [ -n "${E2E_KEEP:-}" ] && cp "$shot" "$E2E_KEEP.$1.png"
    read -r X Y W H < <(e2e_geometry)
    e2e_pixel "$shot" $((X + W * 3 / 4)) $((Y + 5 + 16))
}

# ☰ sits at the left of the title bar; &Theme and then &Light or &Dark by their mnemonics.
choose_theme() {
    read -r X Y W H < <(e2e_geometry)
    xdotool mousemove $((X + 20)) $((Y + 5 + 16)) click 1
    sleep 0.5
    e2e_key t
    e2e_key "$1"
    xdotool mousemove $((X + W / 2)) $((Y + H / 2))
    sleep 0.5
}

e2e_start_app "$E2E_DIR/book.pdf"
sleep 0.5
colour=$(title_bar_colour dark)
[ "$colour" = "#2a2a2a" ] || fail "dark title bar is $colour"

choose_theme l
colour=$(title_bar_colour light)
[ "$colour" = "#f1ece0" ] || fail "light title bar is $colour"
grep -q '^theme=light$' "$SETTINGS" || fail "the switch did not save the theme: $(cat "$SETTINGS" 2>/dev/null)"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"

e2e_start_app
sleep 0.5
colour=$(title_bar_colour restarted)
[ "$colour" = "#f1ece0" ] || fail "the stored light theme starts with a title bar of $colour"

choose_theme d
colour=$(title_bar_colour back)
[ "$colour" = "#2a2a2a" ] || fail "switching back gives a title bar of $colour"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
grep -q '^theme=dark$' "$SETTINGS" || fail "the theme was not saved as dark"
echo "e2e themes: passed"
