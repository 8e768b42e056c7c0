#include "mupdfdocument.h"

#include <QDebug>

#include <mupdf/fitz.h>

namespace {

// Converts one chain of outline items; false when MuPDF failed, and then nothing more is converted.
// Each link is resolved in its own protected block, so that an error never jumps over the entries
// that the recursion is building.
bool convertChain(fz_context *ctx, fz_document *doc, fz_outline *first, QList<TocEntry> &out)
{
    for (fz_outline *item = first; item; item = item->next) {
        if (!item->uri)
            continue;

        int page = -1;
        bool failed = false;
        fz_var(page);
        fz_var(failed);
        fz_try(ctx)
        {
            // this MuPDF resolves a web or mail address to the first page, so such links are told apart first
            if (!fz_is_external_link(ctx, item->uri)) {
                const fz_location loc = fz_resolve_link(ctx, doc, item->uri, nullptr, nullptr);
                page = fz_page_number_from_location(ctx, doc, loc);
            }
        }
        fz_catch(ctx)
        {
            qWarning().noquote() << "Failed to load table of contents:" << fz_caught_message(ctx);
            failed = true;
        }
        if (failed)
            return false;
        // an external link, or one that leads to no page of this document
        if (page == -1)
            continue;

        TocEntry entry;
        entry.title = QString::fromUtf8(item->title ? item->title : "");
        entry.page = page;
        if (item->down && !convertChain(ctx, doc, item->down, entry.children))
            return false;
        out.append(entry);
    }
    return true;
}

} // namespace

QList<TocEntry> MuPdfDocument::tableOfContents() const
{
    QList<TocEntry> entries;
    if (!doc)
        return entries;

    fz_outline *outline = nullptr;
    fz_var(outline);
    fz_try(ctx)
    {
        outline = fz_load_outline(ctx, doc);
    }
    fz_catch(ctx)
    {
        qWarning().noquote() << "Failed to load table of contents:" << fz_caught_message(ctx);
    }
    if (outline)
        convertOutline(ctx, doc, outline, entries);
    fz_drop_outline(ctx, outline);
    return entries;
}

void MuPdfDocument::convertOutline(fz_context *ctx, fz_document *doc, fz_outline *first, QList<TocEntry> &out)
{
    convertChain(ctx, doc, first, out);
}
