#!/usr/bin/env bash
# The real binary opens a document given on the command line, draws its page, and quits on Ctrl+Q.
# A relative path is opened under its absolute form, and arguments after the first are ignored. On a
# screen of pixel ratio 2 the page is drawn for that screen's pixels.
source "$(dirname "$0")/lib.sh"

"$MAKEPDF" "$E2E_DIR/book.pdf" 3 "The quick brown fox" "jumps over the lazy dog"
e2e_start_x
e2e_start_app "$E2E_DIR/book.pdf"
sleep 1
e2e_shot "$E2E_DIR/shot.png"; [ -n "${E2E_KEEP:-}" ] && cp "$E2E_DIR/shot.png" "$E2E_KEEP"
read -r X Y W H < <(e2e_geometry)
colours=$(e2e_colours "$E2E_DIR/shot.png" "${W}x${H}+${X}+${Y}")
[ "$colours" -gt 2 ] || fail "the window shows one flat colour ($colours colours)"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"

mkdir -p "$E2E_DIR/docs"
"$MAKEPDF" "$E2E_DIR/docs/rel.pdf" 2 "Given by a relative path"
"$MAKEPDF" "$E2E_DIR/docs/extra.pdf" 2 "Never opened"
pushd "$E2E_DIR/docs" >/dev/null
e2e_start_app rel.pdf extra.pdf
popd >/dev/null
sleep 1
e2e_key ctrl+q
e2e_wait_exit || fail "the second run exited with $?"
SETTINGS="$E2E_DIR/bin/settings.ini"
recent=$(grep '^recentFiles=' "$SETTINGS" || true)
# the first run's tab is reopened after the command-line document, so it moves to the front again
[ "$recent" = "recentFiles=$E2E_DIR/book.pdf, $E2E_DIR/docs/rel.pdf" ] || fail "recent files after a relative path: $recent"
grep -q 'extra.pdf' "$SETTINGS" && fail "an argument after the first was opened: $(cat "$SETTINGS")"

# On a screen of pixel ratio 2 (a desktop at 200 %) the page is drawn for it: at 100 % the screen shows what
# MuPDF draws at 144 dpi, pixel for pixel, from the page's top-left corner down to the edge of the view
printf '[View]\nzoomFactor=1\n' >"$SETTINGS"
QT_SCALE_FACTOR=2 e2e_start_app "$E2E_DIR/book.pdf"
e2e_place 0 0 1280 1024
# Xvfb draws the pointer into its screen: it goes where no page is
xdotool mousemove 1279 1023
"$RENDERPAGE" "$E2E_DIR/book.pdf" 0 144 "$E2E_DIR/reference.png"
SHOT="$E2E_DIR/shot.xwd"
APART=
shows_reference() {
    local X Y W H left top right bottom size
    read -r X Y W H < <(e2e_geometry)
    cp "$E2E_FRAMEBUFFER" "$SHOT"
    read -r left top right bottom < <(e2e_find_page "$SHOT" "${W}x${H}+${X}+${Y}")
    [ "$left" -ge 0 ] || return 1
    size="$((right - left + 1))x$((bottom - top + 1))"
    convert "$E2E_DIR/reference.png" -crop "$size+0+0" +repage "$E2E_DIR/reference-shown.png"
    convert "$SHOT" -crop "$size+$((X + left))+$((Y + top))" +repage "$E2E_DIR/shown.png"
    APART="$(compare -metric AE "$E2E_DIR/reference-shown.png" "$E2E_DIR/shown.png" null: 2>&1 || true) of $size"
    [ "${APART%% *}" = 0 ]
}
# the window is drawn again after its move and resize
for _ in $(seq 15); do
    shows_reference && break
    sleep 0.3
done
[ "${APART%% *}" = 0 ] || fail "the page on the screen of ratio 2 is not MuPDF's drawing at 144 dpi: ${APART:-no page} pixels apart"
e2e_key ctrl+q
e2e_wait_exit || fail "the run at ratio 2 exited with $?"
echo "e2e open: passed"
