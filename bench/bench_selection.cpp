/*
 * Times MuPdfDocument::selectedText over 200 generated pages against a bare loop that builds each
 * page's structured text and copies a selection with fz_copy_selection. Both sides take the run
 * from the 30th character to the 30th from the end. The sides run in turns, seven rounds each, and
 * the ratio must stay at or below 1.10.
 */
#include "bench.h"

#include "mupdfdocument.h"

#include <QList>
#include <QRectF>

#include <mupdf/fitz.h>

#include <cstring>

static Bench selection("selection", [] {
    const int pages = 200;
    const QString path = benchDocument(pages);
    fz_context *ctx = benchContext();

    MuPdfDocument document(ctx, path);
    document.load();
    // on every page a run from the middle of the first line to the middle of the last, as a drag
    // over most of the page gives it; the bare side is handed the centres of the same two characters
    QList<int> firsts;
    QList<int> lasts;
    QList<fz_point> starts;
    QList<fz_point> ends;
    for (int p = 0; p < pages; ++p) {
        const QList<QRectF> boxes = document.charRects(p, 1.0);
        // This needs more than 60 boxes on a page, which the 40 full lines of each generated page
        // give.
        const int first = 30;
        const int last = int(boxes.size()) - 30;
        firsts.append(first);
        lasts.append(last);
        starts.append(fz_make_point(float(boxes.at(first).center().x()), float(boxes.at(first).center().y())));
        ends.append(fz_make_point(float(boxes.at(last).center().x()), float(boxes.at(last).center().y())));
    }

    qsizetype ourChars = 0;
    auto ours = [&] {
        ourChars = 0;
        for (int p = 0; p < pages; ++p) {
            document.setCurrentPage(p);
            // This counts UTF-16 units of a QString, while the bare side counts UTF-8 bytes. The
            // two are never compared for equality, only checked for being zero.
            ourChars += document.selectedText(firsts.at(p), lasts.at(p)).size();
        }
    };
    const QByteArray utf8 = path.toUtf8();
    fz_document *doc = fz_open_document(ctx, utf8.constData());
    size_t bareBytes = 0;
    auto bare = [&] {
        bareBytes = 0;
        for (int p = 0; p < pages; ++p) {
            fz_page *page = fz_load_page(ctx, doc, p);
            fz_stext_page *text = fz_new_stext_page_from_page(ctx, page, nullptr);
            char *copied = fz_copy_selection(ctx, text, starts.at(p), ends.at(p), 0);
            bareBytes += strlen(copied);
            // The copied text was allocated by MuPDF, so it goes back through fz_free.
            fz_free(ctx, copied);
            fz_drop_stext_page(ctx, text);
            fz_drop_page(ctx, page);
        }
    };
    double oursMs = 0;
    double bareMs = 0;
    benchAlternating(ours, bare, &oursMs, &bareMs);
    fz_drop_document(ctx, doc);

    // Either side taking nothing would make its time meaningless, so this is noted beside the row.
    if (ourChars == 0 || bareBytes == 0)
        benchNote(QStringLiteral("selectedText: no text taken"),
            QStringLiteral("%1 characters against %2 bytes").arg(ourChars).arg(bareBytes));
    benchRow(QStringLiteral("selectedText, 200 pages, most of each"), oursMs, bareMs, 1.10);
});
