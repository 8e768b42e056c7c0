#!/usr/bin/env bash
# One whole reading session with the real binary: a book opened from the command line is paged, zoomed,
# searched, selected and copied; a passage, a comment and a page note are saved, then edited and deleted
# in the notes panel; the theme is switched; and after Ctrl+Q a new start brings the tab back. Every step
# is checked by what the user sees on the screen or reads back from the clipboard and the files.
source "$(dirname "$0")/lib.sh"

SETTINGS="$E2E_DIR/bin/settings.ini"
BOOK="$E2E_DIR/book.pdf"
NOTES="$E2E_DIR/book_NOTES.txt"
LINE1="The quick brown fox"
LINE2="a fox jumps over the lazy dog"
# three pages in 24-point Helvetica, 612 × 792 points, the baselines 72, 108 and 144 points below the
# top edge, starting 72 points from the left; the third line is "Page N"
"$MAKEPDF" "$BOOK" 3 "$LINE1" "$LINE2"
STARTED=$(date +%Y-%m-%dT%H:%M:%S)
e2e_start_x
e2e_start_app "$BOOK"
e2e_place 0 0 1200 1000
e2e_focus
read -r X Y W H < <(e2e_geometry)
WIN="${W}x${H}+${X}+${Y}"
SHOT="$E2E_DIR/shot.xwd"

