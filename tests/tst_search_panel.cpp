/*
 * Qt Test cases that drive the search dock of MainWindow from end to end. initTestCase writes
 * three PDFs into a temporary directory once. Each case then builds a window on one of them, runs
 * executeSearch or clicks the dock's controls, and checks the list rows, the current row, the
 * current page and the pixels of the rendered page. init deletes the settings file before every
 * case, so nothing one window saved reaches the next. The helpers work together: listed recovers
 * the SearchResult stored in each row, pageImage grabs the shown page, and paintAt classifies the
 * dominant colour inside a hit rectangle, so a case can say which hits are painted and how.
 */
#include "appsettings.h"
#include "mainwindow.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"
#include "viewerwidget.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// The search dock of the main window: building it, running a search, choosing and stepping rows.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void buildsDock();
    void findActionShowsAndFocusesField();
    void enterRunsSearch();
    void fillsList_data();
    void fillsList();
    void rowsAreNeverCutShort();
    void searchWithoutTabDoesNothing();
    void newSearchKeepsOldHighlights();
    void stepButtons_data();
    void stepButtons();
    void stepsPaintTheirPageHits_data();
    void stepsPaintTheirPageHits();
    void noResultsRowDoesNothing();
    void hitOnShownPageKeepsSelection();
    void hitOnAnotherPageTurnsAndScrolls();
    void tabChangeEmptiesList();
    void closingTabEmptiesList_data();
    void closingTabEmptiesList();
    void hitsArePaintedAtTheZoom_data();
    void hitsArePaintedAtTheZoom();
    void closeButtonHidesDock();

private:
    // What paintAt reports for a rectangle: None for near-white, Hit for the yellow layer alone,
    // HitAndCurrent for orange laid over yellow, and Other for any colour outside those bands.
    enum Paint { None, Hit, HitAndCurrent, Other };
    static Paint paintAt(const QImage &page, const QRectF &rect);
    static QImage pageImage(MainWindow &window);
    static QList<SearchResult> listed(MainWindow &window);
    // the three-page book unless another path is given
    std::unique_ptr<MainWindow> windowWithDocument(const QString &path = QString());
    // Both step buttons share one objectName, so this looks them up by tooltip instead.
    static QPushButton *navButton(MainWindow &window, const QString &tooltip);

    // Owns the PDFs for the lifetime of the test object; the three paths below point into it and
    // are set once by initTestCase.
    QTemporaryDir dir;
    QString document;
    QString other;
    QString pages;
};

void TestWindow::initTestCase()
{
    // Without a usable directory every later file path would be invalid, so initTestCase stops
    // here and no case runs.
    QVERIFY(dir.isValid());
    // three hits of "alpha" on page 1, two on page 2 (one far down a tall page), none on page 3
    PdfBuilder pdf;
    // The literal "%1" lets the "percent in the snippet" row check that snippet text carrying a
    // placeholder-like sequence reaches the row label unchanged.
    pdf.addTextPage({QStringLiteral("alpha beta"), QStringLiteral("gamma alpha"), QStringLiteral("delta alpha 100%1")});
    // Page 2 is 612 by 2000 points. PDF text positions count from the bottom, so "alpha one" at y
    // 1900 sits near the top and "alpha two" at y 80 sits near the bottom, about 1920 points down
    // the rendered page.
    pdf.addContentPage(
        "BT /F1 12 Tf 72 1900 Td (alpha one) Tj ET\nBT /F1 12 Tf 72 80 Td (alpha two) Tj ET\n", 612, 2000);
    // A page with no hit, so noResultsRowDoesNothing can show it and see that nothing turns it.
    pdf.addTextPage({QStringLiteral("nothing")});
    document = dir.filePath(QStringLiteral("book.pdf"));
    QVERIFY(pdf.write(document));

    // A one-hit document, opened in a second tab by the tab-change and tab-close cases.
    PdfBuilder second;
    second.addTextPage({QStringLiteral("alpha elsewhere")});
    other = dir.filePath(QStringLiteral("other.pdf"));
    QVERIFY(second.write(other));

    // "kilo" four times on page 1, on no line of page 2, and further down on each later page, so
    // that no two pages have a hit in the same place: a hit of a neighbouring page shows where it lies
    const QString filler = QStringLiteral("x");
    PdfBuilder many;
    many.addTextPage(
        {QStringLiteral("kilo one"), filler, QStringLiteral("kilo two"), filler, QStringLiteral("kilo three kilo")});
    // A hitless page between hit pages means stepping from page index 0 to 2 skips a page.
    many.addTextPage({QStringLiteral("nothing here")});
    many.addTextPage({filler, filler, filler, filler, filler, filler, QStringLiteral("kilo far")});
    many.addTextPage({filler, filler, filler, filler, filler, filler, filler, filler, QStringLiteral("kilo kilo")});
    many.addTextPage(
        {filler, filler, filler, filler, filler, filler, filler, filler, filler, filler, QStringLiteral("kilo end")});
    pages = dir.filePath(QStringLiteral("pages.pdf"));
    QVERIFY(many.write(pages));
}

