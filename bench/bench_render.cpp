/*
 * Times renderCurrentPage at zoom 1 with no inversion over 200 generated pages, against a bare
 * loop that loads each page and draws an RGB pixmap at scale 1. The ratio must stay at or below
 * 1.10.
 */
#include "bench.h"

#include "mupdfdocument.h"

#include <mupdf/fitz.h>

static Bench render("render", [] {
    const int pages = 200;
    const QString path = benchDocument(pages);
    fz_context *ctx = benchContext();

    MuPdfDocument document(ctx, path);
    document.load();
    const double ours = benchMilliseconds([&] {
        for (int p = 0; p < pages; ++p) {
            document.setCurrentPage(p);
            const QImage image = document.renderCurrentPage(1.0, false);
            // The image is only made and dropped; its pixels are not read.
            Q_UNUSED(image);
        }
    });

    const QByteArray utf8 = path.toUtf8();
    fz_document *doc = fz_open_document(ctx, utf8.constData());
    const double bare = benchMilliseconds([&] {
        for (int p = 0; p < pages; ++p) {
            fz_page *page = fz_load_page(ctx, doc, p);
            fz_pixmap *pix = fz_new_pixmap_from_page(ctx, page, fz_scale(1, 1), fz_device_rgb(ctx), 0);
            fz_drop_pixmap(ctx, pix);
            fz_drop_page(ctx, page);
        }
    });
    fz_drop_document(ctx, doc);

    benchRow(QStringLiteral("renderCurrentPage, 200 pages at zoom 1"), ours, bare, 1.10);
});
