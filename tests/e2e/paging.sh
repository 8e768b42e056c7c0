#!/usr/bin/env bash
# At a zoom where the page is taller than the view, a page turn in the real binary (Right, Left, the "▶"
# button, Go to Page) shows the new page from its top, also when the old one was scrolled to its foot;
# showing the same page again (inverted, zoomed) keeps the place, and a search hit on another page is
# brought into view.
source "$(dirname "$0")/lib.sh"

BOOK="$E2E_DIR/book.pdf"
# 612 × 792 points with 24-point lines near the top only: at 200 % the lower part of a page is paper
"$MAKEPDF" "$BOOK" 3 "The quick brown fox" "jumps over the lazy dog"
printf '[View]\nzoomFactor=2\n' >"$E2E_DIR/bin/settings.ini"
e2e_start_x
e2e_start_app "$BOOK"
e2e_place 0 0 1000 800
e2e_focus
read -r X Y W H < <(e2e_geometry)
SHOT="$E2E_DIR/shot.xwd"
# inside the page view: below the title and tab bars, above the status bar, left of the scroll bar
VIEW="$((W - 50))x$((H - 140))+$((X + 10))+$((Y + 80))"
VIEW_TOP="$((W - 50))x300+$((X + 10))+$((Y + 80))"
STATUS="$((W / 2))x20+$((X + W / 4))+$((Y + H - 24))"

snap() { cp "$E2E_FRAMEBUFFER" "$SHOT"; }
# Pixels of a region of the last photograph that are near a colour; they are marked in magenta first, a
# colour the view never shows, so that black and white can be counted as well.
count() {
    convert "$SHOT[$1]" +repage -fuzz "$3" -fill "#ff00ff" -opaque "$2" -fuzz 0 -fill black +opaque "#ff00ff" \
        -fill white -opaque "#ff00ff" -format "%[fx:round(mean*w*h)]" info:
}
# text is black on white paper, or white on black when inverted
at_foot() { snap; [ "$(count "$VIEW" "#000000" 30%)" -lt 20 ] && [ "$(count "$VIEW" "#ffffff" 3%)" -gt 100000 ]; }
at_top() { snap; [ "$(count "$VIEW_TOP" "#000000" 30%)" -gt 500 ]; }
inverted_foot() { snap; [ "$(count "$VIEW" "#ffffff" 30%)" -lt 20 ] && [ "$(count "$VIEW" "#000000" 3%)" -gt 100000 ]; }
pointer_to() { xdotool mousemove "$1" "$2"; sleep 0.05; }
park_pointer() { pointer_to $((X + W + 40)) $((Y + H + 10)); }
# Scrolls the page view down to the page's foot with the wheel.
to_foot() {
    pointer_to $((X + W / 2)) $((Y + H / 2))
    xdotool click --repeat 40 --delay 10 5
    park_pointer
    e2e_wait_for 10 "the foot of the page $1" at_foot
}
press() { xdotool key --clearmodifiers "$@"; sleep 0.05; }

e2e_wait_for 15 "the first page from its top" at_top

to_foot "before Right"
press Right
e2e_wait_for 10 "page 2 from its top after Right" at_top

to_foot "before Left"
press Left
e2e_wait_for 10 "page 1 from its top after Left" at_top

# the "▶" button is the right end of the light glyphs in the middle of the status bar ("◀" may be dimmed)
to_foot "before the button"
snap
read -r bw bh bx by < <(convert "$SHOT[$STATUS]" +repage -fuzz 15% -fill black +opaque "#d3d3d3" -trim \
    -format "%w %h %X %Y\n" info: | tr -d '+')
[ "${bw:-0}" -ge 5 ] || fail "no page buttons in the status bar"
pointer_to $((X + W / 4 + bx + bw - 4)) $((Y + H - 24 + by + bh / 2))
xdotool click 1
park_pointer
e2e_wait_for 10 "page 2 from its top after the button" at_top

# Go to Page from a click on the page label
to_foot "before Go to Page"
pointer_to $((X + 30)) $((Y + H - 14))
xdotool click 1
park_pointer
e2e_wait_dialog "Go to Page"
press ctrl+a
xdotool type --delay 30 "3"
press Return
e2e_focus
e2e_wait_for 10 "page 3 from its top after Go to Page" at_top

# the same page shown again keeps its place
to_foot "before inverting"
press ctrl+i
sleep 1
e2e_wait_for 10 "the inverted foot of the same page" inverted_foot
press ctrl+i
sleep 1
e2e_wait_for 10 "the foot after inverting back" at_foot
press ctrl+equal
sleep 1
e2e_wait_for 10 "the foot after zooming in" at_foot

# a search hit on the first page, chosen from the third page's foot, is brought into view
press ctrl+f
xdotool type --delay 30 "brown"
press Return
sleep 0.5
e2e_key Tab Tab space
hit_shown() { snap; [ "$(count "$VIEW" "#ffd678" 6%)" -gt 200 ]; }
e2e_wait_for 10 "the chosen hit in view" hit_shown

e2e_focus
e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
echo "e2e paging: passed"
