#include "selectionlabel.h"

#include "glyphbox.h"

#include <QMouseEvent>

#include <algorithm>

int SelectionLabel::charIndexAt(const QPoint &pos, double maxDistance) const
{
    const double x = pos.x();
    const double y = pos.y();
    const QPointF point(x, y);

    for (int i = 0; i < charRects.size(); ++i) {
        if (charRects.at(i).contains(point))
            return i;
    }

    // nothing under the point: take the horizontally nearest box whose vertical span holds it
    double best = maxDistance + 1.0;
    int result = -1;
    for (int i = 0; i < charRects.size(); ++i) {
        const QRectF &box = charRects.at(i);
        const double top = box.y();
        const double bottom = box.y() + box.height();
        if (y < top || y > bottom)
            continue;
        const double left = box.x();
        const double right = box.x() + box.width();
        double d = 0;
        if (left > x)
            d = left - x;
        else if (x > right)
            d = x - right;
        // strict, so on equal distances the lower index wins
        if (d <= maxDistance && d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

void SelectionLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    selecting = true;
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        selectionEnd = charIndexAt(event->pos(), 96.0);
        updateSelection();
        // a Shift-click never starts a drag: it reports the extended selection at once
        mouseReleaseEvent(event);
        return;
    }
    const int index = charIndexAt(event->pos(), 96.0);
    selectionStart = index;
    selectionEnd = index;
    updateSelection();
}

void SelectionLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!selecting)
        return;
    selectionEnd = charIndexAt(event->pos(), 96.0);
    updateSelection();
}

void SelectionLabel::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    endSelectionDrag();
}

void SelectionLabel::endSelectionDrag()
{
    if (!selecting)
        return;
    selecting = false;
    QRectF united;
    for (const QRectF &box : std::as_const(selectedRects))
        united = united.united(box);
    int first = -1;
    int last = -1;
    selectedRange(&first, &last);
    emit selectionMade(united.toRect(), first, last);
}

bool SelectionLabel::selectedRange(int *first, int *last) const
{
    *first = -1;
    *last = -1;
    if (selectionStart == -1 || selectionEnd == -1)
        return false;
    *first = std::min(selectionStart, selectionEnd);
    int end = std::max(selectionStart, selectionEnd);
    // a run that ends on a ligature glyph takes all its letters, as its highlight shows: charRects gives
    // each further letter an empty box within the glyph's, at any slant or angle
    if (!charRects.at(end).isEmpty()) {
        const GlyphQuad glyph = glyphQuad(charRects.at(end));
        while (end + 1 < charRects.size()) {
            const QRectF &next = charRects.at(end + 1);
            if (!next.isEmpty() || !liesWithinGlyph(glyphQuad(next), glyph))
                break;
            ++end;
        }
    }
    *last = end;
    return true;
}

void SelectionLabel::updateSelection()
{
    selectedRects.clear();
    int first = -1;
    int last = -1;
    if (selectedRange(&first, &last)) {
        for (int i = first; i <= last; ++i)
            selectedRects.append(charRects.at(i));
    }
    update();
}

void SelectionLabel::clearSelection()
{
    selectedRects.clear();
    selectionStart = -1;
    selectionEnd = -1;
    update();
}

bool SelectionLabel::hasSelection() const
{
    return !selectedRects.isEmpty();
}

bool SelectionLabel::isSelecting() const
{
    return selecting;
}
