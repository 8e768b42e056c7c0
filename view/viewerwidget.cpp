#include "viewerwidget.h"

#include "selectionlabel.h"

#include <QPixmap>
#include <QScrollBar>

#include <cmath>

ViewerWidget::ViewerWidget(QWidget *parent)
    : QScrollArea(parent)
    , label(new SelectionLabel)
    , pageNumber(-1)
{
    label->setBackgroundRole(QPalette::Base);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    label->setScaledContents(true);
    setWidget(label);
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    connect(label, &SelectionLabel::selectionMade, this, &ViewerWidget::textSelected);
}

ViewerWidget::~ViewerWidget() = default;

void ViewerWidget::setImage(const QImage &image)
{
    if (image.isNull()) {
        label->clear();
        return;
    }
    label->setPixmap(QPixmap::fromImage(image));
    label->resize(image.size());
}

void ViewerWidget::setCharRects(const QList<QRectF> &rects)
{
    label->setCharRects(rects);
}

static QRectF scaled(const QRectF &r, double zoom)
{
    return QRectF(r.x() * zoom, r.y() * zoom, r.width() * zoom, r.height() * zoom);
}

// A rectangle from a notes file can lie anywhere, and converting a double beyond int's range is undefined.
// Past the largest widget, any point scrolls as far as the view goes, and this bound leaves room for
// ensureVisible's own sums with its margins; a centre that is no number scrolls to the page's corner.
static int scrollCoordinate(double c)
{
    constexpr double limit = 1 << 30;
    if (std::isnan(c))
        return 0;
    return static_cast<int>(qBound(-limit, c, limit));
}

void ViewerWidget::setSearchHighlights(const QList<QRectF> &rects, const QRectF &current, double zoom)
{
    QList<QRectF> zoomed;
    zoomed.reserve(rects.size());
    for (const QRectF &r : rects)
        zoomed.append(scaled(r, zoom));
    const QRectF zoomedCurrent = scaled(current, zoom);
    label->setSearchHighlights(zoomed, zoomedCurrent);
    const QPointF centre = zoomedCurrent.center();
    ensureVisible(scrollCoordinate(centre.x()), scrollCoordinate(centre.y()), 100, 100);
}

void ViewerWidget::clearSearchHighlights()
{
    label->clearSearchHighlights();
}

void ViewerWidget::clearHighlight(const QRectF &rect, double zoom)
{
    label->clearHighlight(scaled(rect, zoom));
}

void ViewerWidget::clearSelection()
{
    label->clearSelection();
}

bool ViewerWidget::hasSelection() const
{
    return label->hasSelection();
}

bool ViewerWidget::isSelecting() const
{
    return label->isSelecting();
}

void ViewerWidget::endSelectionDrag()
{
    label->endSelectionDrag();
}

void ViewerWidget::setPageNumber(int page)
{
    if (page == pageNumber)
        return;
    pageNumber = page;
    // the side-to-side position stays: a reader who zoomed past the margins keeps them out of view
    verticalScrollBar()->setValue(0);
}