void TestWindow::init()
{
    // Removing the file before each case means every MainWindow starts from default settings,
    // whatever an earlier case's window stored there.
    QFile::remove(AppSettings::filePath());
}

std::unique_ptr<MainWindow> TestWindow::windowWithDocument(const QString &path)
{
    auto window = std::make_unique<MainWindow>();
    window->resize(900, 600);
    window->show();
    // The null return lets callers QVERIFY the pointer and fail the case instead of crashing on a
    // window that never appeared.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // At zoom 1.0 a page point is one image pixel, so the SearchResult rectangles, which are in
    // page points, can be passed straight to paintAt. hitsArePaintedAtTheZoom scales them itself.
    window->settings.zoomFactor = 1.0;
    window->openDocument(path.isEmpty() ? document : path, 0);
    // A failed open leaves no document, and the cases index documents.at(0) without checking.
    if (window->documents.size() != 1)
        return nullptr;
    return window;
}

QImage TestWindow::pageImage(MainWindow &window)
{
    // With no tab, or a current widget that is not a ViewerWidget, this yields a null QImage.
    auto *view = qobject_cast<ViewerWidget *>(window.tabWidget->currentWidget());
    // Grabbing the widget inside the scroll area, not the viewport, captures the whole page,
    // including any part scrolled out of view; hitOnAnotherPageTurnsAndScrolls relies on this for
    // its 2000-pixel height. RGB32 gives pixel() one format to read.
    return view ? view->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The colour that covers most of the rectangle (glyphs are the minority), read as a highlight layer.
TestWindow::Paint TestWindow::paintAt(const QImage &page, const QRectF &rect)
{
    QHash<QRgb, int> counts;
    // Trimming three pixels on each side keeps border pixels, which toRect rounding can move just
    // outside the painted area, from being counted. A rectangle under 7 pixels wide or high leaves
    // an empty loop.
    const QRect inner = rect.toRect().adjusted(3, 3, -3, -3);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[page.pixel(x, y)];
    // With strict > the first colour met with the top count wins. If no pixel was counted, common
    // stays 0 (black) and the result is Other.
    QRgb common = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            common = it.key();
        }
    }
    const int r = qRed(common), g = qGreen(common), b = qBlue(common);
    // Near-white on all three channels means no highlight layer covers the rectangle.
    if (r > 245 && g > 245 && b > 245)
        return None;
    // translucent yellow over white, then translucent orange over that
    if (r > 245 && g > 245 && b > 165 && b < 205)
        return Hit;
    if (r > 245 && g > 195 && g < 235 && b > 100 && b < 140)
        return HitAndCurrent;
    return Other;
}

QList<SearchResult> TestWindow::listed(MainWindow &window)
{
    QList<SearchResult> results;
    // Rows are read in list order. A row with nothing stored under Qt::UserRole, such as the
    // no-results row, yields a default-constructed SearchResult.
    for (int row = 0; row < window.searchResults->count(); ++row)
        results.append(window.searchResults->item(row)->data(Qt::UserRole).value<SearchResult>());
    return results;
}

