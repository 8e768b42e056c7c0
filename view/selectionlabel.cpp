/*
 * Paints the page image and lays rectangles over it, in order: the search hits, the current hit,
 * then the text selection. Setters store rectangles already in the label's coordinates and ask for
 * a repaint; the selection rectangles come from the mouse handling.
 */
#include "selectionlabel.h"

#include <QPainter>
#include <QPen>

SelectionLabel::SelectionLabel(QWidget *parent)
    : QLabel(parent)
    , selecting(false)
    , selectionStart(-1)
    , selectionEnd(-1)
{
    setCursor(QCursor(Qt::IBeamCursor));
}

SelectionLabel::~SelectionLabel() = default;

void SelectionLabel::setCharRects(const QList<QRectF> &rects)
{
    // No repaint here: the character boxes are never painted and serve only hit testing.
    charRects = rects;
}

void SelectionLabel::setSearchHighlights(const QList<QRectF> &rects, const QRectF &current)
{
    highlightRects = rects;
    currentHighlight = current;
    update();
}

void SelectionLabel::clearSearchHighlights()
{
    // Skips the repaint when nothing is shown.
    if (highlightRects.isEmpty() && currentHighlight.isNull())
        return;
    highlightRects.clear();
    currentHighlight = QRectF();
    update();
}

void SelectionLabel::clearHighlight(const QRectF &rect)
{
    // Both the list and the current hit must be exactly `rect`, so with two hits shown nothing is
    // cleared.
    if (currentHighlight == rect && highlightRects == QList<QRectF> {rect})
        clearSearchHighlights();
}

void SelectionLabel::paintEvent(QPaintEvent *event)
{
    // The base paints the pixmap first, so every overlay lies on top of it.
    QLabel::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    if (!highlightRects.isEmpty()) {
        painter.setBrush(QColor(255, 255, 0, 70));
        painter.setPen(Qt::NoPen);
        for (const QRectF &r : std::as_const(highlightRects))
            painter.drawRect(r);
    }
    if (!currentHighlight.isNull()) {
        painter.setBrush(QColor(255, 140, 0, 90));
        // The current hit alone gets a 2-pixel outline, setting it apart from the other hits.
        painter.setPen(QPen(QBrush(QColor(220, 20, 60, 255)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(currentHighlight);
    }
    // Painted last, the selection shows over any highlight it overlaps.
    if (!selectedRects.isEmpty()) {
        painter.setBrush(QColor(0, 100, 255, 70));
        painter.setPen(Qt::NoPen);
        for (const QRectF &r : std::as_const(selectedRects))
            painter.drawRect(r);
    }
}
