#!/usr/bin/env bash
# The real binary opens a document given on the command line, draws its page, and quits on Ctrl+Q.
# A relative path is opened under its absolute form, and arguments after the first are ignored.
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
echo "e2e open: passed"