QPushButton *TestWindow::navButton(MainWindow &window, const QString &tooltip)
{
    // buildsDock shows both buttons carry "searchNavButton", so the tooltip is what tells them
    // apart. A tooltip that matches neither button returns null, which callers QVERIFY.
    for (QPushButton *button : window.searchDock->findChildren<QPushButton *>(QStringLiteral("searchNavButton"))) {
        if (button->toolTip() == tooltip)
            return button;
    }
    return nullptr;
}

void TestWindow::buildsDock()
{
    // No show is needed: this case checks only what the constructor builds.
    MainWindow window;
    QVERIFY(window.searchDock->isHidden());
    QVERIFY(window.searchDock->windowTitle().isEmpty());
    QCOMPARE(window.dockWidgetArea(window.searchDock), Qt::RightDockWidgetArea);
    QCOMPARE(window.searchDock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    QWidget *title = window.searchDock->titleBarWidget();
    QVERIFY(title);
    auto *titleLayout = qobject_cast<QHBoxLayout *>(title->layout());
    QVERIFY(titleLayout);
    QCOMPARE(titleLayout->contentsMargins(), QMargins(5, 0, 5, 0));
    QCOMPARE(titleLayout->count(), 3);
    auto *label = qobject_cast<QLabel *>(titleLayout->itemAt(0)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Search"));
    // The spacer between the label and the close button pushes the button to the far end of the
    // title bar.
    QVERIFY(titleLayout->itemAt(1)->spacerItem());
    auto *close = qobject_cast<QToolButton *>(titleLayout->itemAt(2)->widget());
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("X"));
    QCOMPARE(close->objectName(), QStringLiteral("dockWidgetCloseButton"));

    QWidget *content = window.searchDock->widget();
    QVERIFY(content);
    QCOMPARE(content->layout()->contentsMargins(), QMargins(4, 4, 4, 4));
    QCOMPARE(content->layout()->spacing(), 4);
    // The content layout holds the row of field and step buttons first and the results list
    // second; the row is a nested layout, not a widget.
    QLayout *row = content->layout()->itemAt(0)->layout();
    QVERIFY(row);
    QCOMPARE(content->layout()->itemAt(1)->widget(), window.searchResults);
    QCOMPARE(row->count(), 3);
    QCOMPARE(row->itemAt(0)->widget(), window.searchEdit);
    QCOMPARE(window.searchEdit->placeholderText(), QStringLiteral("Search document..."));
    auto *prev = qobject_cast<QPushButton *>(row->itemAt(1)->widget());
    auto *next = qobject_cast<QPushButton *>(row->itemAt(2)->widget());
    QVERIFY(prev && next);
    QCOMPARE(prev->text(), QString(QChar(0x25B2)));
    QCOMPARE(prev->toolTip(), QStringLiteral("Previous result"));
    QCOMPARE(next->text(), QString(QChar(0x25BC)));
    QCOMPARE(next->toolTip(), QStringLiteral("Next result"));
    QCOMPARE(prev->objectName(), QStringLiteral("searchNavButton"));
    QCOMPARE(next->objectName(), QStringLiteral("searchNavButton"));
}

void TestWindow::findActionShowsAndFocusesField()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Filling the field and hiding the dock first means trigger must both show the dock and select
    // the text already there, so typing replaces the last query.
    window.searchEdit->setText(QStringLiteral("last query"));
    window.searchDock->hide();
    QCOMPARE(window.searchAction->shortcut(), QKeySequence(QKeySequence::Find));
    window.searchAction->trigger();
    QVERIFY(!window.searchDock->isHidden());
    QCOMPARE(window.focusWidget(), window.searchEdit);
    QCOMPARE(window.searchEdit->selectedText(), QStringLiteral("last query"));
}

void TestWindow::enterRunsSearch()
{
    auto window = windowWithDocument();
    QVERIFY(window);
    window->searchAction->trigger();
    // An upper-case query against lower-case text still finds all five hits, and Return alone
    // starts the search.
    QTest::keyClicks(window->searchEdit, QStringLiteral("ALPHA"));
    QTest::keyClick(window->searchEdit, Qt::Key_Return);
    // Five hits: three on page 1 and two on page 2 of the book.
    QCOMPARE(window->searchResults->count(), 5);
}

