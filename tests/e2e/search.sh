#!/usr/bin/env bash
# Find opens the search panel; Enter lists the hits, and stepping to one paints it on the page.
source "$(dirname "$0")/lib.sh"

"$MAKEPDF" "$E2E_DIR/book.pdf" 3 "The quick brown fox" "jumps over the lazy dog"
e2e_start_x
e2e_start_app "$E2E_DIR/book.pdf"
sleep 1

# pixels of the current-hit colour: translucent orange over translucent yellow over white paper
current_hit_pixels() {
    convert "$1" -fuzz 6% -fill black +opaque "#ffd678" -fill white -opaque "#ffd678" \
        -format "%[fx:round(mean*w*h)]" info:
}

e2e_shot "$E2E_DIR/before.png"
before=$(current_hit_pixels "$E2E_DIR/before.png")
[ "$before" -lt 20 ] || fail "a hit is painted before any search ($before pixels)"

e2e_key ctrl+f
xdotool type --delay 50 "FOX"
e2e_key Return
sleep 0.5
e2e_shot "$E2E_DIR/listed.png"
listed=$(current_hit_pixels "$E2E_DIR/listed.png")
[ "$listed" -lt 20 ] || fail "the hits are painted before one is chosen ($listed pixels)"

# from the field, Tab reaches the previous-result button and then the next-result button
e2e_key Tab Tab space
sleep 0.5
e2e_shot "$E2E_DIR/chosen.png"; [ -n "${E2E_KEEP:-}" ] && cp "$E2E_DIR/chosen.png" "$E2E_KEEP"
chosen=$(current_hit_pixels "$E2E_DIR/chosen.png")
[ "$chosen" -gt 200 ] || fail "the chosen hit is not painted on the page ($chosen pixels)"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
echo "e2e search: passed"
