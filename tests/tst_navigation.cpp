#include "appsettings.h"
#include "mainwindow.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"
#include "viewerwidget.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// What a modal input dialog showed when it was answered.
struct PromptSeen
{
    bool shown = false;
    QString title;
    QString label;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
};

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void pagingAtTheEndsStillRenders_data();
    void pagingAtTheEndsStillRenders();
    void goToPage_data();
    void goToPage();
    void goToCurrentPageKeepsSelection();
    void documentWithoutPages();
    void zoomSteps_data();
    void zoomSteps();
    void zoomDialog_data();
    void zoomDialog();
    void zoomLabelBeyondIntRange_data();
    void zoomLabelBeyondIntRange();
    void promptsNeedATab();
    void fitToWindow();
    void invertWithoutDocumentAppliesToNext();
    void invertActionKeepsMarkAndFlagTogether();
    void statusBarToggledTwice();
    void fullScreenLeavesToNormal();

private:
    QString writeBook(int pages, const QString &name = QString());
    // Opens a shown window of a known size on a fresh document.
    void openShown(MainWindow &window, int pages);
    // Answers the next modal input dialog: a value to set and accept, or -1 to cancel.
    static void answerPrompt(PromptSeen *seen, int value);
    static void holdSelection(MainWindow &window);

    QTemporaryDir dir;
};

void TestWindow::init()
{
    QFile::remove(AppSettings::filePath());
}

QString TestWindow::writeBook(int pages, const QString &name)
{
    PdfBuilder pdf;
    for (int p = 0; p < pages; ++p)
        pdf.addTextPage({QStringLiteral("Page %1 of the book").arg(p + 1)});
    const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("book%1.pdf").arg(pages) : name);
    pdf.write(path);
    return path;
}

void TestWindow::openShown(MainWindow &window, int pages)
{
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = 1.0;
    window.openDocument(writeBook(pages), 0);
    QCOMPARE(window.documents.size(), 1);
}

void TestWindow::answerPrompt(PromptSeen *seen, int value)
{
    QTimer::singleShot(0, qApp, [seen, value] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *spin = dialog->findChild<QSpinBox *>();
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->label = dialog->labelText();
        seen->value = spin->value();
        seen->minimum = spin->minimum();
        seen->maximum = spin->maximum();
        if (value < 0) {
            dialog->reject();
            return;
        }
        spin->setValue(value);
        dialog->accept();
    });
}

void TestWindow::holdSelection(MainWindow &window)
{
    // stands for a selection the view reported over real text
    window.selectionRect = QRect(10, 10, 50, 20);
    window.copyAction->setEnabled(true);
}

void TestWindow::pagingAtTheEndsStillRenders_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("prevEnabled");
    QTest::addColumn<bool>("nextEnabled");

    QTest::newRow("next in the middle") << 1 << true << 2 << true << false;
    QTest::newRow("prev in the middle") << 1 << false << 0 << false << true;
    QTest::newRow("next on the last page") << 2 << true << 2 << true << false;
    QTest::newRow("prev on the first page") << 0 << false << 0 << false << true;
}

void TestWindow::pagingAtTheEndsStillRenders()
{
    QFETCH(int, start);
    QFETCH(bool, forward);
    QFETCH(int, expected);
    QFETCH(bool, prevEnabled);
    QFETCH(bool, nextEnabled);

    MainWindow window;
    openShown(window, 3);
    window.documents.first()->setCurrentPage(start);
    window.renderActivePage();
    holdSelection(window);

    QMetaObject::invokeMethod(&window, forward ? "nextPage" : "prevPage");
    QCOMPARE(window.documents.first()->currentPage(), expected);
    // shown again, so the selection is gone even where the page did not move
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(!window.copyAction->isEnabled());
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page %1 of 3").arg(expected + 1));
    QCOMPARE(window.prevPageButton->isEnabled(), prevEnabled);
    QCOMPARE(window.nextPageButton->isEnabled(), nextEnabled);
}