void TestWindow::fillsList_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("dockShown");
    QTest::addColumn<QStringList>("rows");

    // An empty query leaves the dock hidden and the list empty, while a query of only spaces shows
    // the dock with the no-results row.
    QTest::newRow("empty") << QString() << false << QStringList();
    QTest::newRow("spaces") << QStringLiteral("   ") << true << QStringList {QStringLiteral("No results found.")};
    QTest::newRow("absent") << QStringLiteral("omega") << true << QStringList {QStringLiteral("No results found.")};
    // Row labels number pages from 1 and show a snippet around the hit, so hits on the same page
    // can show different text windows.
    QTest::newRow("hits") << QStringLiteral("alpha") << true
                          << QStringList {QStringLiteral("Page 1: ...alpha beta gamma alpha de..."),
                                 QStringLiteral("Page 1: ...alpha beta gamma alpha delta alpha 100%1..."),
                                 QStringLiteral("Page 1: ...a gamma alpha delta alpha 100%1..."),
                                 QStringLiteral("Page 2: ...alpha one alpha two..."),
                                 QStringLiteral("Page 2: ...alpha one alpha two...")};
    // The row must show "%1" as it stands, which fails if the label text goes through a further
    // placeholder substitution.
    QTest::newRow("percent in the snippet")
        << QStringLiteral("100%1") << true << QStringList {QStringLiteral("Page 1: ...a alpha delta alpha 100%1...")};
}

void TestWindow::fillsList()
{
    QFETCH(QString, query);
    QFETCH(bool, dockShown);
    QFETCH(QStringList, rows);
    auto window = windowWithDocument();
    QVERIFY(window);
    // rows of an earlier search, one of them current, must all go
    window->executeSearch(QStringLiteral("gamma"));
    window->searchResults->setCurrentRow(0);
    window->searchDock->hide();

    window->executeSearch(query);
    QCOMPARE(!window->searchDock->isHidden(), dockShown);
    QStringList texts;
    for (int row = 0; row < window->searchResults->count(); ++row)
        texts.append(window->searchResults->item(row)->text());
    QCOMPARE(texts, rows);
    QCOMPARE(window->searchResults->currentRow(), -1);
    // Searching alone never turns the page: the first page stays shown until a row is chosen.
    QCOMPARE(window->documents.at(0)->currentPage(), 0);

    // The rows must carry the document's own results in the same order, with page, rectangle and
    // text unchanged, stored as a SearchResult under Qt::UserRole.
    const QList<SearchResult> results = window->documents.at(0)->search(query);
    if (!results.isEmpty()) {
        // Fails unless SearchResult is a registered meta type, since the row data is carried in a
        // QVariant.
        QVERIFY(QMetaType::fromName("SearchResult").isValid());
        const QList<SearchResult> carried = listed(*window);
        QCOMPARE(carried.size(), results.size());
        for (int i = 0; i < results.size(); ++i) {
            QCOMPARE(carried.at(i).page, results.at(i).page);
            QCOMPARE(carried.at(i).rect, results.at(i).rect);
            QCOMPARE(carried.at(i).text, results.at(i).text);
        }
    } else if (!rows.isEmpty()) {
        // The no-results row carries no data, which is how a click on it can be told apart from a
        // hit and ignored.
        QVERIFY(!window->searchResults->item(0)->data(Qt::UserRole).isValid());
    }
}

void TestWindow::rowsAreNeverCutShort()
{
    auto window = windowWithDocument();
    QVERIFY(window);
    // the last row, a short snippet, is not the widest one
    window->executeSearch(QStringLiteral("alpha"));
    // Letting pending events run lets the list lay out its items before visualItemRect is read.
    QCoreApplication::processEvents();
    QListWidget *list = window->searchResults;
    QVERIFY(list->count() > 1);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        const int needed = list->fontMetrics().horizontalAdvance(item->text());
        // The width needed to draw the full text in the list's font must fit inside the item's
        // rectangle; a failure names the row.
        QVERIFY2(list->visualItemRect(item).width() >= needed, qPrintable(item->text()));
    }
}