# --- what the user sees -------------------------------------------------------------------------
# Takes a photograph and finds the page in it: sets LEFT TOP RIGHT BOTTOM (screen) and ZOOM.
snap() { cp "$E2E_FRAMEBUFFER" "$SHOT"; }
look() {
    local l t r b
    snap
    read -r l t r b < <(e2e_find_page "$SHOT" "$WIN")
    LEFT=$((X + l)) TOP=$((Y + t)) RIGHT=$((X + r)) BOTTOM=$((Y + b)) ZOOM=0
    if [ "$l" -ge 0 ]; then
        ZOOM=$(awk -v w=$((r - l + 1)) 'BEGIN { printf "%.4f", w / 612 }')
    fi
}
# The status bar's page label and zoom label, as crops of the last photograph; they stand at the
# window's bottom edge, the page label at the left and the zoom label at the right, before the size grip.
PAGE_LABEL="200x24+$X+$((Y + H - 26))"
ZOOM_LABEL="180x24+$((X + W - 200))+$((Y + H - 26))"
# the tab bar's first tab, below the title bar
FIRST_TAB="100x26+$((X + 6))+$((Y + 40))"
page_label() { convert "$SHOT[$PAGE_LABEL]" +repage "$1"; }
zoom_label() { convert "$SHOT[$ZOOM_LABEL]" +repage "$1"; }
# The page's own pixels from the last photograph.
page_image() { convert "$SHOT[$((RIGHT - LEFT + 1))x$((BOTTOM - TOP + 1))+$LEFT+$TOP]" +repage "$1"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
# Pixels of one colour on the page, as "COUNT WxH+X+Y" (their bounding box, relative to the page).
colour_on_page() {
    convert "$SHOT[$((RIGHT - LEFT + 1))x$((BOTTOM - TOP + 1))+$LEFT+$TOP]" +repage \
        -fuzz "$2" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:round(mean*w*h)] %@\n" info: 2>/dev/null
}
# Centre of a bounding box "WxH+X+Y" in page points, as "X Y".
centre_in_points() {
    [[ "$1" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "-1000 -1000"; return; }
    awk -v z="$ZOOM" -v w="${BASH_REMATCH[1]}" -v h="${BASH_REMATCH[2]}" -v x="${BASH_REMATCH[3]}" \
        -v y="${BASH_REMATCH[4]}" 'BEGIN { printf "%d %d\n", (x + w / 2) / z, (y + h / 2) / z }'
}
# Screen point of a page point.
at() {
    awk -v z="$ZOOM" -v ox="$LEFT" -v oy="$TOP" -v px="$1" -v py="$2" \
        'BEGIN { printf "%d %d\n", ox + px * z + 0.5, oy + py * z + 0.5 }'
}
zoom_is() { awk -v z="$ZOOM" -v want="$1" 'BEGIN { exit !(z > want - 0.006 && z < want + 0.006) }'; }

# the current search hit: translucent orange over translucent yellow over white paper
HIT="#ffd678"
# the other hits: translucent yellow over white
OTHER_HIT="#ffffb9"
# the selection: translucent blue over white
SELECTED="#b9d4ff"

# Sends keys; what they do is waited for by looking at it.
press() {
    xdotool key --clearmodifiers "$@"
    sleep 0.05
}
# Moves the pointer; xdotool's own --sync would wait forever when it is there already.
pointer_to() {
    xdotool mousemove "$1" "$2"
    shift 2
    sleep 0.05
    [ $# = 0 ] || xdotool "$@"
}
# The server draws the pointer into its screen file: out of the window it spoils no photograph.
park_pointer() { pointer_to $((X + W + 40)) $((Y + H + 10)); }
# Clicks at a screen point and parks the pointer again.
click_at() {
    pointer_to "$1" "$2" click 1
    park_pointer
}

# --- waits --------------------------------------------------------------------------------------
page_differs_from() {
    look
    [ "$TOP" -ge "$Y" ] && ! same "$SHOT[$PAGE_LABEL]" "$1"
}
page_label_is() {
    snap
    same "$SHOT[$PAGE_LABEL]" "$1"
}
zoom_becomes() {
    look
    [ "$TOP" -ge "$Y" ] && zoom_is "$1"
}
hit_near_line() {
    look
    local count box cx cy
    read -r count box < <(colour_on_page "$HIT" 6%)
    [ "$count" -gt 200 ] || return 1
    read -r cx cy < <(centre_in_points "$box")
    [ $((cy > $1 - 14 && cy < $1 + 14)) = 1 ]
}
clipboard_holds() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)" = "$1" ]; }
file_has_records() { [ -f "$NOTES" ] && [ "$(grep -c '^Page ' "$NOTES")" = "$1" ]; }
notes_text() { NOTES_TEXT=$(cat "$NOTES"; echo .) && NOTES_TEXT=${NOTES_TEXT%.}; }

# Drags along the line whose characters stand around page height $1, from page x $2 to page x $3.
drag_along() {
    local x1 y1 x2 y2 xm ym
    read -r x1 y1 < <(at "$2" "$1")
    read -r xm ym < <(at $((($2 + $3) / 2)) "$1")
    read -r x2 y2 < <(at "$3" "$1")
    pointer_to "$x1" "$y1"
    xdotool mousedown 1
    sleep 0.1
    pointer_to "$xm" "$ym"
    sleep 0.1
    pointer_to "$x2" "$y2"
    sleep 0.1
    xdotool mouseup 1
    park_pointer
}
selection_on_line() {
    look
    local count box cx cy
    read -r count box < <(colour_on_page "$SELECTED" 4%)
    [ "$count" -gt 300 ] || return 1
    read -r cx cy < <(centre_in_points "$box")
    [ $((cy > $1 - 14 && cy < $1 + 14)) = 1 ]
}
no_selection() {
    look
    local count box
    read -r count box < <(colour_on_page "$SELECTED" 4%)
    [ "$count" -lt 20 ]
}

# Types $2 into the text dialog titled $1 and presses its first button, OK.
answer_text_dialog() {
    e2e_wait_dialog "$1"
    xdotool type --delay 30 "$2"
    local buttons
    buttons=$(e2e_dialog_buttons "$DIALOG")
    [ "$(wc -l <<<"$buttons")" = 2 ] || fail "the dialog '$1' does not show OK and Cancel: '$buttons'"
    click_at $(head -n1 <<<"$buttons")
    e2e_wait_for 10 "the dialog '$1' to close" dialog_gone "$1"
    e2e_focus
}
dialog_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# --- the session --------------------------------------------------------------------------------
park_pointer
# open from the command line: page 1 at 100 %
e2e_wait_for 15 "the first page" zoom_becomes 1.0
page_label "$E2E_DIR/label1.miff"
zoom_label "$E2E_DIR/zoom100.miff"
page_image "$E2E_DIR/page1.miff"
[ "$(e2e_pixel "$SHOT" $((X + 200)) $((Y + 21)))" = "#2a2a2a" ] || fail "the title bar is not dark at the start"

# page with the arrow keys: each page shows its own number in the status bar, and going back gives
# the very same picture
press Right
e2e_wait_for 10 "page 2 after Right" page_differs_from "$E2E_DIR/label1.miff"
page_label "$E2E_DIR/label2.miff"
page_image "$E2E_DIR/page2.miff"
same "$E2E_DIR/page1.miff" "$E2E_DIR/page2.miff" && fail "Right left the page's picture as it was"
press Right
e2e_wait_for 10 "page 3 after Right" page_differs_from "$E2E_DIR/label2.miff"
page_label "$E2E_DIR/label3.miff"
same "$E2E_DIR/label3.miff" "$E2E_DIR/label1.miff" && fail "page 3 reads as page 1 in the status bar"
press Right
sleep 0.5
page_label_is "$E2E_DIR/label3.miff" || fail "Right on the last page moved on"
press Left Left
e2e_wait_for 10 "page 1 after Left twice" page_label_is "$E2E_DIR/label1.miff"
page_image "$E2E_DIR/now.miff"
same "$E2E_DIR/now.miff" "$E2E_DIR/page1.miff" || fail "page 1 looks different after paging back"

# zoom: Ctrl with the wheel over the page, down then up, and Ctrl+=; the status bar follows
read -r cx cy < <(at 306 400)
pointer_to "$cx" "$cy"
xdotool keydown ctrl click 5 keyup ctrl
park_pointer
e2e_wait_for 10 "Ctrl+wheel down to zoom out to 90 %" zoom_becomes 0.9091
zoom_label "$E2E_DIR/zoom90.miff"
same "$E2E_DIR/zoom90.miff" "$E2E_DIR/zoom100.miff" && fail "the zoom label did not change"
page_label_is "$E2E_DIR/label1.miff" || fail "zooming changed the page label"
read -r cx cy < <(at 306 400)
pointer_to "$cx" "$cy"
xdotool keydown ctrl click 4 keyup ctrl
park_pointer
e2e_wait_for 10 "Ctrl+wheel up to zoom back to 100 %" zoom_becomes 1.0
zoom_label "$E2E_DIR/now.miff"
same "$E2E_DIR/now.miff" "$E2E_DIR/zoom100.miff" || fail "the zoom label differs back at 100 %"
press ctrl+equal
e2e_wait_for 10 "Ctrl+= to zoom in to 110 %" zoom_becomes 1.1
zoom_label "$E2E_DIR/zoom110.miff"
same "$E2E_DIR/zoom110.miff" "$E2E_DIR/zoom100.miff" && fail "Ctrl+= left the zoom label as it was"

# search: Ctrl+F, type, Enter lists the hits without painting one; stepping with the next-result
# button, reached by Tab twice from the field, goes to each hit in turn, here two on page 1, then page 2
look
read -r count box < <(colour_on_page "$HIT" 6%)
[ "$count" -lt 20 ] || fail "a hit is painted before any search ($count pixels)"
BEFORE_SEARCH=$LEFT
press ctrl+f
xdotool type --delay 40 "FOX"
press Return
page_moved() { look && [ "$LEFT" != "$1" ]; }
e2e_wait_for 10 "the search panel to open beside the page" page_moved "$BEFORE_SEARCH"
read -r count box < <(colour_on_page "$HIT" 6%)
[ "$count" -lt 20 ] || fail "a hit is painted before one is chosen ($count pixels)"
press Tab Tab space
e2e_wait_for 10 "the first hit, on the first line" hit_near_line 64
read -r count box < <(colour_on_page "$OTHER_HIT" 4%)
[ "$count" -gt 200 ] || fail "the other hit of the page is not painted ($count pixels)"
page_label_is "$E2E_DIR/label1.miff" || fail "the first hit is not on page 1"
press space
e2e_wait_for 10 "the second hit, on the second line" hit_near_line 100
page_label_is "$E2E_DIR/label1.miff" || fail "the second hit is not on page 1"
press space
e2e_wait_for 10 "the third hit, on page 2" page_label_is "$E2E_DIR/label2.miff"
e2e_wait_for 10 "the third hit painted on the first line" hit_near_line 64

# select with a drag and copy with Ctrl+C
drag_along 62 78 300
e2e_wait_for 10 "the selection of the first line" selection_on_line 64
press ctrl+c
e2e_wait_for 10 "'$LINE1' on the clipboard" clipboard_holds "$LINE1"

# save it as a passage with Ctrl+H: the selection goes, the notes file beside the book holds the record
[ ! -e "$NOTES" ] || fail "a notes file exists before any note"
press ctrl+h
e2e_wait_for 10 "the passage in the notes file" file_has_records 1
e2e_wait_for 10 "the selection to go after saving" no_selection

# a comment on the second line: Ctrl+J asks for it
drag_along 98 74 420
e2e_wait_for 10 "the selection of the second line" selection_on_line 100
press ctrl+j
answer_text_dialog "Add Comment" "Remember this fox"
e2e_wait_for 10 "the comment in the notes file" file_has_records 2

# a page note with Ctrl+K
press ctrl+k
answer_text_dialog "Add Page Note" "Check page two"
e2e_wait_for 10 "the page note in the notes file" file_has_records 3

# the notes file, record by record: two line feeds, the header with the 1-based page, the time and
# for a selection its rectangle in page points, then the text
notes_text
number='([0-9]+(\.[0-9]+)?)'
rect="\[$number,$number,$number,$number\]"
stamp='([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2})'
layout="^

Page 2 \($stamp\) $rect
$LINE1

Page 2 \($stamp\) $rect
$LINE2

COMMENT: Remember this fox

Page 2 NOTE \($stamp\)
Check page two\$"
[[ "$NOTES_TEXT" =~ $layout ]] || fail "the notes file does not hold the three records: '$NOTES_TEXT'"
m=("${BASH_REMATCH[@]}")
COMMENT_HEADER=$(grep -m2 '^Page 2 (' "$NOTES" | tail -n1)
# passage and comment rectangles: taken at 110 %, so each value times 1.1 is a whole pixel; the
# first line starts at x 72 and is about 215 points wide, the second below it
for first in 2 11; do
    awk -v x="${m[first]}" -v y="${m[first + 2]}" -v w="${m[first + 4]}" -v h="${m[first + 6]}" -v which="$first" '
        function whole(v) { v *= 1.1; return (v - int(v + 0.5)) ^ 2 < 0.0001 }
        BEGIN {
            ok = whole(x) && whole(y) && whole(w) && whole(h) && x > 70 && x < 74 && h > 15 && h < 35
            if (which == 2) ok = ok && y > 40 && y < 60 && w > 200 && w < 230
            else ok = ok && y > 76 && y < 96 && w > 290 && w < 330
            exit !ok
        }' || fail "implausible rectangle [${m[first]},${m[first + 2]},${m[first + 4]},${m[first + 6]}] in '$NOTES_TEXT'"
done
# the records are stamped with the local time of their saving, which the ISO form lets compare as text
now=$(date +%Y-%m-%dT%H:%M:%S)
for group in 1 10 19; do
    [[ ! "${m[group]}" < "$STARTED" && ! "${m[group]}" > "$now" ]] ||
        fail "a record stamped ${m[group]}, outside the session from $STARTED to $now"
done

# the notes panel: Ctrl+Shift+N shows the list below the search panel, one row per record; the dark
# theme gives lists and editors the background #141517 and the dock's title bar #3a3a3a
COLUMN=$((X + W - 70))
DOCK="#1e1f22"
# Runs "FROM TO" of rows, above the status bar, where the column COLUMN of the last photograph has the
# colour $1 (with $2 "not": any other colour); runs shorter than $3 rows are left out.
column_runs() {
    convert "$SHOT" -crop "1x$((H - 32))+${COLUMN}+${Y}" +repage -compress none ppm:- |
        awk -v want="$1" -v not="${2:-}" -v least="${3:-1}" -v oy="$Y" '
        /^#/ { next }
        ++k <= 3 { next }
        { for (f = 1; f <= NF; f++) v[n++] = $f }
        END {
            run = 0
            for (y = 0; 3 * y <= n; y++) {
                on = 3 * y < n && (sprintf("#%02x%02x%02x", v[3 * y], v[3 * y + 1], v[3 * y + 2]) == want) != (not != "")
                if (on && !run) { run = 1; s = y }
                if (!on && run) { run = 0; if (y - s >= least) print oy + s, oy + y - 1 }
            }
        }'
}
# The run "FROM TO" of colours other than the dock's along the row $1 that holds the column COLUMN.
row_run_around() {
    convert "$SHOT" -crop "${W}x1+${X}+$1" +repage -compress none ppm:- |
        awk -v bg="$DOCK" -v ox="$X" -v c=$((COLUMN - X)) '
        /^#/ { next }
        ++k <= 3 { next }
        { for (f = 1; f <= NF; f++) v[n++] = $f }
        END {
            for (x = 0; 3 * x < n; x++) is[x] = sprintf("#%02x%02x%02x", v[3 * x], v[3 * x + 1], v[3 * x + 2]) != bg
            if (!is[c]) { print -1, -1; exit }
            for (l = c; l > 0 && is[l - 1]; l--) ;
            for (r = c; 3 * (r + 1) < n && is[r + 1]; r++) ;
            print ox + l, ox + r
        }'
}
# Finds the notes panel in a new photograph. Below its title bar (#3a3a3a in the dark theme), a column
# near the window's right edge crosses, on the dock's background, the list, the editor when it is shown,
# and the "Delete Selected Note" button. Sets LIST_TOP LIST_BOTTOM LIST_LEFT LIST_RIGHT, EDITOR_TOP
# EDITOR_BOTTOM (0 0 while the editor is hidden) and BUTTON_Y, the middle row of the buttons.
find_notes_panel() {
    snap
    local title parts count
    title=$(column_runs "#3a3a3a" "" 10 | tail -n1)
    [ -n "$title" ] || return 1
    parts=$(column_runs "$DOCK" not 8 | awk -v t="${title#* }" '$1 > t')
    count=$(grep -c . <<<"$parts")
    [ "$count" = 2 ] || [ "$count" = 3 ] || return 1
    read -r LIST_TOP LIST_BOTTOM < <(head -n1 <<<"$parts")
    EDITOR_TOP=0 EDITOR_BOTTOM=0
    [ "$count" = 2 ] || read -r EDITOR_TOP EDITOR_BOTTOM < <(sed -n 2p <<<"$parts")
    local from to
    read -r from to < <(tail -n1 <<<"$parts")
    BUTTON_Y=$(((from + to) / 2))
    read -r LIST_LEFT LIST_RIGHT < <(row_run_around "$LIST_TOP")
    [ "$LIST_LEFT" -ge 0 ]
}
# Rows "FROM TO" of the list's entries: bands of rows with light text inside the list's frame.
list_rows() {
    local h=$((LIST_BOTTOM - LIST_TOP - 3))
    convert "$SHOT[$((LIST_RIGHT - LIST_LEFT - 5))x${h}+$((LIST_LEFT + 3))+$((LIST_TOP + 2))]" +repage \
        -colorspace gray -threshold 50% -scale "1x${h}!" -depth 16 -compress none pgm:- |
        awk -v oy=$((LIST_TOP + 2)) '
        /^#/ { next }
        ++k <= 3 { next }
        { for (f = 1; f <= NF; f++) lit[n++] = $f > 0 }
        END {
            run = 0
            for (y = 0; y <= n; y++) {
                if (y < n && lit[y] && !run) { run = 1; s = y }
                if (!(y < n && lit[y]) && run) { run = 0; print oy + s, oy + y - 1 }
            }
        }'
}
# Screen centres "X Y" of the buttons at the panel's bottom, left to right: runs of colours other than
# the dock's along the row BUTTON_Y, under the list.
panel_buttons() {
    local from=$((LIST_LEFT - 4))
    convert "$SHOT" -crop "$((LIST_RIGHT - LIST_LEFT + 9))x1+${from}+${BUTTON_Y}" +repage -compress none ppm:- |
        awk -v ox="$from" -v oy="$BUTTON_Y" '
        /^#/ { next }
        ++k <= 3 { next }
        { for (f = 1; f <= NF; f++) v[n++] = $f }
        END {
            run = 0
            for (x = 0; 3 * x <= n; x++) {
                on = 3 * x < n && (v[3 * x] != 30 || v[3 * x + 1] != 31 || v[3 * x + 2] != 34)
                if (on && !run) { run = 1; s = x }
                if (!on && run) { run = 0; if (x - s > 30) printf "%d %d\n", ox + int((s + x - 1) / 2), oy }
            }
        }'
}
rows_are() {
    find_notes_panel || return 1
    ROWS=$(list_rows)
    [ "$(wc -l <<<"$ROWS")" = "$1" ]
}
editor_shown() { find_notes_panel && [ "$EDITOR_TOP" -gt 0 ] && [ "$(panel_buttons | wc -l)" = 2 ]; }
editor_hidden() { find_notes_panel && [ "$EDITOR_TOP" = 0 ] && [ "$(panel_buttons | wc -l)" = 1 ]; }
click_row() {
    local from to
    read -r from to < <(sed -n "${1}p" <<<"$ROWS")
    click_at $((COLUMN - 100)) $(((from + to) / 2))
}

find_notes_panel && fail "the notes panel shows before Ctrl+Shift+N"
press ctrl+shift+n
e2e_wait_for 10 "the notes panel with three entries" rows_are 3
editor_hidden || fail "the note editor shows before a note is chosen"

# edit the comment: turn to page 3 first, then clicking the comment turns back to page 2, marks its
# rectangle over the second line as the current hit and opens its text in the editor
press Right
e2e_wait_for 10 "page 3 before choosing a note" page_label_is "$E2E_DIR/label3.miff"
rows_are 3 || fail "the notes list changed when paging"
click_row 2
e2e_wait_for 10 "the comment's page" page_label_is "$E2E_DIR/label2.miff"
e2e_wait_for 10 "the comment's rectangle marked" hit_near_line 100
e2e_wait_for 10 "the note editor with 'Save Changes'" editor_shown
click_at $((COLUMN - 100)) $(((EDITOR_TOP + EDITOR_BOTTOM) / 2))
press ctrl+a
xdotool type --delay 30 "A sly fox indeed"
sleep 0.2
click_at $(panel_buttons | head -n1)
e2e_wait_for 10 "the editor to close after saving" editor_hidden
notes_text
edited="$LINE2

COMMENT: A sly fox indeed

Page 2 NOTE"
[[ "$NOTES_TEXT" == *"$edited"* ]] || fail "the edited comment is not in the notes file: '$NOTES_TEXT'"
[ "$(grep -m2 '^Page 2 (' "$NOTES" | tail -n1)" = "$COMMENT_HEADER" ] ||
    fail "editing changed the comment's header: '$NOTES_TEXT'"
[ "$(grep -c 'Remember this fox' "$NOTES")" = 0 ] || fail "the old comment is still there: '$NOTES_TEXT'"
rows_are 3 || fail "the list lost an entry after the edit"

# delete the passage: choose it, "Delete Selected Note", answer Yes
click_row 1
e2e_wait_for 10 "the passage chosen, no editor" editor_hidden
click_at $(panel_buttons | tail -n1)
e2e_wait_dialog "Delete Note"
press alt+y
e2e_wait_for 10 "the question to close" dialog_gone "Delete Note"
e2e_focus
e2e_wait_for 10 "the passage gone from the notes file" file_has_records 2
e2e_wait_for 10 "the notes panel with two entries" rows_are 2
notes_text
layout="^

Page 2 \($stamp\) $rect
$LINE2

COMMENT: A sly fox indeed

Page 2 NOTE \($stamp\)
Check page two\$"
[[ "$NOTES_TEXT" =~ $layout ]] || fail "the notes file after the deletion: '$NOTES_TEXT'"
[ "${BASH_REMATCH[1]}" = "${m[10]}" ] && [ "${BASH_REMATCH[10]}" = "${m[19]}" ] ||
    fail "the deletion changed the other records: '$NOTES_TEXT'"

# switch to the light theme through ☰ (at the title bar's left), &Theme, &Light
click_at $((X + 20)) $((Y + 21))
sleep 0.3
press t
press l
park_pointer
title_is() { snap && [ "$(e2e_pixel "$SHOT" $((X + 200)) $((Y + 21)))" = "$1" ]; }
e2e_wait_for 10 "the light title bar" title_is "#f1ece0"
grep -q '^theme=light$' "$SETTINGS" || fail "the switch did not store the theme: $(cat "$SETTINGS")"

# page on to the last page and close with Ctrl+Q
press Right
e2e_wait_for 10 "page 3 in the light theme" page_differs_from "$E2E_DIR/label1.miff"
look
page_label "$E2E_DIR/closing_label.miff"
convert "$SHOT[$FIRST_TAB]" +repage "$E2E_DIR/closing_tab.miff"
zoom_label "$E2E_DIR/closing_zoom.miff"
page_image "$E2E_DIR/closing_page.miff"
press ctrl+q
e2e_wait_exit || fail "the program exited with $?"
# the stored tab: a list holding one map of filePath and pageNum; QSettings writes it as the bytes of
# its data stream with C escapes, the path in UTF-16 and the page as a 32-bit int, 2 for page 3
tabs=$(grep '^lastOpenTabs=' "$SETTINGS" | sed 's/\\0//g') || fail "no tabs stored: $(cat "$SETTINGS")"
tabs=$(printf '%b' "$tabs")
[[ "$tabs" == *filePath*"$BOOK"*pageNum* ]] || fail "the stored tab is not the book: $tabs"
[[ "$tabs" == *$'pageNum\x02\x02)' ]] || fail "the stored tab is not at page 3: $(od -c <<<"$tabs")"
grep -qx 'zoomFactor=1.1' "$SETTINGS" || fail "the zoom was not stored: $(cat "$SETTINGS")"

# start again with nothing on the command line: the tab comes back on page 3 at 110 %, light
e2e_start_app
read -r X Y W H < <(e2e_geometry)
[ "$X $Y $W $H" = "0 0 1200 1000" ] || fail "the window came back at $X $Y $W $H"
e2e_wait_for 15 "the restored page" zoom_becomes 1.1
e2e_wait_for 10 "the restored status bar" page_label_is "$E2E_DIR/closing_label.miff"
zoom_label "$E2E_DIR/now.miff"
same "$E2E_DIR/now.miff" "$E2E_DIR/closing_zoom.miff" || fail "the restored zoom label differs"
same "$SHOT[$FIRST_TAB]" "$E2E_DIR/closing_tab.miff" || fail "the restored tab looks different"
page_image "$E2E_DIR/now.miff"
same "$E2E_DIR/now.miff" "$E2E_DIR/closing_page.miff" || fail "the restored page looks different"
title_is "#f1ece0" || fail "the restored title bar is not light"
[ -z "${E2E_KEEP:-}" ] || convert "$SHOT" "$E2E_KEEP"
press ctrl+q
e2e_wait_exit || fail "the second run exited with $?"
echo "e2e reading session: passed"