void TestWindow::goToPage_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("expected");

    QTest::newRow("10 pages at 4, enter 10") << 10 << 4 << 10 << 9;
    QTest::newRow("10 pages at 4, enter 1") << 10 << 4 << 1 << 0;
    QTest::newRow("10 pages at 4, cancel") << 10 << 4 << -1 << 4;
    QTest::newRow("past the end is held at the last") << 10 << 4 << 11 << 9;
    QTest::newRow("below 1 is held at 1") << 3 << 2 << 0 << 0;
}

void TestWindow::goToPage()
{
    QFETCH(int, pages);
    QFETCH(int, start);
    QFETCH(int, entered);
    QFETCH(int, expected);

    MainWindow window;
    openShown(window, pages);
    window.documents.first()->setCurrentPage(start);
    window.renderActivePage();

    PromptSeen seen;
    answerPrompt(&seen, entered);
    window.goToPageAction->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Go to Page"));
    QCOMPARE(seen.label, QStringLiteral("Enter page number:"));
    QCOMPARE(seen.value, start + 1);
    QCOMPARE(seen.minimum, 1);
    QCOMPARE(seen.maximum, pages);
    QCOMPARE(window.documents.first()->currentPage(), expected);
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page %1 of %2").arg(expected + 1).arg(pages));
}

void TestWindow::goToCurrentPageKeepsSelection()
{
    MainWindow window;
    openShown(window, 5);
    window.documents.first()->setCurrentPage(2);
    window.renderActivePage();
    holdSelection(window);

    PromptSeen seen;
    answerPrompt(&seen, 3);
    QMetaObject::invokeMethod(&window, "promptForPageNumber");
    QVERIFY(seen.shown);
    QCOMPARE(window.documents.first()->currentPage(), 2);
    QCOMPARE(window.selectionRect, QRect(10, 10, 50, 20));
    QVERIFY(window.copyAction->isEnabled());
}

void TestWindow::documentWithoutPages()
{
    MainWindow window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = 1.0;
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(PdfBuilder().write(path));
    window.openDocument(path, 0);
    QCOMPARE(window.documents.size(), 1);
    QCOMPARE(window.documents.first()->pageCount(), 0);

    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 1 of 0"));
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 100%"));
    QVERIFY(!window.prevPageButton->isEnabled());
    QVERIFY(!window.nextPageButton->isEnabled());

    PromptSeen seen;
    answerPrompt(&seen, 5);
    QMetaObject::invokeMethod(&window, "promptForPageNumber");
    QVERIFY(seen.shown);
    QCOMPARE(seen.minimum, 1);
    QCOMPARE(seen.maximum, 1);
    QCOMPARE(window.documents.first()->currentPage(), 0);
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 1 of 0"));

    // no page size: the fit leaves the zoom alone
    QMetaObject::invokeMethod(&window, "fitToWindow");
    QCOMPARE(window.settings.zoomFactor, 1.0);
}

void TestWindow::zoomSteps_data()
{
    QTest::addColumn<int>("ins");
    QTest::addColumn<int>("outs");
    QTest::addColumn<QString>("label");

    QTest::newRow("three in") << 3 << 0 << QStringLiteral("Zoom: 133%");
    QTest::newRow("one out") << 0 << 1 << QStringLiteral("Zoom: 90%");
    QTest::newRow("one in") << 1 << 0 << QStringLiteral("Zoom: 110%");
    QTest::newRow("in and out") << 1 << 1 << QStringLiteral("Zoom: 100%");
    // no lower bound
    QTest::newRow("forty out") << 0 << 40 << QStringLiteral("Zoom: 2%");
}

void TestWindow::zoomSteps()
{
    QFETCH(int, ins);
    QFETCH(int, outs);
    QFETCH(QString, label);

    MainWindow window;
    openShown(window, 2);
    double expected = 1.0;
    for (int i = 0; i < ins; ++i) {
        QMetaObject::invokeMethod(&window, "zoomIn");
        expected *= 1.1;
    }
    for (int i = 0; i < outs; ++i) {
        QMetaObject::invokeMethod(&window, "zoomOut");
        expected /= 1.1;
    }
    // step by step in double precision: three steps end a little above the exact cube
    QVERIFY(window.settings.zoomFactor == expected);
    if (ins == 3)
        QVERIFY(window.settings.zoomFactor > 1.331);
    QCOMPARE(window.zoomLabel->text(), label);
}

