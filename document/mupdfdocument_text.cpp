#include "mupdfdocument.h"

#include <QDebug>

#include <mupdf/fitz.h>

QList<QRectF> MuPdfDocument::charRects(int page, double zoom) const
{
    Q_UNUSED(page);
    Q_UNUSED(zoom);
    return {};
}

QString MuPdfDocument::selectedText(const QRectF &rect, double zoom) const
{
    Q_UNUSED(rect);
    Q_UNUSED(zoom);
    return {};
}
