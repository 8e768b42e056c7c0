#include "mupdfdocument.h"

#include "glyphbox.h"

#include <QDebug>

#include <mupdf/fitz.h>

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
                const fz_stext_char *glyph = nullptr;
                for (fz_stext_char *ch = line->first_char; ch; ch = ch->next) {
                    const fz_rect r = fz_transform_rect(fz_rect_from_quad(ch->quad), scale);
                    const float w = r.x1 - r.x0;
                    const float h = r.y1 - r.y0;
                    // nothing from here on can throw a MuPDF error, so filling the list inside the try is safe
                    rects.append(QRectF(r.x0, r.y0, w, h));
                    // a ligature's further letter in slanted or turned text, whose box around the glyph's far
                    // edge is not empty as it is in upright text: empty, it takes no part, and within the
                    // glyph's box the page view takes it with the glyph. Mended after the append, so that
                    // the common path keeps the box in registers.
                    if (!hasNoAdvance(ch->quad))
                        glyph = ch;
                    else if (glyph && !rects.last().isEmpty()
                        && liesWithinGlyph(glyphQuad(ch->quad), glyphQuad(glyph->quad)))
                        rects.last().setWidth(0);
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

namespace {

// The walk of charRects, so that an index means the same character here as in the page view; the
// characters and line ends are written as fz_copy_selection writes them.
void appendChars(fz_context *ctx, fz_stext_page *text, int first, int last, fz_buffer *out)
{
    int index = 0;
    // line ends passed since the last character written: only a later character makes them count
    int lineEnds = 0;
    for (fz_stext_block *block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
            for (fz_stext_char *ch = line->first_char; ch; ch = ch->next) {
                if (index >= first) {
                    for (; lineEnds > 0; --lineEnds)
                        fz_append_byte(ctx, out, '\n');
                    fz_append_rune(ctx, out, ch->c < 32 ? FZ_REPLACEMENT_CHARACTER : ch->c);
                }
                if (index == last)
                    return;
                ++index;
            }
            if (index > first)
                ++lineEnds;
        }
    }
}

} // namespace

QString MuPdfDocument::selectedText(int first, int last) const
{
    QString result;
    if (!doc || pageIndex < 0 || pageIndex >= numPages || first < 0 || last < first)
        return result;

    fz_page *pg = nullptr;
    fz_stext_page *text = nullptr;
    fz_buffer *joined = nullptr;
    bool read = false;
    fz_var(pg);
    fz_var(text);
    fz_var(joined);
    fz_var(read);
    fz_try(ctx)
    {
        pg = fz_load_page(ctx, doc, pageIndex);
        text = fz_new_stext_page_from_page(ctx, pg, nullptr);
        joined = fz_new_buffer(ctx, 256);
        appendChars(ctx, text, first, last, joined);
        read = true;
    }
    fz_catch(ctx)
    {
        qWarning().noquote() << "Failed to get selected text:" << fz_caught_message(ctx);
    }
    // decoded outside the try: the string must not live across a MuPDF call that can throw
    if (read) {
        unsigned char *data = nullptr;
        const size_t size = fz_buffer_storage(ctx, joined, &data);
        result = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    }
    fz_drop_buffer(ctx, joined);
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, pg);
    return result;
}