void TestWindow::zoomDialog_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("entered");
    QTest::addColumn<double>("expected");

    QTest::newRow("0.05 opens at 10") << 0.05 << 10 << 10 << 0.1;
    QTest::newRow("fitted factor kept") << 1.2375 << 123 << 123 << 1.2375;
    QTest::newRow("typed 250") << 1.0 << 100 << 250 << 2.5;
    QTest::newRow("cancelled") << 1.0 << 100 << -1 << 1.0;
    QTest::newRow("above 1000 held") << 1.5 << 150 << 5000 << 10.0;
    // a percentage past the int range starts the dialog at its top, not wrapped round to its bottom
    QTest::newRow("beyond the int range") << 1e9 << 1000 << 100 << 1.0;
}

void TestWindow::zoomDialog()
{
    QFETCH(double, factor);
    QFETCH(int, shown);
    QFETCH(int, entered);
    QFETCH(double, expected);

    MainWindow window;
    openShown(window, 2);
    window.settings.zoomFactor = factor;
    if (factor > 1000)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error rendering page 0 : ")));
    window.renderActivePage();
    // a stale entry: every change of the zoom must empty the whole cache
    window.pageCache.insert(QStringLiteral("other"), new QImage(4, 4, QImage::Format_RGB888), 48);

    PromptSeen seen;
    answerPrompt(&seen, entered);
    QTest::mousePress(window.zoomLabel, Qt::LeftButton);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Set Zoom"));
    QCOMPARE(seen.label, QStringLiteral("Enter zoom level (%):"));
    QCOMPARE(seen.value, shown);
    QCOMPARE(seen.minimum, 10);
    QCOMPARE(seen.maximum, 1000);

    QVERIFY(window.settings.zoomFactor == expected);
    QCOMPARE(window.pageCache.contains(QStringLiteral("other")), expected == factor);
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: %1%").arg(int(expected * 100.0)));
}

void TestWindow::zoomLabelBeyondIntRange_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("label");

    // no upper bound: zooming in far enough, or a large factor in the settings file, passes the int range
    QTest::newRow("just past the int range") << 21474836.48 << QStringLiteral("Zoom: 2147483648%");
    QTest::newRow("far past it") << 1e9 << QStringLiteral("Zoom: 100000000000%");
    QTest::newRow("last int") << 21474836.47 << QStringLiteral("Zoom: 2147483647%");
    QTest::newRow("negative, cut toward zero") << -0.505 << QStringLiteral("Zoom: -50%");
    QTest::newRow("small negative shows 0") << -0.001 << QStringLiteral("Zoom: 0%");
}

void TestWindow::zoomLabelBeyondIntRange()
{
    QFETCH(double, factor);
    QFETCH(QString, label);

    MainWindow window;
    openShown(window, 1);
    window.settings.zoomFactor = factor;
    window.updateStatusBar();
    QCOMPARE(window.zoomLabel->text(), label);
}

void TestWindow::promptsNeedATab()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = 1.0;

    PromptSeen seen;
    answerPrompt(&seen, 50);
    QMetaObject::invokeMethod(&window, "promptForZoomLevel");
    QMetaObject::invokeMethod(&window, "promptForPageNumber");
    QMetaObject::invokeMethod(&window, "fitToWindow");
    QMetaObject::invokeMethod(&window, "nextPage");
    QCoreApplication::processEvents();
    QVERIFY(!seen.shown);
    QCOMPARE(window.settings.zoomFactor, 1.0);
    QVERIFY(window.pageLabel->text().isEmpty());
    QVERIFY(window.zoomLabel->text().isEmpty());
}

