#!/usr/bin/env bash
# A passage selected with the mouse is copied from the page's context menu and saved with Ctrl+H:
# it lands in the book's notes file beside it, with the copied text, its 1-based page and its rectangle.
source "$(dirname "$0")/lib.sh"

"$MAKEPDF" "$E2E_DIR/book.pdf" 2 "The quick brown fox" "jumps over the lazy dog"
NOTES="$E2E_DIR/book_NOTES.txt"
e2e_start_x
e2e_start_app "$E2E_DIR/book.pdf"
sleep 1

# room for the whole width of the page, whatever size the window chose for itself
e2e_place 0 0 1200 1000
sleep 1

# the page is the white area below the title and tab bars; its top-left corner is the page's
# origin at zoom 1
e2e_shot "$E2E_DIR/before.png"
read -r X Y W H < <(e2e_geometry)
top=$((Y + 80))
box=$(convert "$E2E_DIR/before.png" -crop "${W}x$((H - 120))+${X}+${top}" +repage -fill black +opaque white \
    -format "%@" info:)
[[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no page on the screen ($box)"
PAGE_W=${BASH_REMATCH[1]}
PAGE_X=$((X + BASH_REMATCH[3]))
PAGE_Y=$((top + BASH_REMATCH[4]))
[ "$PAGE_W" -ge 300 ] || fail "the page is only $PAGE_W pixels wide"

# the first line is set in 24-point type with its baseline 72 points below the top of the page
y=$((PAGE_Y + 64))
xdotool mousemove "$((PAGE_X + 76))" "$y"
sleep 0.2
xdotool mousedown 1
for dx in 100 140 180 230; do
    xdotool mousemove "$((PAGE_X + dx))" "$y"
    sleep 0.1
done
xdotool mouseup 1
sleep 0.3

# the page's context menu opens at the pointer, so its first entry, "Copy - ctrl + c", lies just
# below and right of it
printf 'old' | xclip -selection clipboard -i
xdotool mousemove "$((PAGE_X + 150))" "$y"
sleep 0.2
xdotool click 3
sleep 0.5
xdotool mousemove "$((PAGE_X + 180))" "$((y + 12))"
sleep 0.2
xdotool click 1
sleep 0.5
copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
[[ "$copied" == *quick* ]] || fail "the menu's first entry did not copy the selection: '$copied'"

e2e_key ctrl+h
sleep 0.5
[ -n "${E2E_KEEP:-}" ] && e2e_shot "$E2E_KEEP"

[ -f "$NOTES" ] || fail "Ctrl+H wrote no notes file beside the book"
head -c 2 "$NOTES" | od -An -c | grep -q '\\n  \\n' || fail "the notes file does not begin with two line feeds"
header=$(sed -n 3p "$NOTES")
number='-?[0-9]+(\.[0-9]+)?'
[[ "$header" =~ ^Page\ 1\ \([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\)\ \[($number),($number),($number),($number)\]$ ]] ||
    fail "no passage header for page 1 with a rectangle: '$header'"
width=${BASH_REMATCH[5]}
[ "${width%%.*}" -gt 0 ] || fail "the rectangle has no width: '$header'"
passage=$(sed -n '4,$p' "$NOTES")
[ "$passage" = "$copied" ] || fail "the passage '$passage' is not the text copied from the menu, '$copied'"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"

# Under a file-size limit of 16 KiB (ulimit -f 16) the notes file, at 16,300 bytes, cannot take a page
# note: the write past the limit fails, the "Error" warning shows, the program lives on with the note
# back in its dialog, and the file keeps its bytes. The program starts with the signal that a write past
# the limit brings at its default, whatever its caller made of it, so that its own setting decides.
{
    printf '\n\nPage 1 NOTE (2024-05-06T07:08:09)\n'
    head -c $((16300 - 36)) /dev/zero | tr '\0' 'n'
} >"$NOTES"
[ "$(stat -c %s "$NOTES")" = 16300 ] || fail "the notes file was not made at 16,300 bytes"
cp "$NOTES" "$E2E_DIR/notes.before"
printf '#!/usr/bin/env bash\nulimit -f 16\nexec env --default-signal=XFSZ "%s" "$@"\n' "$TINDREL" >"$E2E_DIR/limited"
chmod +x "$E2E_DIR/limited"
TINDREL="$E2E_DIR/limited" e2e_start_app "$E2E_DIR/book.pdf"
e2e_key ctrl+k
e2e_wait_dialog "Add Page Note"
typed=$(printf 'a thought on the fox %.0s' $(seq 5))
xdotool type --delay 5 "$typed"
# the dialog's first button, OK
read -r okx oky < <(e2e_dialog_buttons "$DIALOG" | head -n1)
[ -n "${oky:-}" ] || fail "the page note dialog shows no buttons"
xdotool mousemove "$okx" "$oky" click 1
shown_or_ended() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || ! kill -0 "$APP_PID" 2>/dev/null; }
e2e_wait_for 15 "the Error warning" shown_or_ended Error
kill -0 "$APP_PID" 2>/dev/null ||
    fail "the program ended on the write past the limit, the notes file left at $(stat -c %s "$NOTES") bytes"
e2e_wait_dialog "Error"
cmp -s "$NOTES" "$E2E_DIR/notes.before" || fail "the notes file changed: $(stat -c %s "$NOTES") bytes"
e2e_key Return
# back with the note, the cursor at its end and nothing selected: BackSpace takes its last letter
e2e_wait_dialog "Add Page Note"
e2e_key BackSpace
e2e_key ctrl+a ctrl+c
back=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
[ "$back" = "$(sed 's/ *$//' <<<"$typed" | sed 's/.$//')" ] || fail "the dialog came back with '$back'"
e2e_key Escape
e2e_focus
e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
cmp -s "$NOTES" "$E2E_DIR/notes.before" || fail "the notes file changed: $(stat -c %s "$NOTES") bytes"

# Another program holds the notes file's lock and does not let go (a second window stopped inside its
# write): a page note waits a few seconds for it, then gives the "Error" warning and comes back in its
# dialog, and the file keeps its bytes.
printf '\n\nPage 1 NOTE (2024-05-06T07:08:09)\nkept' >"$NOTES"
cp "$NOTES" "$E2E_DIR/notes.before"
# this script is the other program: it holds the lock through a descriptor that the program does not get
exec 8<>"$NOTES"
flock -x 8
e2e_start_app "$E2E_DIR/book.pdf" 8>&-
e2e_key ctrl+k
e2e_wait_dialog "Add Page Note"
xdotool type --delay 5 "while the lock is held"
read -r okx oky < <(e2e_dialog_buttons "$DIALOG" | head -n1)
[ -n "${oky:-}" ] || fail "the page note dialog shows no buttons"
xdotool mousemove "$okx" "$oky" click 1
e2e_wait_for 15 "the Error warning while another program holds the lock" shown_or_ended Error
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while another program held the lock"
e2e_wait_dialog "Error"
cmp -s "$NOTES" "$E2E_DIR/notes.before" || fail "the notes file changed while another program held the lock"
e2e_key Return
e2e_wait_dialog "Add Page Note"
e2e_key ctrl+a ctrl+c
back=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
[ "$back" = "while the lock is held" ] || fail "the dialog came back with '$back'"
e2e_key Escape
exec 8>&-
e2e_focus
e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
cmp -s "$NOTES" "$E2E_DIR/notes.before" || fail "the notes file changed: $(stat -c %s "$NOTES") bytes"
echo "e2e notes: passed"
