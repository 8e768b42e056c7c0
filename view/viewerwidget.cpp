#include "viewerwidget.h"

#include "selectionlabel.h"

#include <QEvent>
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
    // the label is sized to the image, so scaling would only ever resample a page drawn for a fractional or odd
    // device-pixel size: drawn at its own size, each image pixel is one screen pixel
    label->setScaledContents(false);
    setWidget(label);
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    connect(label, &SelectionLabel::selectionMade, this, &ViewerWidget::textSelected);
}

ViewerWidget::~ViewerWidget() = default;

bool ViewerWidget::event(QEvent *event)
{
    const bool handled = QScrollArea::event(event);
    bool screenChange = event->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    screenChange = screenChange || event->type() == QEvent::DevicePixelRatioChange;
#endif
    // a move between screens of one ratio keeps the page as it is
    if (screenChange && label->pixmap().devicePixelRatio() != devicePixelRatioF())
        emit pixelRatioChanged();
    return handled;
}

void ViewerWidget::setImage(const QImage &image)
{
    if (image.isNull()) {
        label->clear();
        return;
    }
    // the pixmap shares the image's pixels as they are: converting every page to the screen's own format
    // would cost a pass over all of them on each page turn, for a page that is painted a part at a time
    label->setPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
    // in logical pixels, the coordinates of the character boxes: an image drawn for a screen of ratio 2 has
    // twice the pixels of the label
    label->resize(image.deviceIndependentSize().toSize());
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
