#include "mupdfdocument.h"

#include <QDebug>

#include <mupdf/fitz.h>

#include <algorithm>

QList<QRectF> MuPdfDocument::charRects(int page, double zoom) const
{
    QList<QRectF> rects;
    if (!doc || page < 0 || page >= numPages)
        return rects;

    fz_page *pg = nullptr;
    fz_stext_page *text = nullptr;
    fz_var(rects);
    fz_var(pg);
    fz_var(text);
    fz_try(ctx)
    {
        pg = fz_load_page(ctx, doc, page);
        text = fz_new_stext_page_from_page(ctx, pg, nullptr);
        const float z = static_cast<float>(zoom);
        const fz_matrix scale = fz_scale(z, z);
        for (fz_stext_block *block = text->first_block; block; block = block->next) {
            if (block->type != FZ_STEXT_BLOCK_TEXT)
                continue;
            for (fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
                for (fz_stext_char *ch = line->first_char; ch; ch = ch->next) {
                    const fz_rect r = fz_transform_rect(fz_rect_from_quad(ch->quad), scale);
                    const float w = r.x1 - r.x0;
                    const float h = r.y1 - r.y0;
                    // nothing from here on can throw a MuPDF error, so filling the list inside the try is safe
                    rects.append(QRectF(r.x0, r.y0, w, h));
                }
            }
        }
    }
    fz_catch(ctx)
    {
        qWarning().noquote() << "Failed to extract char rects:" << fz_caught_message(ctx);
    }
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, pg);
    return rects;
}

QString MuPdfDocument::selectedText(const QRectF &rect, double zoom) const
{
    QString result;
    if (!doc || pageIndex < 0 || pageIndex >= numPages)
        return result;

    fz_page *pg = nullptr;
    fz_stext_page *text = nullptr;
    char *copied = nullptr;
    fz_var(pg);
    fz_var(text);
    fz_var(copied);
    fz_try(ctx)
    {
        pg = fz_load_page(ctx, doc, pageIndex);
        text = fz_new_stext_page_from_page(ctx, pg, nullptr);
        const float z = static_cast<float>(zoom);
        const fz_matrix m = fz_invert_matrix(fz_scale(z, z));
        const fz_point p1
            = fz_transform_point(fz_make_point(static_cast<float>(rect.left()), static_cast<float>(rect.top())), m);
        const fz_point p2
            = fz_transform_point(fz_make_point(static_cast<float>(rect.right()), static_cast<float>(rect.bottom())), m);
        // ordered after the transform, so a rectangle of negative size selects like its normalised form
        const fz_point a = fz_make_point(std::min(p1.x, p2.x), std::min(p1.y, p2.y));
        const fz_point b = fz_make_point(std::max(p1.x, p2.x), std::max(p1.y, p2.y));
        copied = fz_copy_selection(ctx, text, a, b, 0);
    }
    fz_catch(ctx)
    {
        qWarning().noquote() << "Failed to get selected text:" << fz_caught_message(ctx);
    }
    // decoded outside the try: the string must not live across a MuPDF call that can throw
    if (copied)
        result = QString::fromUtf8(copied);
    fz_free(ctx, copied);
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, pg);
    return result;
}