void TestWindow::fitToWindow()
{
    MainWindow window;
    openShown(window, 2);
    auto *view = qobject_cast<ViewerWidget *>(window.tabWidget->currentWidget());
    QVERIFY(view);

    // size the window so that the viewport, with the scroll bars the page needs, is 800 × 600
    for (int i = 0; i < 5 && view->viewport()->size() != QSize(800, 600); ++i) {
        const QSize gap = QSize(800, 600) - view->viewport()->size();
        window.resize(window.size() + gap);
        QCoreApplication::processEvents();
    }
    QCOMPARE(view->viewport()->size(), QSize(800, 600));
    window.pageCache.insert(QStringLiteral("other"), new QImage(4, 4, QImage::Format_RGB888), 48);

    QMetaObject::invokeMethod(&window, "fitToWindow");
    QVERIFY(window.settings.zoomFactor == 600.0 / 792.0);
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 75%"));
    QVERIFY(!window.pageCache.contains(QStringLiteral("other")));
}

void TestWindow::invertWithoutDocumentAppliesToNext()
{
    MainWindow window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = 1.0;
    QVERIFY(!window.settings.invertPageColors);

    QMetaObject::invokeMethod(&window, "invertPageColors");
    QVERIFY(window.settings.invertPageColors);
    QVERIFY(window.invertAction->isChecked());

    const QString path = writeBook(1);
    window.openDocument(path, 0);
    const QImage *image = window.pageCache.object(path + QStringLiteral(":0:1:1"));
    QVERIFY(image);
    // a white page comes out black
    QCOMPARE(image->pixelColor(2, 2), QColor(Qt::black));
    QVERIFY(!window.pageCache.contains(path + QStringLiteral(":0:1:0")));
}

void TestWindow::invertActionKeepsMarkAndFlagTogether()
{
    MainWindow window;
    openShown(window, 1);
    const QString path = window.documents.first()->filePath();
    QVERIFY(window.pageCache.contains(path + QStringLiteral(":0:1:0")));

    window.invertAction->trigger();
    QVERIFY(window.settings.invertPageColors);
    QVERIFY(window.invertAction->isChecked());
    QVERIFY(!window.pageCache.contains(path + QStringLiteral(":0:1:0")));
    QVERIFY(window.pageCache.contains(path + QStringLiteral(":0:1:1")));

    window.invertAction->trigger();
    QVERIFY(!window.settings.invertPageColors);
    QVERIFY(!window.invertAction->isChecked());
    QCOMPARE(window.pageCache.count(), 1);
}

void TestWindow::statusBarToggledTwice()
{
    MainWindow window;
    openShown(window, 3);
    QVERIFY(window.statusBar->isVisible());
    // the widget's visibility decides, not a stale flag
    window.settings.isStatusBarVisible = false;

    window.statusBarAction->trigger();
    QVERIFY(!window.statusBar->isVisible());
    QVERIFY(!window.settings.isStatusBarVisible);
    QVERIFY(!window.statusBarAction->isChecked());
    QVERIFY(window.pageLabel->text().isEmpty());
    QVERIFY(window.zoomLabel->text().isEmpty());
    // paging while hidden keeps the labels empty
    QMetaObject::invokeMethod(&window, "nextPage");
    QVERIFY(window.pageLabel->text().isEmpty());

    window.statusBarAction->trigger();
    QVERIFY(window.statusBar->isVisible());
    QVERIFY(window.settings.isStatusBarVisible);
    QVERIFY(window.statusBarAction->isChecked());
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 2 of 3"));
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 100%"));
}

void TestWindow::fullScreenLeavesToNormal()
{
    MainWindow window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());

    QMetaObject::invokeMethod(&window, "toggleFullScreen");
    QTRY_VERIFY(window.isFullScreen());
    QMetaObject::invokeMethod(&window, "toggleFullScreen");
    QTRY_VERIFY(!window.isFullScreen());
    QVERIFY(!window.isMaximized());
}

QTEST_MAIN(TestWindow)
#include "tst_navigation.moc"