void TestWindow::searchWithoutTabDoesNothing()
{
    MainWindow window;
    // A stale row is placed first, so the case shows that a search with no open tab still empties
    // the list and leaves the dock hidden.
    window.searchResults->addItem(QStringLiteral("stale"));
    window.executeSearch(QStringLiteral("alpha"));
    QCOMPARE(window.searchResults->count(), 0);
    QVERIFY(window.searchDock->isHidden());
}

void TestWindow::newSearchKeepsOldHighlights()
{
    auto window = windowWithDocument();
    QVERIFY(window);
    window->executeSearch(QStringLiteral("alpha"));
    const QList<SearchResult> hits = listed(*window);
    window->searchResults->setCurrentRow(0);
    // Row 0 is current, so hit 2 on the same page carries only the yellow layer.
    QCOMPARE(paintAt(pageImage(*window), hits.at(2).rect), Hit);

    // A new search replaces the rows, yet the page keeps the paint of the old current row: hit 0
    // stays orange and hit 2 stays yellow.
    window->executeSearch(QStringLiteral("beta"));
    QCOMPARE(window->searchResults->count(), 1);
    const QImage page = pageImage(*window);
    QCOMPARE(paintAt(page, hits.at(0).rect), HitAndCurrent);
    QCOMPARE(paintAt(page, hits.at(2).rect), Hit);
}

void TestWindow::stepButtons_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<int>("expectedPage");

    const QString next = QStringLiteral("Next result");
    const QString prev = QStringLiteral("Previous result");
    const QString alpha = QStringLiteral("alpha");
    // With no current row, Next picks row 0 and Previous picks the last row, which is row 4 on
    // page index 1. Both wrap at the ends. With one hit or none, neither button selects a row.
    QTest::newRow("next without a current row") << alpha << -1 << next << 0 << 0;
    QTest::newRow("previous without a current row") << alpha << -1 << prev << 4 << 1;
    QTest::newRow("next in the middle") << alpha << 2 << next << 3 << 1;
    QTest::newRow("previous in the middle") << alpha << 3 << prev << 2 << 0;
    QTest::newRow("next wraps to the first") << alpha << 4 << next << 0 << 0;
    QTest::newRow("previous wraps to the last") << alpha << 0 << prev << 4 << 1;
    QTest::newRow("single hit, next") << QStringLiteral("beta") << -1 << next << -1 << 0;
    QTest::newRow("single hit, previous") << QStringLiteral("beta") << -1 << prev << -1 << 0;
    QTest::newRow("no results, next") << QStringLiteral("omega") << -1 << next << -1 << 0;
    QTest::newRow("no results, previous") << QStringLiteral("omega") << -1 << prev << -1 << 0;
}

void TestWindow::stepButtons()
{
    QFETCH(QString, query);
    QFETCH(int, startRow);
    QFETCH(QString, button);
    QFETCH(int, expectedRow);
    QFETCH(int, expectedPage);
    auto window = windowWithDocument();
    QVERIFY(window);
    window->executeSearch(query);
    if (startRow >= 0)
        window->searchResults->setCurrentRow(startRow);

    QPushButton *step = navButton(*window, button);
    QVERIFY(step);
    QTest::mouseClick(step, Qt::LeftButton);
    QCOMPARE(window->searchResults->currentRow(), expectedRow);
    QCOMPARE(window->documents.at(0)->currentPage(), expectedPage);
    // Whenever a row ends up selected, its hit must be painted as current on the page now shown.
    if (expectedRow >= 0) {
        const SearchResult hit = listed(*window).at(expectedRow);
        QCOMPARE(paintAt(pageImage(*window), hit.rect), HitAndCurrent);
    }
}

void TestWindow::stepsPaintTheirPageHits_data()
{
    QTest::addColumn<QString>("button");

    QTest::newRow("next, once around") << QStringLiteral("Next result");
    QTest::newRow("previous, once around") << QStringLiteral("Previous result");
}

