#include "bench.h"

#include "mainwindow.h"
#include "mupdfdocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <mupdf/fitz.h>

#include <cstdio>

// The window's private render path and settings, reached as the window tests reach them.
class TestWindow
{
public:
    static bool open(MainWindow &window, const QString &path)
    {
        window.openDocument(path, 0);
        return window.documents.size() == 1;
    }
    // Changes the zoom as the zoom commands do: the whole page-image cache goes.
    static void setZoom(MainWindow &window, double zoom)
    {
        window.settings.zoomFactor = zoom;
        window.pageCache.clear();
    }
    static void showPage(MainWindow &window, int page)
    {
        window.documents.first()->setCurrentPage(page);
        window.renderActivePage();
    }
};

namespace {

// What the render path asks MuPDF for on a miss: the page's pixmap and its structured text.
void bareRenderAndText(fz_context *ctx, fz_document *doc, int number, float zoom)
{
    fz_page *page = nullptr;
    fz_pixmap *pix = nullptr;
    fz_stext_page *text = nullptr;
    fz_var(page);
    fz_var(pix);
    fz_var(text);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, doc, number);
        pix = fz_new_pixmap_from_page(ctx, page, fz_scale(zoom, zoom), fz_device_rgb(ctx), 0);
        text = fz_new_stext_page_from_page(ctx, page, nullptr);
    }
    fz_catch(ctx)
    {
        std::fprintf(stderr, "bare page %d: %s\n", number, fz_caught_message(ctx));
    }
    fz_drop_stext_page(ctx, text);
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
}

fz_document *openBare(fz_context *ctx, const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    fz_document *doc = nullptr;
    fz_var(doc);
    fz_try(ctx)
    {
        doc = fz_open_document(ctx, utf8.constData());
    }
    fz_catch(ctx)
    {
        std::fprintf(stderr, "bare open: %s\n", fz_caught_message(ctx));
    }
    return doc;
}

double bareMilliseconds(const QString &path, int pages, float zoom)
{
    fz_context *ctx = benchContext();
    fz_document *doc = openBare(ctx, path);
    if (!doc)
        return 0;
    const double ms = benchMilliseconds([&] {
        for (int p = 0; p < pages; ++p)
            bareRenderAndText(ctx, doc, p, zoom);
    });
    fz_drop_document(ctx, doc);
    return ms;
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak-RSS count afresh, so that earlier measurements do not show in it.
bool resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A window of the bench's size showing the document; false when it did not open.
bool showInWindow(MainWindow &window, const QString &path)
{
    window.resize(1000, 800);
    window.show();
    QCoreApplication::processEvents();
    return TestWindow::open(window, path);
}

} // namespace

static Bench paging("paging", [] {
    // the first window and its cache are gone before the memory is measured
    {
        const int pages = 200;
        const QString path = benchDocument(pages);

        MainWindow window;
        if (!showInWindow(window, path)) {
            benchNote(QStringLiteral("paging"), QStringLiteral("could not open the document"));
            return;
        }

        // 200 pages at zoom 1 outgrow the cache, so every page of a pass is a miss
        const double misses = benchMilliseconds([&] {
            TestWindow::setZoom(window, 1.0);
            for (int p = 0; p < pages; ++p)
                TestWindow::showPage(window, p);
        });
        benchRow(QStringLiteral("renderActivePage misses, 200 pages at zoom 1"), misses,
            bareMilliseconds(path, pages, 1.0f), 1.15);

        // at zoom 0.5 all 200 page images fit, so after one pass every page is a hit
        TestWindow::setZoom(window, 0.5);
        for (int p = 0; p < pages; ++p)
            TestWindow::showPage(window, p);
        const double hits = benchMilliseconds([&] {
            for (int p = 0; p < pages; ++p)
                TestWindow::showPage(window, p);
        });
        benchRow(QStringLiteral("renderActivePage hits, 200 pages at zoom 0.5"), hits,
            bareMilliseconds(path, pages, 0.5f), 1.0);
    }

    const int longPages = 300;
    const QString longPath = benchDocument(longPages);
    MainWindow longWindow;
    if (!showInWindow(longWindow, longPath))
        return;
    const qint64 before = statusKiB("VmRSS:");
    const bool reset = resetPeakRss();
    TestWindow::setZoom(longWindow, 2.0);
    for (int p = 0; p < longPages; ++p)
        TestWindow::showPage(longWindow, p);
    const qint64 peak = statusKiB("VmHWM:");
    benchNote(QStringLiteral("peak RSS, 300 pages at zoom 2"),
        QStringLiteral("%1 MiB (%2 MiB before; bound: 100 MiB cache + 256 MiB MuPDF store)%3")
            .arg(peak / 1024)
            .arg(before / 1024)
            .arg(reset ? QString() : QStringLiteral(", peak not reset: includes earlier runs")));
});

// On a screen of ratio 2 every page is drawn with four times the pixels; the bare loop draws as many.
static Bench pagingAtRatio2("paging at ratio 2", [] {
    if (qGuiApp->devicePixelRatio() != 2) {
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            benchNote(QStringLiteral("paging at ratio 2"), QStringLiteral("no screen of ratio 2 to be had"));
        else
            benchInChild(QStringLiteral("paging at ratio 2"), "QT_SCALE_FACTOR", "2");
        return;
    }
    const int pages = 200;
    const QString path = benchDocument(pages);
    MainWindow window;
    if (!showInWindow(window, path)) {
        benchNote(QStringLiteral("paging at ratio 2"), QStringLiteral("could not open the document"));
        return;
    }
    // 200 pages of 1224 x 1584 pixels outgrow the cache, so every page of a pass is a miss
    fz_context *ctx = benchContext();
    fz_document *doc = openBare(ctx, path);
    if (!doc)
        return;
    double misses = 0;
    double bare = 0;
    benchAlternating(
        [&] {
            TestWindow::setZoom(window, 1.0);
            for (int p = 0; p < pages; ++p)
                TestWindow::showPage(window, p);
        },
        [&] {
            for (int p = 0; p < pages; ++p)
                bareRenderAndText(ctx, doc, p, 2.0f);
        },
        &misses, &bare);
    fz_drop_document(ctx, doc);
    benchRow(QStringLiteral("renderActivePage misses, 200 pages at zoom 1, ratio 2"), misses, bare, 1.3);
});
