#!/usr/bin/env bash
# Mouse drags over the page, then Ctrl+C and Ctrl+H: the X clipboard and the notes file hold exactly
# the highlighted characters, for a whole line and for a run from mid-line to mid-line. A drag that
# ends after Ctrl+Tab has shown another book leaves nothing to copy or save there.
source "$(dirname "$0")/lib.sh"

LINE="The quick brown fox"
LINE2="jumps over the lazy dog"
# makepdf sets each line in 24-point Helvetica on a 612 × 792 page, the first baseline 72 points
# below the top edge and the next 36 points lower, starting 72 points from the left
"$MAKEPDF" "$E2E_DIR/book.pdf" 1 "$LINE" "$LINE2"
"$MAKEPDF" "$E2E_DIR/other.pdf" 1 "Another book"
e2e_start_x

# Finds the page on the screen and sets X Y (the window), LEFT TOP (the page in it) and ZOOM.
find_page() {
    e2e_shot "$E2E_DIR/shot.png"
    [ -n "${E2E_KEEP:-}" ] && cp "$E2E_DIR/shot.png" "$E2E_KEEP"
    read -r X Y W H < <(e2e_geometry)
    read -r LEFT TOP RIGHT BOTTOM < <(e2e_find_page "$E2E_DIR/shot.png" "${W}x${H}+${X}+${Y}")
    [ "$TOP" -ge 0 ] || fail "no page found on the screen"
    PAGE_W=$((RIGHT - LEFT + 1))
    PAGE_H=$((BOTTOM - TOP + 1))
    ZOOM=$(awk -v w="$PAGE_W" 'BEGIN { printf "%.4f", w / 612 }')
    awk -v w="$PAGE_W" -v h="$PAGE_H" 'BEGIN { r = h / w; exit !(r > 1.27 && r < 1.32) }' \
        || fail "the white area ${PAGE_W}x${PAGE_H} is not the page"
}

# Screen point of a page point.
at() {
    awk -v z="$ZOOM" -v ox=$((X + LEFT)) -v oy=$((Y + TOP)) -v px="$1" -v py="$2" \
        'BEGIN { printf "%d %d\n", ox + px * z + 0.5, oy + py * z + 0.5 }'
}

# Presses at the first page point, moves through the others and releases at the last.
drag() {
    local sx sy
    read -r sx sy < <(at "$1" "$2")
    xdotool mousemove --sync "$sx" "$sy"
    xdotool mousedown 1
    sleep 0.2
    shift 2
    while [ $# -ge 2 ]; do
        read -r sx sy < <(at "$1" "$2")
        xdotool mousemove --sync "$sx" "$sy"
        sleep 0.2
        shift 2
    done
    xdotool mouseup 1
    sleep 0.3
}

clipboard() {
    timeout 5 xclip -o -selection clipboard 2>/dev/null || true
}

e2e_start_app "$E2E_DIR/book.pdf"
e2e_place 0 0 1000 1000
sleep 1
find_page

# The first line's characters stand about 26 points above the baseline: the drag runs along y 62, from
# inside its first letter to a little past its end (the line is about 215 points wide).
drag 78 62 180 62 300 62
e2e_key ctrl+c
copied=$(clipboard)
[ "$copied" = "$LINE" ] || fail "the clipboard holds '$copied' instead of '$LINE' (page at $LEFT,$TOP zoom $ZOOM)"

# From the middle of "brown" (x 183 to 196) to the middle of the second line's "over" ("r" at x 181 to
# 189): the end of the first line and the start of the second are highlighted, and nothing else.
WANT=$(printf 'brown fox\njumps over')
drag 189 62 185 98
e2e_key ctrl+c
copied=$(clipboard)
[ "$copied" = "$WANT" ] || fail "a mid-line drag copied '$copied' instead of '$WANT'"
e2e_key ctrl+h
NOTES="$E2E_DIR/book_NOTES.txt"
[ -f "$NOTES" ] || fail "Ctrl+H wrote no notes file"
saved=$(tail -n 2 "$NOTES")
[ "$saved" = "$WANT" ] || fail "the saved passage is '$saved' instead of '$WANT': $(cat "$NOTES")"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"

# Started again on the other book, which opens first; the book of the last run is restored after it
# and shown. A drag on it ends after Ctrl+Tab has shown the other book.
e2e_start_app "$E2E_DIR/other.pdf"
sleep 1
find_page
printf 'untouched' | xclip -selection clipboard 2>/dev/null
read -r X1 Y1 < <(at 78 62)
read -r X2 Y2 < <(at 180 62)
xdotool mousemove --sync "$X1" "$Y1"
xdotool mousedown 1
sleep 0.2
xdotool mousemove --sync "$X2" "$Y2"
sleep 0.2
xdotool key ctrl+Tab
sleep 0.5
xdotool mousemove --sync "$((X2 + 20))" "$Y2"
sleep 0.2
xdotool mouseup 1
sleep 0.3
e2e_key ctrl+c
copied=$(clipboard)
[ "$copied" = "untouched" ] || fail "after a drag in a hidden tab the clipboard holds '$copied'"
e2e_key ctrl+h
[ ! -e "$E2E_DIR/other_NOTES.txt" ] || fail "Ctrl+H saved into the other book: $(cat "$E2E_DIR/other_NOTES.txt")"

e2e_key ctrl+q
e2e_wait_exit || fail "the second run exited with $?"
echo "e2e selection: passed"