void TestWindow::stepsPaintTheirPageHits()
{
    QFETCH(QString, button);
    // pages.pdf gives eight kilo hits spread over page indices 0, 2, 3 and 4.
    auto window = windowWithDocument(pages);
    QVERIFY(window);
    window->executeSearch(QStringLiteral("kilo"));

    QStringList texts;
    for (int row = 0; row < window->searchResults->count(); ++row)
        texts.append(window->searchResults->item(row)->text());
    const QStringList rows {QStringLiteral("Page 1: ...kilo one x kilo two x ki..."),
        QStringLiteral("Page 1: ...kilo one x kilo two x kilo three ki..."),
        QStringLiteral("Page 1: ...lo one x kilo two x kilo three kilo..."),
        QStringLiteral("Page 1: ...lo two x kilo three kilo..."), QStringLiteral("Page 3: ...x x x x x x kilo far..."),
        QStringLiteral("Page 4: ...x x x x x x x x kilo kilo..."),
        QStringLiteral("Page 4: ...x x x x x x x kilo kilo..."),
        QStringLiteral("Page 5: ...x x x x x x x x x x kilo end...")};
    QCOMPARE(texts, rows);
    const QList<SearchResult> hits = listed(*window);
    QList<int> hitPages;
    for (const SearchResult &hit : hits)
        hitPages.append(hit.page);
    // SearchResult pages count from 0, while row labels count from 1: "Page 3" is index 2.
    QCOMPARE(hitPages, QList<int>({0, 0, 0, 0, 2, 3, 3, 4}));

    // around the list and across its wrap: each step paints its page's hits and only those
    const bool next = button == QStringLiteral("Next result");
    QPushButton *step = navButton(*window, button);
    QVERIFY(step);
    // count + 1 clicks go once around the list and one step past it, crossing the wrap. With 8
    // hits, Next visits rows 0..7 and then 0 again; Previous visits 7 down to 0 and then 7 again.
    const int count = int(hits.size());
    int row = -1;
    for (int i = 0; i <= count; ++i) {
        QTest::mouseClick(step, Qt::LeftButton);
        if (next)
            row = row + 1 < count ? row + 1 : 0;
        else
            row = row - 1 >= 0 ? row - 1 : count - 1;
        QCOMPARE(window->searchResults->currentRow(), row);
        const SearchResult &hit = hits.at(row);
        QCOMPARE(window->documents.at(0)->currentPage(), hit.page);
        const QImage page = pageImage(*window);
        for (int k = 0; k < count; ++k) {
            // The current hit is orange, other hits on its page are yellow, and hits of other
            // pages are blank. This is only testable because pages.pdf places no two pages' hits
            // in the same place.
            const Paint expected = k == row ? HitAndCurrent : hits.at(k).page == hit.page ? Hit : None;
            QVERIFY2(paintAt(page, hits.at(k).rect) == expected,
                qPrintable(QStringLiteral("row %1 current, hit %2 painted wrong").arg(row).arg(k)));
        }
    }
}

void TestWindow::noResultsRowDoesNothing()
{
    auto window = windowWithDocument();
    QVERIFY(window);
    // Page index 2 has no hit. A fake selection and an enabled copy action let the case see that
    // clicking the no-results row touches neither the page nor the selection.
    window->documents.at(0)->setCurrentPage(2);
    window->renderActivePage();
    window->selectionRect = QRect(10, 10, 20, 20);
    window->copyAction->setEnabled(true);

    window->executeSearch(QStringLiteral("omega"));
    QListWidgetItem *item = window->searchResults->item(0);
    QVERIFY(item);
    const QRect where = window->searchResults->visualItemRect(item);
    QTest::mouseClick(window->searchResults->viewport(), Qt::LeftButton, {}, where.center());
    // The click still makes the no-results row current; only its effect on the document is nil.
    QCOMPARE(window->searchResults->currentRow(), 0);
    QCOMPARE(window->documents.at(0)->currentPage(), 2);
    QCOMPARE(window->selectionRect, QRect(10, 10, 20, 20));
    // Calling the slot with a null item also leaves the selection as it was.
    window->onSearchResultClicked(nullptr);
    QCOMPARE(window->selectionRect, QRect(10, 10, 20, 20));
}

