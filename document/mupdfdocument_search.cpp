#include "mupdfdocument.h"

#include <mupdf/fitz.h>

QList<SearchResult> MuPdfDocument::search(const QString &query) const
{
    Q_UNUSED(query);
    return {};
}
