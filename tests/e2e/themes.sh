#!/usr/bin/env bash
# Photographs of the real window show the title bar in the theme's colour, switched through the
# main menu, disabled menu entries greyed out in either theme, and the chosen theme comes back at the
# next start.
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

# The grey level of each entry's text in the open main menu, top to bottom, one a line: of the pixels
# in the entry's row, the one that stands out most from the menu's background. Separators are too thin
# to count as entries.
menu_text_levels() {
    local shot="$E2E_DIR/menu.$1.png" light=0
    [ "$1" = light ] && light=1
    read -r X Y W H < <(e2e_geometry)
    xdotool mousemove $((X + 20)) $((Y + 5 + 16)) click 1
    sleep 0.5
    e2e_shot "$shot"
    [ -n "${E2E_KEEP:-}" ] && cp "$shot" "$E2E_KEEP.menu.$1.png"
    e2e_key Escape
    convert "$shot" -crop 120x340+$((X + 45))+$((Y + 37)) +repage -colorspace gray -depth 8 -compress none pgm:- |
        awk -v light="$light" '
        /^#/ { next }
        ++k <= 3 { if (k == 2) w = $1; next }
        { for (f = 1; f <= NF; f++) v[n++] = $f }
        END {
            h = n / w; bg = v[0]
            for (y = 0; y <= h; y++) {
                e = bg
                if (y < h) for (x = 0; x < w; x++) { p = v[y * w + x]; if (light ? p < e : p > e) e = p }
                ink = light ? bg - e > 30 : e - bg > 30
                if (ink && !run) { run = 1; top = y; best = e }
                if (ink && (light ? e < best : e > best)) best = e
                if (!ink && run) { run = 0; if (y - top >= 5) print best }
            }
        }'
}

# Without an outline or notes, "Table of Contents" and "View Notes", the fourth and fifth entries, are
# greyed out: dimmer than "Open Document..." and "Search..." around them, in the theme's disabled colour.
check_menu() {
    local levels enabled dimmed
    levels=$(menu_text_levels "$1")
    enabled=$(sed -n '1p;6p' <<<"$levels" | tr '\n' ' ')
    dimmed=$(sed -n '4p;5p' <<<"$levels" | tr '\n' ' ')
    if [ "$1" = dark ]; then
        [ "$enabled" = "255 255 " ] || fail "dark menu: enabled entries' text at grey levels $enabled"
        for level in $dimmed; do
            [ "$level" -ge 100 ] && [ "$level" -le 120 ] || fail "dark menu: disabled entries' text at $dimmed"
        done
    else
        for level in $enabled; do
            [ "$level" -le 60 ] || fail "light menu: enabled entries' text at grey levels $enabled"
        done
        for level in $dimmed; do
            [ "$level" -ge 128 ] && [ "$level" -le 150 ] || fail "light menu: disabled entries' text at $dimmed"
        done
    fi
}

e2e_start_app "$E2E_DIR/book.pdf"
sleep 0.5
colour=$(title_bar_colour dark)
[ "$colour" = "#2a2a2a" ] || fail "dark title bar is $colour"
check_menu dark

choose_theme l
colour=$(title_bar_colour light)
[ "$colour" = "#f1ece0" ] || fail "light title bar is $colour"
check_menu light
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