void TestWindow::hitOnShownPageKeepsSelection()
{
    auto window = windowWithDocument();
    QVERIFY(window);
    window->executeSearch(QStringLiteral("alpha"));
    const QList<SearchResult> hits = listed(*window);
    window->searchResults->setCurrentRow(0);

    // a selection held on the shown page survives, so the page was not rendered again
    window->selectionRect = QRect(10, 10, 20, 20);
    window->copyAction->setEnabled(true);
    QListWidgetItem *second = window->searchResults->item(1);
    // The click lands at the centre of row 1's visual rectangle, as a user's click would.
    QTest::mouseClick(
        window->searchResults->viewport(), Qt::LeftButton, {}, window->searchResults->visualItemRect(second).center());
    QCOMPARE(window->searchResults->currentRow(), 1);
    QCOMPARE(window->selectionRect, QRect(10, 10, 20, 20));
    QVERIFY(window->copyAction->isEnabled());

    const QImage page = pageImage(*window);
    QCOMPARE(paintAt(page, hits.at(0).rect), Hit);
    QCOMPARE(paintAt(page, hits.at(1).rect), HitAndCurrent);
    QCOMPARE(paintAt(page, hits.at(2).rect), Hit);
    // A patch away from the three text lines must stay white, so highlights do not spread beyond
    // the hit rectangles.
    QCOMPARE(paintAt(page, QRectF(300, 300, 40, 40)), None);
}

void TestWindow::hitOnAnotherPageTurnsAndScrolls()
{
    auto window = windowWithDocument();
    QVERIFY(window);
    auto *view = qobject_cast<ViewerWidget *>(window->tabWidget->currentWidget());
    QVERIFY(view);
    window->executeSearch(QStringLiteral("alpha"));
    const QList<SearchResult> hits = listed(*window);
    window->selectionRect = QRect(10, 10, 20, 20);
    window->copyAction->setEnabled(true);

    // the last hit lies near the bottom of the 2000-point page
    window->onSearchResultClicked(window->searchResults->item(4));
    // Turning to another page drops the held selection and disables copy, unlike a hit on the page
    // already shown.
    QCOMPARE(window->documents.at(0)->currentPage(), 1);
    QCOMPARE(window->selectionRect, QRect());
    QVERIFY(!window->copyAction->isEnabled());
    // A scroll value above 1000 shows the view was moved down toward the hit instead of staying at
    // the top of the page.
    QVERIFY(view->verticalScrollBar()->value() > 1000);

    const QImage page = pageImage(*window);
    // At zoom 1 the 2000-point page grabs as 2000 pixels, so the hit rectangles can be read
    // without scaling.
    QCOMPARE(page.height(), 2000);
    QCOMPARE(paintAt(page, hits.at(3).rect), Hit);
    QCOMPARE(paintAt(page, hits.at(4).rect), HitAndCurrent);
    // the rectangles of page 1's hits are not painted on page 2
    QCOMPARE(paintAt(page, hits.at(1).rect), None);
}

void TestWindow::tabChangeEmptiesList()
{
    auto window = windowWithDocument();
    QVERIFY(window);
    // The second document opens in a new tab, which becomes current at index 1.
    window->openDocument(other, 0);
    QCOMPARE(window->tabWidget->currentIndex(), 1);
    // The field text is set so the case can check that emptying the list on a tab change keeps the
    // query.
    window->searchEdit->setText(QStringLiteral("alpha"));
    window->executeSearch(QStringLiteral("alpha"));
    window->searchResults->setCurrentRow(0);
    const SearchResult hit = listed(*window).at(0);
    QCOMPARE(paintAt(pageImage(*window), hit.rect), HitAndCurrent);

    window->tabWidget->setCurrentIndex(0);
    QCOMPARE(window->searchResults->count(), 0);
    QCOMPARE(window->searchEdit->text(), QStringLiteral("alpha"));
    // After going back to the searched tab, its old current hit is no longer painted.
    window->tabWidget->setCurrentIndex(1);
    QCOMPARE(paintAt(pageImage(*window), hit.rect), None);
}

