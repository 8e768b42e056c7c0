#include "bench.h"

#include "mupdfdocument.h"

#include <mupdf/fitz.h>


static Bench search("search", [] {
    fz_context *ctx = benchContext();
    double oursAt100 = 0;
    double bareAt100 = 0;
    for (int pages : {100, 200, 300}) {
        const QString path = benchDocument(pages);
        MuPdfDocument document(ctx, path);
        document.load();
        const QByteArray utf8 = path.toUtf8();
        fz_document *doc = fz_open_document(ctx, utf8.constData());

        // a word on every line gives 40 hits per page, so building the records is measured too
        int hits = 0;
        auto ours = [&] { hits = document.search(QStringLiteral("fox")).size(); };
        // what no search can skip: load each page and build its structured text
        auto bare = [&] {
            for (int p = 0; p < pages; ++p) {
                fz_page *page = fz_load_page(ctx, doc, p);
                fz_stext_page *stext = fz_new_stext_page_from_page(ctx, page, nullptr);
                fz_drop_stext_page(ctx, stext);
                fz_drop_page(ctx, page);
            }
        };
        double oursMs = 0;
        double bareMs = 0;
        benchAlternating(ours, bare, &oursMs, &bareMs);
        fz_drop_document(ctx, doc);

        benchRow(QStringLiteral("search, %1 pages, %2 hits").arg(pages).arg(hits), oursMs, bareMs, 1.15);
        if (pages == 100) {
            oursAt100 = oursMs;
            bareAt100 = bareMs;
        } else {
            benchNote(QStringLiteral("  time against 100 pages (ours, bare)"),
                QStringLiteral("%1, %2 for %3 times the pages")
                    .arg(oursMs / oursAt100, 0, 'f', 2)
                    .arg(bareMs / bareAt100, 0, 'f', 2)
                    .arg(pages / 100));
        }
    }
});
