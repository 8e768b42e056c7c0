#include "bench.h"

#include "mainwindow.h"
#include "mupdfdocument.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPushButton>

#include <mupdf/fitz.h>

#include <algorithm>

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

namespace {

// The search panel's widgets, found as a reader finds them: the query field and the step button
// by what they show, the results list beside them.
struct SearchPanel
{
    QLineEdit *field = nullptr;
    QListWidget *list = nullptr;
    QPushButton *next = nullptr;
};

SearchPanel searchPanel(MainWindow &window)
{
    SearchPanel panel;
    for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
        if (edit->placeholderText() == QStringLiteral("Search document...")) {
            panel.field = edit;
            break;
        }
    }
    if (!panel.field)
        return panel;
    QWidget *content = panel.field->parentWidget();
    panel.list = content->findChild<QListWidget *>();
    for (QPushButton *button : content->findChildren<QPushButton *>()) {
        if (button->toolTip() == QStringLiteral("Next result"))
            panel.next = button;
    }
    return panel;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

static Bench searchWindow("search-panel", [] {
    // five hits of "e" on each of the 40 lines of a page: 300,000 rows for 1,500 pages
    const int pages = 1500;
    const QString query = QStringLiteral("e");
    const QString path = benchDocument(pages);
    MuPdfDocument document(benchContext(), path);
    document.load();

    MainWindow window;
    window.resize(1000, 800);
    window.show();
    QCoreApplication::processEvents();
    window.openDocument(path, 0);
    const SearchPanel panel = searchPanel(window);
    if (!panel.list || !panel.next) {
        benchNote(QStringLiteral("search panel"), QStringLiteral("could not find the search panel"));
        return;
    }

    // the window is frozen until the list is laid out and painted, so that belongs to the search
    int hits = 0;
    auto ours = [&] {
        QMetaObject::invokeMethod(&window, "executeSearch", Q_ARG(QString, query));
        QCoreApplication::processEvents();
    };
    auto bare = [&] { hits = document.search(query).size(); };
    double oursMs = 0;
    double bareMs = 0;
    benchAlternating(ours, bare, &oursMs, &bareMs);
    benchRow(QStringLiteral("executeSearch, %1 pages, %2 hits").arg(pages).arg(hits), oursMs, bareMs, 1.5);

    // steps that stay on one page in the middle of the book: only the lookup and the highlights
    const int start = panel.list->count() / 2;
    panel.list->setCurrentRow(start);
    QCoreApplication::processEvents();
    QList<double> steps;
    for (int i = 0; i < 100 && start + i + 1 < panel.list->count(); ++i) {
        steps.append(benchMilliseconds(
            [&] {
                panel.next->click();
                QCoreApplication::processEvents();
            },
            1));
    }
    benchLimit(QStringLiteral("next-result step with its highlights (median)"), median(steps), 5.0);
});