void TestWindow::closingTabEmptiesList_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("searched");
    QTest::addColumn<int>("closed");

    // neither close changes the current tab to another one, so no tab change empties the list
    QTest::newRow("the only tab") << 1 << 0 << 0;
    QTest::newRow("a tab after the searched one") << 2 << 0 << 1;
}

void TestWindow::closingTabEmptiesList()
{
    QFETCH(int, tabs);
    QFETCH(int, searched);
    QFETCH(int, closed);
    auto window = windowWithDocument();
    QVERIFY(window);
    if (tabs > 1)
        window->openDocument(other, 0);
    QCOMPARE(window->tabWidget->count(), tabs);
    window->tabWidget->setCurrentIndex(searched);
    window->searchEdit->setText(QStringLiteral("alpha"));
    window->executeSearch(QStringLiteral("alpha"));
    window->searchResults->setCurrentRow(0);
    QVERIFY(window->searchResults->count() > 0);

    // the tab's own close button, as the user closes it
    QTabBar *bar = window->tabWidget->tabBar();
    // The style decides which side of the tab carries the close button, so the side is read from
    // the style hint before the button is fetched.
    const auto side
        = QTabBar::ButtonPosition(bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
    QWidget *close = bar->tabButton(closed, side);
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(window->tabWidget->count(), tabs - 1);
    // Closing the tab empties the list but keeps the query text and the dock visible.
    QCOMPARE(window->searchResults->count(), 0);
    QCOMPARE(window->searchEdit->text(), QStringLiteral("alpha"));
    QVERIFY(window->searchDock->isVisible());
}

void TestWindow::hitsArePaintedAtTheZoom_data()
{
    QTest::addColumn<double>("zoom");

    QTest::newRow("200 %") << 2.0;
    QTest::newRow("150 %") << 1.5;
}

void TestWindow::hitsArePaintedAtTheZoom()
{
    QFETCH(double, zoom);
    auto window = windowWithDocument();
    QVERIFY(window);
    // Zoom is changed after the document opens, so renderActivePage redraws at the new scale
    // before the search paints.
    window->settings.zoomFactor = zoom;
    window->renderActivePage();
    window->executeSearch(QStringLiteral("alpha"));
    const QList<SearchResult> hits = listed(*window);
    window->searchResults->setCurrentRow(1);

    const QImage page = pageImage(*window);
    // The width is the page's 612 points times the zoom: 1224 pixels at 2.0 and 918 at 1.5.
    QCOMPARE(page.width(), qRound(612 * zoom));
    const auto zoomed
        = [zoom](const QRectF &r) { return QRectF(r.x() * zoom, r.y() * zoom, r.width() * zoom, r.height() * zoom); };
    QCOMPARE(paintAt(page, zoomed(hits.at(0).rect)), Hit);
    QCOMPARE(paintAt(page, zoomed(hits.at(1).rect)), HitAndCurrent);
    QCOMPARE(paintAt(page, zoomed(hits.at(2).rect)), Hit);
    // where the hits stand in page points is only margin at this zoom
    QCOMPARE(paintAt(page, hits.at(1).rect), None);
}

void TestWindow::closeButtonHidesDock()
{
    auto window = windowWithDocument();
    QVERIFY(window);
    window->executeSearch(QStringLiteral("alpha"));
    QVERIFY(window->searchDock->isVisible());
    // The close button is found by the objectName that buildsDock checks on the custom title bar.
    auto *close = window->searchDock->findChild<QToolButton *>(QStringLiteral("dockWidgetCloseButton"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(window->searchDock->isHidden());
    // Hiding the dock keeps all five rows of the last search.
    QCOMPARE(window->searchResults->count(), 5);
}

QTEST_MAIN(TestWindow)
#include "tst_search_panel.moc"
