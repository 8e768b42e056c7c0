#include "mupdfdocument.h"

#include <QDebug>

#include <mupdf/fitz.h>

QList<TocEntry> MuPdfDocument::tableOfContents() const
{
    return {};
}

void MuPdfDocument::convertOutline(fz_context *ctx, fz_document *doc, fz_outline *first, QList<TocEntry> &out)
{
    Q_UNUSED(ctx);
    Q_UNUSED(doc);
    Q_UNUSED(first);
    Q_UNUSED(out);
}
