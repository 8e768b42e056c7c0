/*
 * Times MuPdfDocument::charRects over every page of a 200-page generated document at zoom 1.5
 * against a bare MuPDF loop that builds each page's structured text and counts its characters. The
 * ratio must stay at or below 1.10, and if the two sides count different numbers of boxes a note
 * says so.
 */
#include "bench.h"

#include "mupdfdocument.h"

#include <mupdf/fitz.h>

static Bench charRects("charrects", [] {
    const int pages = 200;
    const QString path = benchDocument(pages);
    fz_context *ctx = benchContext();

    MuPdfDocument document(ctx, path);
    document.load();
    qsizetype ourBoxes = 0;
    const double ours = benchMilliseconds([&] {
        // Reset on each run, since benchMilliseconds calls this five times; otherwise the total
        // would be five times one pass.
        ourBoxes = 0;
        for (int p = 0; p < pages; ++p)
            ourBoxes += document.charRects(p, 1.5).size();
    });

    // the bare loop builds the same structured text and visits every character, keeping nothing
    const QByteArray utf8 = path.toUtf8();
    fz_document *doc = fz_open_document(ctx, utf8.constData());
    qsizetype bareBoxes = 0;
    const double bare = benchMilliseconds([&] {
        bareBoxes = 0;
        for (int p = 0; p < pages; ++p) {
            fz_page *page = fz_load_page(ctx, doc, p);
            fz_stext_page *text = fz_new_stext_page_from_page(ctx, page, nullptr);
            for (fz_stext_block *block = text->first_block; block; block = block->next) {
                // Only text blocks hold lines of characters, so image and other blocks are passed
                // over.
                if (block->type != FZ_STEXT_BLOCK_TEXT)
                    continue;
                for (fz_stext_line *line = block->u.t.first_line; line; line = line->next)
                    for (fz_stext_char *ch = line->first_char; ch; ch = ch->next)
                        ++bareBoxes;
            }
            fz_drop_stext_page(ctx, text);
            fz_drop_page(ctx, page);
        }
    });
    fz_drop_document(ctx, doc);

    // Both counts come from the last run of each side.
    if (ourBoxes != bareBoxes)
        benchNote(QStringLiteral("charRects: box counts differ"),
            QStringLiteral("%1 against %2").arg(ourBoxes).arg(bareBoxes));
    benchRow(QStringLiteral("charRects, 200 pages at zoom 1.5"), ours, bare, 1.10);
});
